#include "evaluation/collection.h"

#include "base/SchoolCareer.h"
#include "choice/catalogue.h"
#include "output/record.h"
#include "platform/FileAccess.h"

#include <QCryptographicHash>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

namespace fw::evaluation {

QString classText(int currentClass)
{
    return careerText(Classes, currentClass, &ClassRow::record);
}

QString languageSequenceText(int languageSequence)
{
    return careerText(LanguageSequences, languageSequence, &LanguageSequenceRow::record).trimmed();
}

namespace {

    // Later saving first: a readable moment before an unreadable one, then the later moment, then the
    // later line.
    bool savedLater(const PupilLine& a, const PupilLine& b)
    {
        const bool aValid = a.fields.moment.isValid(), bValid = b.fields.moment.isValid();
        if (aValid != bValid)
            return aValid;
        if (aValid && a.fields.moment != b.fields.moment)
            return a.fields.moment > b.fields.moment;
        return a.line > b.line;
    }

    // Surname, first name and date of birth as they stand in the file.
    QString pupilKey(const RecordFields& f)
    {
        return f.rows[1] + QChar(0) + f.rows[2] + QChar(0) + f.rows[3];
    }

    // The decision that covers exactly these lines, if any.
    const Decision* decisionFor(const Collection& c, const std::vector<int>& group, const Decisions& decisions)
    {
        std::set<QByteArray> lines;
        for (int i : group)
            lines.insert(c.pupils[std::size_t(i)].fingerprint);
        for (const Decision& d : decisions)
            if (lines.count(d.chosen) && std::set<QByteArray>(d.lines.begin(), d.lines.end()) == lines)
                return &d;
        return nullptr;
    }

    // The same pupil saved more than once: with the same choice, in the order of the lines, the latest
    // saving counts and the others are replaced. With different choices, or dates against the order of
    // the lines, the file cannot tell which is the pupil's own (anyone can type a classmate's name): the
    // latest still counts, but every line of that pupil is a conflict until the coordinator decides.
    void resolveDuplicates(Collection& c, const Decisions& decisions)
    {
        QHash<QString, std::vector<int>> groups;
        for (int i = 0; i < int(c.pupils.size()); ++i)
            groups[pupilKey(c.pupils[std::size_t(i)].fields)].push_back(i);
        std::vector<ProblemLine> found;
        for (const std::vector<int>& group : std::as_const(groups)) {
            if (group.size() < 2)
                continue;
            int winner = group.front();
            bool differ = false;
            for (std::size_t k = 1; k < group.size(); ++k) {
                const PupilLine& line = c.pupils[std::size_t(group[k])];
                const PupilLine& before = c.pupils[std::size_t(group[k - 1])];
                if (savedLater(line, c.pupils[std::size_t(winner)]))
                    winner = group[k];
                if (line.choiceHash != c.pupils[std::size_t(group.front())].choiceHash
                    || !line.fields.moment.isValid() || !before.fields.moment.isValid()
                    || line.fields.moment < before.fields.moment)
                    differ = true;
            }
            const Decision* decision = differ ? decisionFor(c, group, decisions) : nullptr;
            if (decision) {
                for (int i : group)
                    if (c.pupils[std::size_t(i)].fingerprint == decision->chosen)
                        winner = i; // the last of equal lines
            }
            const int winnerLine = c.pupils[std::size_t(winner)].line;
            const bool conflict = differ && !decision;
            for (int i : group) {
                PupilLine& p = c.pupils[std::size_t(i)];
                if (i == winner) {
                    if (conflict)
                        found.push_back({ p.line, QStringLiteral("zählt vorerst – %1").arg(QString::fromUtf8(ConflictText)),
                            ProblemLine::Kind::Conflict });
                    continue;
                }
                p.replacedBy = winnerLine;
                ++c.replacedLines;
                QString reason = QStringLiteral("ersetzt durch Zeile %1").arg(winnerLine);
                if (conflict)
                    reason += QStringLiteral(" – ") + QString::fromUtf8(ConflictText);
                else if (decision)
                    reason += QStringLiteral(" (so entschieden)");
                found.push_back(
                    { p.line, reason, conflict ? ProblemLine::Kind::Conflict : ProblemLine::Kind::Replaced });
            }
            if (conflict)
                c.conflictLines += int(group.size());
        }
        // Every conflict is listed; of the rest, the first lines up to the bound.
        c.problems.insert(c.problems.end(), found.begin(), found.end());
        std::stable_sort(c.problems.begin(), c.problems.end(),
            [](const ProblemLine& a, const ProblemLine& b) { return a.line < b.line; });
        std::vector<ProblemLine> listed;
        int others = 0;
        for (ProblemLine& problem : c.problems) {
            if (problem.kind != ProblemLine::Kind::Conflict && others++ >= Collection::MaxListedProblems) {
                ++c.unlistedProblems;
                continue;
            }
            listed.push_back(std::move(problem));
        }
        c.problems = std::move(listed);
    }

    std::vector<int> countedIndices(const Collection& c, Filter filter)
    {
        std::vector<int> indices;
        for (int i = 0; i < int(c.pupils.size()); ++i) {
            const PupilLine& p = c.pupils[std::size_t(i)];
            if (p.replacedBy == 0 && (filter.currentClass == 0 || p.fields.currentClass == filter.currentClass))
                indices.push_back(i);
        }
        return indices;
    }

    Cell text(const QString& value)
    {
        return Cell { value, false, false, {} };
    }
    Cell number(int value)
    {
        return Cell { QString::number(value), true, false, {} };
    }
    Cell count(std::vector<int> pupils)
    {
        return Cell { QString::number(pupils.size()), true, true, std::move(pupils) };
    }

    // Every subject name of every catalogue, in the order the catalogues list them.
    const QStringList& subjectNames()
    {
        static const QStringList names = [] {
            QStringList all;
            for (int sequence = 1; sequence <= int(LanguageSequenceCount); ++sequence) {
                for (int confession = 0; confession < int(ConfessionCodes.size()); ++confession) {
                    PupilRecord record;
                    record.LanguageSequence = sequence;
                    PersonalData personal;
                    personal.confessionIndex = confession;
                    BuildSubjectTable(record, personal);
                    // A name new to the list goes after the names of this catalogue placed so far.
                    qsizetype at = 0;
                    for (int i = 1; i <= record.SubjectCount; ++i) {
                        const QString& name = record.subject(i).Name;
                        if (const qsizetype known = all.indexOf(name); known >= 0)
                            at = std::max(at, known + 1);
                        else
                            all.insert(at++, name);
                    }
                }
            }
            return all;
        }();
        return names;
    }

    // The row of each subject name in subjectNames(); -1 for a name that no catalogue holds. The views
    // look up every subject of every pupil: a search through the list each time cost more than reading.
    int subjectRow(const QString& name)
    {
        static const QHash<QString, int> rows = [] {
            QHash<QString, int> byName;
            for (int i = 0; i < int(subjectNames().size()); ++i)
                byName.insert(subjectNames()[i], i);
            return byName;
        }();
        return rows.value(name, -1);
    }

    // The advanced subjects of a choice in catalogue order, so that a triple is the same whichever
    // position each subject took.
    QStringList advancedSet(const CheckedChoice& choice)
    {
        QStringList set { choice.advanced[1], choice.advanced[2], choice.advanced[3] };
        std::sort(set.begin(), set.end(),
            [](const QString& a, const QString& b) { return subjectRow(a) < subjectRow(b); });
        return set;
    }

} // namespace

namespace {

    // The longest line kept whole: a record is a few hundred bytes. Of a longer line only its end is kept,
    // where a complete record may follow a fragment.
    constexpr qsizetype MaxLine = 64 * 1024;
    constexpr qsizetype KeptEnd = 4 * 1024;
    // The lines read before they are checked: a few megabytes, however many lines the file has.
    constexpr std::size_t BatchLines = 8192;

    QByteArray fingerprintOf(QByteArrayView line)
    {
        return QCryptographicHash::hash(line, QCryptographicHash::Sha1).toHex().left(20);
    }

    // Where a write failed half-way (on a file that may only be appended to, the cut line stays) the next
    // saving is glued to the fragment. Every record begins with its date and time: the first place after
    // the start from which a record with a readable moment can be read.
    std::optional<std::pair<qsizetype, RecordFields>> recordAfterFragment(QByteArrayView line, qsizetype from)
    {
        // A record is well under 2 KiB, and it stands at the end: only starts there are tried, and only a
        // few of them, so that a long line of digits and marks costs no more than a short one.
        constexpr qsizetype LongestRecord = 2048;
        int tries = 64;
        for (qsizetype p = std::max<qsizetype>(from, line.size() - LongestRecord); p + 12 < line.size() && tries > 0; ++p) {
            if (!std::isdigit(static_cast<unsigned char>(line[p])))
                continue;
            const qsizetype mark = line.indexOf('#', p);
            if (mark < 0)
                return std::nullopt;
            if (mark - p < 6 || mark - p > 10 || mark + 1 >= line.size()
                || !std::isdigit(static_cast<unsigned char>(line[mark + 1])))
                continue;
            --tries;
            LineReading reading = readRecordLine(line.sliced(p));
            if (reading.fields && reading.fields->moment.isValid())
                return std::pair { p, std::move(*reading.fields) };
        }
        return std::nullopt;
    }

    struct ReadLine {
        int line;
        std::optional<RecordFields> fields;
        QByteArray fingerprint;
        QString problem; // when there are no fields, or the line is a fragment glued to a record
        // A record after a fragment, tried when the line as a whole does not count.
        std::optional<RecordFields> after;
        QByteArray afterFingerprint;
        qsizetype fragment = 0;
    };

} // namespace

Collection evaluate(const ReadMore& read, qint64 total, const Progress& progress, const Decisions& decisions)
{
    // The lines are read in batches, each checked before the next is read, so that what is held at once is
    // one batch and the pupils that count, whatever the file holds. A batch is checked in two steps: the
    // walks of the language sequences and confessions its lines hold, side by side, each only along the
    // roads towards the lines' choices; then each line's choice. A line that no road writes is looked up
    // in the index of its advanced subjects, which names the reason. Progress counts in thousandths:
    // reading the first tenth, the walks and checks of a batch up to the share of the file read.
    Collection c;
    double shown = 0;
    const auto report = [&](double fraction) {
        shown = std::max(shown, fraction);
        return !progress || progress(qint64(shown * 1000), 1000);
    };
    std::vector<ReadLine> lines; // the batch
    lines.reserve(BatchLines);
    ChoiceIndex index;
    int listed = 0; // problems of the reading kept with their text
    const auto problem = [&](int line, QString reason) {
        ++c.problemLines;
        if (listed < Collection::MaxListedProblems) {
            ++listed;
            c.problems.push_back({ line, std::move(reason), ProblemLine::Kind::Unreadable });
        } else {
            ++c.unlistedProblems;
        }
    };

    qint64 readSoFar = 0; // the bytes up to the end of the batch's last line
    // Checks the lines of the batch and empties it; false when the reading was stopped.
    const auto checkBatch = [&](double until) {
        ChoiceIndex::PartRequests parts;
        for (const ReadLine& line : lines)
            for (const std::optional<RecordFields>* fields : { &line.fields, &line.after })
                if (*fields)
                    parts[{ (*fields)->languageSequence, (*fields)->confessionIndex }].insert((*fields)->choicePart);
        const double from = shown;
        int walked = 0;
        index.prepareParts(parts, [&] { report(from + (until - from) * 0.6 * ++walked / double(parts.size())); });
        ChoiceIndex::WalkRequests walks;
        for (const ReadLine& line : lines)
            for (const std::optional<RecordFields>* fields : { &line.fields, &line.after }) {
                const RecordFields* f = fields->has_value() ? &**fields : nullptr;
                if (!f || index.knows(f->languageSequence, f->confessionIndex, f->choicePart))
                    continue;
                std::set<QByteArray>& advanced = walks[{ f->languageSequence, f->confessionIndex }];
                if (const QByteArray codes = advancedCodes(f->choicePart); !codes.isEmpty())
                    advanced.insert(codes);
            }
        index.prepare(walks);

        // The first of several batches tells about how many pupils the file holds: room for them at once
        // (up to two batches), as moving the first batch's pupils into a larger block later wrote as much
        // memory again.
        std::size_t room = c.pupils.size() + lines.size();
        if (c.pupils.empty() && readSoFar > 0 && readSoFar < total)
            room = std::max(room,
                std::min(2 * BatchLines, std::size_t(double(lines.size()) * double(total) / double(readSoFar) * 1.02) + 1));
        c.pupils.reserve(room);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (i % 1024 == 0 && !report(from + (until - from) * (0.6 + 0.4 * double(i) / double(lines.size()))))
                return false;
            ReadLine& read = lines[i];
            const auto check = [&](const RecordFields& fields) {
                return index.check(fields.languageSequence, fields.confessionIndex, fields.choicePart);
            };
            const auto count = [&](RecordFields& fields, ChoiceIndex::Result& result, QByteArray& fingerprint) {
                const std::size_t choiceHash = qHash(fields.choicePart);
                fields.choicePart.clear(); // the choice holds it all now
                c.pupils.push_back(
                    { read.line, std::move(fields), std::move(*result.choice), 0, std::move(fingerprint), choiceHash });
            };
            std::optional<ChoiceIndex::Result> whole;
            if (read.fields) {
                whole = check(*read.fields);
                if (whole->choice && !read.after) {
                    count(*read.fields, *whole, read.fingerprint);
                    continue;
                }
            }
            // The line as a whole does not count, or a record may follow a fragment: the record after the
            // fragment is the better reading when it counts.
            if (read.after) {
                if (ChoiceIndex::Result after = check(*read.after); after.choice) {
                    count(*read.after, after, read.afterFingerprint);
                    problem(read.line,
                        read.fragment < 0
                            ? QStringLiteral("Vor dem gezählten Satz steht ein überlanger Rest, wohl von "
                                             "einem abgebrochenen Schreiben.")
                            : QStringLiteral("Vor dem gezählten Satz stehen %1 Zeichen eines abgebrochenen "
                                             "Schreibens; der Satz dahinter zählt.")
                                  .arg(read.fragment));
                    if (!c.problems.empty() && c.problems.back().line == read.line)
                        c.problems.back().kind = ProblemLine::Kind::Fragment;
                    continue;
                }
            }
            if (whole && whole->choice) {
                count(*read.fields, *whole, read.fingerprint);
                continue;
            }
            problem(read.line, whole ? whole->problem : read.problem);
        }
        lines.clear();
        return true;
    };

    int lineNumber = 0;
    QByteArray current; // the line being read, or the end of an overlong one
    bool overlong = false;
    const auto lineDone = [&](bool ended) {
        ++lineNumber;
        QByteArrayView line(current);
        if (line.endsWith('\r') && ended)
            line.chop(1);
        if (line.trimmed().isEmpty() && !overlong)
            return;
        ++c.lines;
        ReadLine entry { lineNumber, std::nullopt, {}, {}, std::nullopt, {}, 0 };
        qsizetype recordFrom = 1; // where a record after a fragment may begin
        if (!ended) {
            entry.problem = QStringLiteral("Die Zeile ist unvollständig: ihr Zeilenende fehlt (das Schreiben wurde "
                                           "abgebrochen, oder die Datei ist abgeschnitten).");
        } else if (overlong) {
            entry.problem = QStringLiteral("Die Zeile ist mit über %L1 Zeichen zu lang für eine Zeile der Sammeldatei.")
                                .arg(MaxLine);
        } else {
            LineReading reading = readRecordLine(line);
            if (reading.fields) {
                entry.fingerprint = fingerprintOf(line);
                entry.fields = std::move(reading.fields);
                // A fragment long enough to hold its own date and time reads as the line's beginning: a
                // record glued to it begins after that time at the earliest.
                if (entry.fields->moment.isValid())
                    recordFrom = line.indexOf('#', line.indexOf('#') + 1) + 1;
            } else {
                entry.problem = std::move(reading.problem);
            }
        }
        if (ended) {
            if (auto after = recordAfterFragment(line, recordFrom)) {
                entry.fragment = overlong ? -1 : after->first;
                entry.afterFingerprint = fingerprintOf(line.sliced(after->first));
                entry.after = std::move(after->second);
            }
        }
        if (!entry.fields && !entry.after) {
            problem(lineNumber, std::move(entry.problem));
            return;
        }
        lines.push_back(std::move(entry));
    };

    QByteArray buffer(qsizetype(1) << 20, Qt::Uninitialized);
    qint64 done = 0;
    const auto fileShare = [&] { return 0.1 + 0.9 * double(done) / double(std::max<qint64>(total, done)); };
    for (;;) {
        const qint64 n = read(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        qsizetype start = 0;
        while (start < n) {
            const qsizetype end = QByteArrayView(buffer.constData(), n).indexOf('\n', start);
            const qsizetype stop = end < 0 ? n : end;
            current.append(buffer.constData() + start, stop - start);
            if (current.size() > MaxLine) {
                overlong = true;
                current.remove(0, current.size() - KeptEnd);
            }
            start = stop + 1;
            if (end >= 0) {
                lineDone(true);
                current.clear();
                overlong = false;
                readSoFar = done + start;
                if (lines.size() >= BatchLines && !checkBatch(fileShare())) {
                    c.complete = false;
                    return c;
                }
            }
        }
        done += n;
        if (!report(0.1 * double(done) / double(std::max<qint64>(total, done)))) {
            c.complete = false;
            return c;
        }
    }
    if (!current.isEmpty())
        lineDone(false);
    current = QByteArray();
    buffer = QByteArray();
    if (!checkBatch(1.0)) {
        c.complete = false;
        return c;
    }
    report(1.0);
    resolveDuplicates(c, decisions);
    return c;
}

Collection evaluate(const QByteArray& bytes, const Progress& progress, const Decisions& decisions)
{
    qint64 at = 0;
    return evaluate(
        [&](char* data, qint64 size) {
            const qint64 n = std::min<qint64>(size, bytes.size() - at);
            std::memcpy(data, bytes.constData() + at, std::size_t(n));
            at += n;
            return n;
        },
        bytes.size(), progress, decisions);
}

FileEvaluation evaluateFile(const QString& path, const Progress& progress, const Decisions& decisions)
{
    platform::LockedReader reader(path);
    if (QString error = reader.open(); !error.isEmpty())
        return { std::nullopt, error };
    QString error;
    Collection collection = evaluate(
        [&](char* data, qint64 size) {
            const qint64 n = reader.read(data, size);
            if (n < 0)
                error = reader.error();
            if (n <= 0)
                reader.close(); // the writers wait only while the bytes are read
            return n;
        },
        reader.size(), progress, decisions);
    if (!error.isEmpty())
        return { std::nullopt, error };
    return { std::move(collection), {} };
}

namespace {
    enum class Column { Lk1, Lk2, Lk3, Lk, Gk, Year12, Additional };
} // namespace

Table coursesTable(const Collection& collection, Filter filter)
{
    Table t { QStringLiteral("kurse"), QStringLiteral("Kurse"),
        { QStringLiteral("Fach"), QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("LK3"),
            QStringLiteral("LK"), QStringLiteral("GK"), QStringLiteral("Jgst12"), QStringLiteral("freiwillig") },
        {} };
    constexpr std::array columns { Column::Lk1, Column::Lk2, Column::Lk3, Column::Lk, Column::Gk, Column::Year12,
        Column::Additional };
    // Each pupil goes into the cells of the subjects of the choice, once per cell, in the order of the pupils.
    std::vector<std::array<std::vector<int>, columns.size()>> behind(std::size_t(subjectNames().size()));
    const auto add = [&](const QString& subject, std::size_t column, int pupil) {
        const int row = subjectRow(subject);
        if (row < 0)
            return;
        std::vector<int>& cell = behind[std::size_t(row)][column];
        if (cell.empty() || cell.back() != pupil)
            cell.push_back(pupil);
    };
    for (int i : countedIndices(collection, filter)) {
        const CheckedChoice& choice = collection.pupils[std::size_t(i)].choice;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            switch (columns[c]) {
            case Column::Lk1:
            case Column::Lk2:
            case Column::Lk3:
                add(choice.advanced[c + 1], c, i);
                break;
            case Column::Lk:
                for (int p = 1; p <= 3; ++p)
                    add(choice.advanced[std::size_t(p)], c, i);
                break;
            case Column::Gk:
                for (int p = 1; p <= 7; ++p)
                    add(choice.basic[std::size_t(p)], c, i);
                break;
            case Column::Year12:
                add(choice.artsInYearTwelve, c, i);
                break;
            case Column::Additional:
                add(choice.additional, c, i);
                break;
            }
        }
    }
    for (int row = 0; row < int(subjectNames().size()); ++row) {
        std::vector<Cell> cells { text(subjectNames()[row]) };
        for (std::vector<int>& pupils : behind[std::size_t(row)])
            cells.push_back(count(std::move(pupils)));
        t.rows.push_back(std::move(cells));
    }
    return t;
}

Table pupilsTable(const Collection& collection, Filter filter)
{
    return pupilsTable(collection, countedIndices(collection, filter));
}

Table pupilsTable(const Collection& collection, const std::vector<int>& pupils)
{
    Table t { QStringLiteral("schueler"), QStringLiteral("Schüler"),
        { QStringLiteral("Zeile"), QStringLiteral("Name"), QStringLiteral("Vorname"), QStringLiteral("Geburtsdatum"),
            QStringLiteral("Klasse"), QStringLiteral("Sprachenfolge"), QStringLiteral("Konfession"),
            QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("LK3"), QStringLiteral("Grundfächer"),
            QStringLiteral("Kunst Jgst12"), QStringLiteral("freiwillig"), QStringLiteral("Kombinationsnummer"),
            QStringLiteral("Wochenstunden 11/13"), QStringLiteral("Wochenstunden 12"), QStringLiteral("Gespeichert") },
        {} };
    // The texts of the few classes and language sequences, each made once rather than once a pupil.
    std::map<int, QString> classes, sequences;
    const auto once = [](std::map<int, QString>& texts, int code, QString (*make)(int)) -> const QString& {
        auto at = texts.find(code);
        if (at == texts.end())
            at = texts.emplace(code, make(code)).first;
        return at->second;
    };
    t.rows.reserve(pupils.size());
    for (int i : pupils) {
        const PupilLine& p = collection.pupils[std::size_t(i)];
        QString basic;
        for (int position = 1; position <= 7; ++position) {
            const QString& subject = p.choice.basic[std::size_t(position)];
            if (subject.isEmpty())
                continue;
            if (!basic.isEmpty())
                basic += QStringLiteral(", ");
            basic += subject;
        }
        Cell line = number(p.line);
        line.pupils = { i };
        t.rows.push_back({ std::move(line), text(p.fields.rows[1]), text(p.fields.rows[2]), text(p.fields.rows[3]),
            text(once(classes, p.fields.currentClass, classText)),
            text(once(sequences, p.fields.languageSequence, languageSequenceText)),
            text(p.choice.confessionText), text(p.choice.advanced[1]), text(p.choice.advanced[2]),
            text(p.choice.advanced[3]), text(basic), text(p.choice.artsInYearTwelve),
            text(p.choice.additional), number(p.choice.combinationNumber), number(p.choice.weeklyHours),
            number(p.choice.weeklyHours12), text(p.fields.date + QLatin1Char(' ') + p.fields.time) });
    }
    return t;
}

Table triplesTable(const Collection& collection, Filter filter)
{
    Table t { QStringLiteral("leistungsfaecher"), QStringLiteral("LK-Kombinationen"),
        { QStringLiteral("Leistungsfächer"), QStringLiteral("Kombinationsnummer"), QStringLiteral("Schüler") }, {} };
    std::map<std::tuple<int, QString>, std::vector<int>> triples;
    for (int i : countedIndices(collection, filter)) {
        const CheckedChoice& choice = collection.pupils[std::size_t(i)].choice;
        triples[{ choice.combinationNumber, advancedSet(choice).join(QStringLiteral(", ")) }].push_back(i);
    }
    for (auto& [key, pupils] : triples)
        t.rows.push_back({ text(std::get<1>(key)), number(std::get<0>(key)), count(std::move(pupils)) });
    return t;
}

Table combinationNumbersTable(const Collection& collection, Filter filter)
{
    Table t { QStringLiteral("kombinationsnummern"), QStringLiteral("Kombinationsnummern"),
        { QStringLiteral("Kombinationsnummer"), QStringLiteral("Schüler") }, {} };
    std::map<int, std::vector<int>> numbers;
    for (int i : countedIndices(collection, filter))
        numbers[collection.pupils[std::size_t(i)].choice.combinationNumber].push_back(i);
    for (auto& [n, pupils] : numbers)
        t.rows.push_back({ number(n), count(std::move(pupils)) });
    return t;
}

Table pairsTable(const Collection& collection, Filter filter)
{
    // Only the subjects that some pupil took as advanced subject, so that the table stays readable.
    const std::vector<int> counted = countedIndices(collection, filter);
    std::vector<bool> taken(std::size_t(subjectNames().size()), false);
    for (int i : counted)
        for (int p = 1; p <= 3; ++p)
            if (const int row = subjectRow(collection.pupils[std::size_t(i)].choice.advanced[std::size_t(p)]); row >= 0)
                taken[std::size_t(row)] = true;
    QStringList advanced;
    std::vector<int> column(taken.size(), -1); // the subject's place among the advanced ones
    for (std::size_t row = 0; row < taken.size(); ++row)
        if (taken[row]) {
            column[row] = int(advanced.size());
            advanced.append(subjectNames()[qsizetype(row)]);
        }
    // Each pupil goes into the cell of every ordered pair of its advanced subjects, in the order of the pupils.
    const std::size_t n = std::size_t(advanced.size());
    std::vector<std::vector<int>> behind(n * n);
    for (int i : counted) {
        std::vector<int> mine;
        for (int p = 1; p <= 3; ++p)
            if (const int row = subjectRow(collection.pupils[std::size_t(i)].choice.advanced[std::size_t(p)]); row >= 0)
                if (std::find(mine.begin(), mine.end(), column[std::size_t(row)]) == mine.end())
                    mine.push_back(column[std::size_t(row)]);
        for (int a : mine)
            for (int b : mine)
                if (a != b)
                    behind[std::size_t(a) * n + std::size_t(b)].push_back(i);
    }
    Table t { QStringLiteral("lk-paare"), QStringLiteral("LK-Paare"), { QStringLiteral("LK-Paar") }, {} };
    t.header.append(advanced);
    for (std::size_t a = 0; a < n; ++a) {
        std::vector<Cell> cells { text(advanced[qsizetype(a)]) };
        for (std::size_t b = 0; b < n; ++b)
            cells.push_back(a == b ? text(QString()) : count(std::move(behind[a * n + b])));
        t.rows.push_back(std::move(cells));
    }
    return t;
}

Table problemsTable(const Collection& collection)
{
    Table t { QStringLiteral("probleme"), QStringLiteral("Probleme und ersetzte Zeilen"),
        { QStringLiteral("Zeile"), QStringLiteral("Grund") }, {} };
    for (const ProblemLine& problem : collection.problems)
        t.rows.push_back({ number(problem.line), text(problem.reason) });
    return t;
}

std::vector<Table> allTables(const Collection& collection, Filter filter)
{
    std::vector<Table> tables;
    tables.push_back(coursesTable(collection, filter));
    tables.push_back(pupilsTable(collection, filter));
    tables.push_back(problemsTable(collection));
    tables.push_back(triplesTable(collection, filter));
    tables.push_back(combinationNumbersTable(collection, filter));
    tables.push_back(pairsTable(collection, filter));
    return tables;
}

std::vector<int> linesOfPupil(const Collection& collection, int line)
{
    const auto at = std::find_if(collection.pupils.begin(), collection.pupils.end(),
        [&](const PupilLine& p) { return p.line == line; });
    if (at == collection.pupils.end())
        return {};
    const QString key = pupilKey(at->fields);
    std::vector<int> indices;
    for (int i = 0; i < int(collection.pupils.size()); ++i)
        if (pupilKey(collection.pupils[std::size_t(i)].fields) == key)
            indices.push_back(i);
    return indices;
}

void decide(Decisions& decisions, const Collection& collection, int chosen)
{
    const PupilLine& line = collection.pupils[std::size_t(chosen)];
    Decision decision { line.fingerprint, {},
        QStringList { line.fields.rows[1], line.fields.rows[2], line.fields.rows[3] }.join(QStringLiteral(", ")) };
    std::set<QByteArray> mine;
    for (int i : linesOfPupil(collection, line.line)) {
        decision.lines.push_back(collection.pupils[std::size_t(i)].fingerprint);
        mine.insert(decision.lines.back());
    }
    // A decision for the same pupil made before (on fewer lines, or another line) gives way.
    std::erase_if(decisions, [&](const Decision& d) {
        return std::any_of(d.lines.begin(), d.lines.end(), [&](const QByteArray& l) { return mine.count(l) > 0; });
    });
    decisions.push_back(std::move(decision));
}

// One decision a line: the fingerprint of the line that counts, ";", the fingerprints of all the pupil's
// lines separated by ",", ";", the pupil for whoever reads it. Lines beginning with "#" are remarks.
QByteArray decisionsBytes(const Decisions& decisions)
{
    QByteArray bytes = "# Fächerwahl-Auswertung: welche Zeile bei mehrfach gespeicherten Schülern zählt\r\n";
    for (const Decision& d : decisions) {
        QByteArrayList lines(d.lines.begin(), d.lines.end());
        bytes += d.chosen + ';' + lines.join(',') + ';' + QString(d.pupil).replace(u'\n', u' ').toUtf8() + "\r\n";
    }
    return bytes;
}

QString readDecisions(const QString& path, Decisions& decisions)
{
    decisions.clear();
    if (!platform::fileIdentity(path))
        return {};
    // A decisions file is small; a larger one is not ours.
    QByteArray bytes;
    if (QString error = platform::readWholeFile(path, bytes, 1 << 22); !error.isEmpty())
        return error;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QByteArrayList parts = line.split(';');
        if (parts.size() < 2 || parts[0].isEmpty())
            continue;
        Decision d { parts[0], {}, parts.size() > 2 ? QString::fromUtf8(parts[2]) : QString() };
        for (const QByteArray& l : parts[1].split(','))
            if (!l.isEmpty())
                d.lines.push_back(l);
        decisions.push_back(std::move(d));
    }
    return {};
}

} // namespace fw::evaluation
