// Runs faecherwahl-kombinationen into a file and checks what it wrote: the header, the CSV form of every
// line, the invariants of every complete choice, and per language sequence and confession the number of
// lines and a SHA-256 digest of them, against a reference file.
//
//   kombinationen_check TOOL CSV REFERENCE [--write-reference]
//
// --write-reference writes the counts and digests found to REFERENCE instead of comparing them.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The names of the 11 columns. checkLine() addresses them by index, so a change in their order or
// number must be made there too.
const std::string Header = "Sprachenfolge,Konfession,Wahl,Kombinationsnummer,Grundfaecher,NW4,NW5,SP4,SP5,"
                           "Wochenstunden,Wochenstunden12";

// What is collected for one pair of language sequence and confession. The set of choices finds
// duplicates only within the group, as the same choice may occur under another pair.
struct Group {
    long lines = 0;
    QCryptographicHash digest { QCryptographicHash::Sha256 };
    std::unordered_set<std::string> choices;
};

// RFC 4180 fields of one line (without its line break); false if the quoting is broken.
bool splitCsv(const std::string& line, std::vector<std::string>& fields)
{
    // Starting with one empty field makes an empty line a single empty field and keeps an empty
    // field after a trailing comma.
    fields.assign(1, std::string());
    std::size_t i = 0;
    bool quoted = false;
    while (i < line.size()) {
        const char c = line[i++];
        // Inside quotes a comma is text, a doubled quote stands for one quote, and a single one
        // ends the quoting. The line "a,b""c",d gives the two fields a,b"c and d.
        if (quoted) {
            if (c != '"')
                fields.back().push_back(c);
            else if (i < line.size() && line[i] == '"')
                fields.back().push_back(line[i++]);
            else
                quoted = false;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else {
            fields.back().push_back(c);
        }
    }
    // Still being inside quotes at the end means that the closing quote is missing.
    return !quoted;
}

// Splits at every separator; the views point into text.
void split(std::string_view text, char separator, std::vector<std::string_view>& parts)
{
    parts.clear();
    std::size_t start = 0;
    // The loop runs one step past the last character so that the final part is stored as well.
    // Empty parts are kept: "a||b" gives three, and an empty text gives one.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
}

// Accepts one to three digits and no sign, so the value lies between 0 and 999 and cannot
// overflow. After a failure the value must not be used.
bool toInt(std::string_view text, int& value)
{
    if (text.empty() || text.size() > 3)
        return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// The reason why a line breaks an invariant, or nullptr.
const char* checkLine(const std::vector<std::string>& f)
{
    // Comes first because the checks below index the fields up to 10.
    if (f.size() != 11)
        return "not 11 fields";
    int sequence, confession, number, hours, hours12;
    if (!toInt(f[0], sequence) || sequence < 1 || sequence > 6)
        return "Sprachenfolge";
    // No lower bound is needed, since toInt() rejects a minus sign.
    if (!toInt(f[1], confession) || confession > 3)
        return "Konfession";
    constexpr std::array<int, 15> numbers { 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 13, 14, 15, 16, 18 };
    if (!toInt(f[3], number) || std::find(numbers.begin(), numbers.end(), number) == numbers.end())
        return "Kombinationsnummer";
    // Kept between calls to reuse their memory. The views refer to the fields of the current line,
    // so both vectors are refilled before they are read.
    thread_local std::vector<std::string_view> picked, basic;
    split(f[2], '|', picked);
    // Three advanced subjects, religion or ethics, at least the arts step, and the additional subject.
    if (picked.size() < 6)
        return "too few picks";
    split(f[4], '|', basic);
    // Unused positions are written as empty parts, so eight separators are expected even when only
    // seven subjects are taken.
    if (basic.size() != 9)
        return "not nine basic positions";
    for (std::size_t p = 0; p < 9; ++p) {
        // Only positions 8 and 9 may be empty. The comparison skips empty names, as two free
        // positions are no duplicate.
        if (p < 7 && basic[p].empty())
            return "fewer than seven basic subjects";
        for (std::size_t q = 0; q < p; ++q)
            if (!basic[p].empty() && basic[p] == basic[q])
                return "basic subject twice";
    }
    if (!basic[8].empty() && basic[7].empty())
        return "gap before position 9";
    // The last pick is either "keines" or a subject stored at position 8 or, when the year 12 arts
    // subject holds that one, at 9.
    const std::string_view additional = picked.back();
    if (additional != "keines" && additional != basic[7] && additional != basic[8])
        return "additional subject not among the basic subjects";
    for (std::size_t k = 5; k <= 8; ++k)
        if (f[k].empty())
            return "empty exam-subject list";
    if (!toInt(f[9], hours) || !toInt(f[10], hours12))
        return "weekly hours not a number";
    // Together the three conditions keep both totals within 32 to 40, with year 12 never below the
    // first: 34 and 37 pass, 37 and 34 do not.
    if (hours < 32 || hours12 > 40 || hours12 < hours)
        return "weekly hours out of range";
    return nullptr;
}

std::string key(int sequence, int confession)
{
    return std::to_string(sequence) + "," + std::to_string(confession);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 5 || (argc == 5 && std::string(argv[4]) != "--write-reference")) {
        std::fprintf(stderr, "usage: kombinationen_check TOOL CSV REFERENCE [--write-reference]\n");
        return 2;
    }
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const QString csv = QString::fromLocal8Bit(argv[2]);
    const QString referencePath = QString::fromLocal8Bit(argv[3]);
    const bool writeReference = argc == 5;

    // Waits for the tool to end. A negative result means that it could not be started or crashed,
    // which is handled like a failing exit code.
    const int status = QProcess::execute(tool, { csv });
    if (status != 0) {
        std::fprintf(stderr, "the tool ended with %d\n", status);
        return 1;
    }

    // Binary mode keeps the CR of each line on Windows too; getline() removes only the LF, so the
    // header is compared with its CR.
    std::ifstream in(argv[2], std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != Header + "\r") {
        std::fprintf(stderr, "wrong header: %s\n", line.c_str());
        return 1;
    }
    std::map<std::string, Group> groups;
    std::string order; // the groups in the order met, to see that each one is contiguous
    std::vector<std::string> fields;
    long lineNumber = 1, failures = 0, total = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string reason;
        // The order of the tests matters: the CR is checked, then removed, and only then is the
        // line split, otherwise it would end up in the last field.
        if (line.empty() || line.back() != '\r')
            reason = "line not ended by CR LF";
        else if (line.pop_back(), !splitCsv(line, fields))
            reason = "broken quoting";
        else if (const char* broken = checkLine(fields))
            reason = broken;
        if (reason.empty()) {
            // std::stoi cannot throw here, because checkLine() has already accepted both fields as
            // numbers.
            const std::string k = key(std::stoi(fields[0]), std::stoi(fields[1]));
            Group& group = groups[k];
            // A new group is appended to the order; a known one must still be the last there. With
            // "1,0;1,1;" and key "1,1" the comparison starts at 8 - 3 - 1 = 4 and matches, while a
            // late "1,0" does not.
            if (group.lines == 0)
                order += k + ";";
            else if (order.compare(order.size() - k.size() - 1, k.size(), k) != 0)
                reason = "lines of " + k + " not together";
            ++group.lines;
            // The line break is restored so that the digest covers the bytes as they stand in the
            // file.
            line += "\r\n";
            group.digest.addData(QByteArrayView(line.data(), qsizetype(line.size())));
            if (!group.choices.insert(fields[2]).second)
                reason = "choice written twice";
        }
        // Failures are all counted, but only the first ten are printed.
        if (!reason.empty() && ++failures <= 10)
            std::fprintf(stderr, "line %ld: %s\n", lineNumber, reason.c_str());
        ++total;
    }
    if (failures > 0) {
        std::fprintf(stderr, "%ld lines break the invariants\n", failures);
        return 1;
    }

    std::map<std::string, std::string> found;
    for (auto& [k, group] : groups)
        found[k] = std::to_string(group.lines) + "," + group.digest.result().toHex().toStdString();
    found["total"] = std::to_string(total);

    // Reached only when no line broke an invariant, so a faulty run cannot replace the reference.
    if (writeReference) {
        QFile out(referencePath);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
            return 1;
        QTextStream stream(&out);
        stream << "# Sprachenfolge,Konfession,Zeilen,SHA-256 of the lines with CR LF\n";
        for (const auto& [k, value] : found)
            stream << QString::fromStdString(k + "," + value) << "\n";
        return 0;
    }

    QFile referenceFile(referencePath);
    if (!referenceFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "cannot read %s\n", argv[3]);
        return 1;
    }
    std::map<std::string, std::string> expected;
    while (!referenceFile.atEnd()) {
        const std::string entry = referenceFile.readLine().trimmed().toStdString();
        if (entry.empty() || entry[0] == '#')
            continue;
        // The key ends at the second comma: "1,0,500,ab" splits into "1,0" and "500,ab". The total
        // has a single comma and is cut after its five letters instead.
        const std::size_t second = entry.find(',', entry.find(',') + 1);
        const bool isTotal = entry.rfind("total,", 0) == 0;
        const std::size_t cut = isTotal ? 5 : second;
        expected[entry.substr(0, cut)] = entry.substr(cut + 1);
    }
    bool same = true;
    for (const auto& [k, value] : expected) {
        // Looking up a group that was not found adds it with an empty value, which differs from
        // the expected one and is reported here.
        if (found[k] != value) {
            std::fprintf(stderr, "%s: expected %s, found %s\n", k.c_str(), value.c_str(), found[k].c_str());
            same = false;
        }
    }
    // The opposite direction: groups the tool wrote although the reference does not list them.
    for (const auto& [k, value] : found) {
        if (!expected.count(k)) {
            std::fprintf(stderr, "%s: not in the reference (found %s)\n", k.c_str(), value.c_str());
            same = false;
        }
    }
    std::printf("%ld lines in %zu groups\n", total, groups.size());
    return same ? 0 : 1;
}
