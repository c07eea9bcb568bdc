#include "evaluation/collection.h"

#include "base/SchoolCareer.h"
#include "choice/catalogue.h"
#include "output/record.h"

#include <QHash>
#include <algorithm>
#include <atomic>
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

    void resolveDuplicates(Collection& c)
    {
        // Surname, first name and date of birth as they stand in the file.
        QHash<QString, int> latest;
        for (int i = 0; i < int(c.pupils.size()); ++i) {
            const RecordFields& f = c.pupils[std::size_t(i)].fields;
            const QString key = f.rows[1] + QChar(0) + f.rows[2] + QChar(0) + f.rows[3];
            auto it = latest.find(key);
            if (it == latest.end()) {
                latest.insert(key, i);
                continue;
            }
            PupilLine& current = c.pupils[std::size_t(i)];
            PupilLine& held = c.pupils[std::size_t(*it)];
            if (savedLater(current, held)) {
                held.replacedBy = current.line;
                *it = i;
            } else {
                current.replacedBy = held.line;
            }
        }
        // A line replaced by one that was replaced in turn names the line that counts.
        for (PupilLine& p : c.pupils) {
            if (p.replacedBy == 0)
                continue;
            const RecordFields& f = p.fields;
            const int winner = latest.value(f.rows[1] + QChar(0) + f.rows[2] + QChar(0) + f.rows[3]);
            p.replacedBy = c.pupils[std::size_t(winner)].line;
            c.problems.push_back({ p.line, QStringLiteral("ersetzt durch Zeile %1").arg(p.replacedBy) });
            ++c.replacedLines;
        }
        std::stable_sort(c.problems.begin(), c.problems.end(),
            [](const ProblemLine& a, const ProblemLine& b) { return a.line < b.line; });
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

    // The advanced subjects of a choice in catalogue order, so that a triple is the same whichever
    // position each subject took.
    QStringList advancedSet(const CheckedChoice& choice)
    {
        QStringList set { choice.advanced[1], choice.advanced[2], choice.advanced[3] };
        std::sort(set.begin(), set.end(),
            [](const QString& a, const QString& b) { return subjectNames().indexOf(a) < subjectNames().indexOf(b); });
        return set;
    }

} // namespace

Collection evaluate(const QByteArray& bytes, const Progress& progress)
{
    // Three steps: read every line; index the walks of the language sequences and confessions that the
    // lines hold, side by side, each for the advanced subjects the lines hold; check each line's choice. Progress
    // counts in thousandths: reading is the first tenth, indexing the next six, checking the rest.
    Collection c;
    const auto report = [&](double fraction) { return !progress || progress(qint64(fraction * 1000), 1000); };
    struct Read {
        int line;
        LineReading reading;
    };
    std::vector<Read> lines;
    ChoiceIndex::WalkRequests walks;
    const qsizetype total = bytes.size();
    qsizetype start = 0, reported = 0;
    int lineNumber = 0;
    while (start < total) {
        qsizetype end = bytes.indexOf('\n', start);
        const qsizetype next = end < 0 ? total : end + 1;
        if (end < 0)
            end = total;
        QByteArrayView line(bytes.constData() + start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        ++lineNumber;
        start = next;
        if (!line.trimmed().isEmpty()) {
            LineReading reading = readRecordLine(line);
            if (reading.fields) {
                std::set<QByteArray>& advanced
                    = walks[{ reading.fields->languageSequence, reading.fields->confessionIndex }];
                if (const QByteArray codes = advancedCodes(reading.fields->choicePart); !codes.isEmpty())
                    advanced.insert(codes);
            }
            lines.push_back({ lineNumber, std::move(reading) });
        }
        if (start - reported >= (1 << 16) || start == total) {
            reported = start;
            if (!report(0.1 * double(start) / double(total)))
                return c;
        }
    }

    ChoiceIndex index;
    std::atomic<int> indexed { 0 };
    index.prepare(walks, [&] { report(0.1 + 0.6 * ++indexed / double(walks.size())); });

    c.lines = int(lines.size());
    c.pupils.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i % 1024 == 0 && !report(0.7 + 0.3 * double(i) / double(lines.size())))
            return c;
        Read& read = lines[i];
        QString problem = read.reading.problem;
        if (read.reading.fields) {
            RecordFields& fields = *read.reading.fields;
            ChoiceIndex::Result result
                = index.check(fields.languageSequence, fields.confessionIndex, fields.choicePart);
            if (result.choice) {
                fields.choicePart.clear(); // the choice holds it all now
                c.pupils.push_back({ read.line, std::move(fields), std::move(*result.choice), 0 });
                continue;
            }
            problem = result.problem;
        }
        c.problems.push_back({ read.line, problem });
        ++c.problemLines;
    }
    report(1.0);
    resolveDuplicates(c);
    return c;
}

namespace {
    enum class Column { Lk1, Lk2, Lk3, Lk, Gk, Year12, Additional };

    bool takes(const CheckedChoice& choice, const QString& subject, Column column)
    {
        switch (column) {
        case Column::Lk1:
        case Column::Lk2:
        case Column::Lk3:
            return choice.advanced[std::size_t(int(column) + 1)] == subject;
        case Column::Lk:
            return std::find(choice.advanced.begin() + 1, choice.advanced.end(), subject) != choice.advanced.end();
        case Column::Gk:
            return std::find(choice.basic.begin() + 1, choice.basic.begin() + 8, subject) != choice.basic.begin() + 8;
        case Column::Year12:
            return choice.artsInYearTwelve == subject;
        case Column::Additional:
            return choice.additional == subject;
        }
        return false;
    }
} // namespace

Table coursesTable(const Collection& collection, Filter filter)
{
    Table t { QStringLiteral("kurse"), QStringLiteral("Kurse"),
        { QStringLiteral("Fach"), QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("LK3"),
            QStringLiteral("LK"), QStringLiteral("GK"), QStringLiteral("Jgst12"), QStringLiteral("freiwillig") },
        {} };
    const std::vector<int> counted = countedIndices(collection, filter);
    for (const QString& subject : subjectNames()) {
        std::vector<Cell> row { text(subject) };
        for (Column column :
            { Column::Lk1, Column::Lk2, Column::Lk3, Column::Lk, Column::Gk, Column::Year12, Column::Additional }) {
            std::vector<int> behind;
            for (int i : counted)
                if (takes(collection.pupils[std::size_t(i)].choice, subject, column))
                    behind.push_back(i);
            row.push_back(count(std::move(behind)));
        }
        t.rows.push_back(std::move(row));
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
    for (int i : pupils) {
        const PupilLine& p = collection.pupils[std::size_t(i)];
        QStringList basic;
        for (int position = 1; position <= 7; ++position)
            if (!p.choice.basic[std::size_t(position)].isEmpty())
                basic.append(p.choice.basic[std::size_t(position)]);
        Cell line = number(p.line);
        line.pupils = { i };
        t.rows.push_back({ line, text(p.fields.rows[1]), text(p.fields.rows[2]), text(p.fields.rows[3]),
            text(classText(p.fields.currentClass)), text(languageSequenceText(p.fields.languageSequence)),
            text(p.choice.confessionText), text(p.choice.advanced[1]), text(p.choice.advanced[2]),
            text(p.choice.advanced[3]), text(basic.join(QStringLiteral(", "))), text(p.choice.artsInYearTwelve),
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
    QStringList advanced;
    for (const QString& subject : subjectNames())
        for (int i : counted)
            if (takes(collection.pupils[std::size_t(i)].choice, subject, Column::Lk)) {
                advanced.append(subject);
                break;
            }
    Table t { QStringLiteral("lk-paare"), QStringLiteral("LK-Paare"), { QStringLiteral("LK-Paar") }, {} };
    t.header.append(advanced);
    for (const QString& row : advanced) {
        std::vector<Cell> cells { text(row) };
        for (const QString& column : advanced) {
            if (row == column) {
                cells.push_back(text(QString()));
                continue;
            }
            std::vector<int> behind;
            for (int i : counted) {
                const CheckedChoice& choice = collection.pupils[std::size_t(i)].choice;
                if (takes(choice, row, Column::Lk) && takes(choice, column, Column::Lk))
                    behind.push_back(i);
            }
            cells.push_back(count(std::move(behind)));
        }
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

} // namespace fw::evaluation
