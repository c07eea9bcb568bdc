#include "planning/input.h"

#include "output/record.h"
#include "planning/csv.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <algorithm>

namespace fw::planning {

namespace {
    struct Row {
        int line;
        QStringList cells;
    };

    QString simplified(QString name)
    {
        name = name.trimmed().toCaseFolded();
        name.replace(QStringLiteral("ü"), QStringLiteral("ue")).replace(QStringLiteral("ö"), QStringLiteral("oe"));
        name.replace(QStringLiteral("ä"), QStringLiteral("ae")).replace(QStringLiteral("ß"), QStringLiteral("ss"));
        return name;
    }

    // The rows after the header; false with the reason when the file is empty or its header is not one of
    // `headers` (each as "A;B;C").
    bool rows(const QByteArray& bytes, const QString& fileName, const QStringList& headers, std::vector<Row>& out,
        int& columns, QString& error)
    {
        const detail::TextLines text = detail::textLines(bytes, true);
        if (text.badLine > 0) {
            error = QStringLiteral("%1, Zeile %2: Die Zeile ist nicht in UTF-8 wie der Rest der Datei (Sonderzeichen aus "
                                   "einer anderen Kodierung). Bitte die Datei als „CSV UTF-8“ speichern.")
                        .arg(fileName)
                        .arg(text.badLine);
            return false;
        }
        const QStringList& lines = text.lines;
        int header = 0;
        for (int i = 0; i < int(lines.size()); ++i) {
            const QString& line = lines[i];
            if (QString(line).remove(QLatin1Char(';')).trimmed().isEmpty())
                continue;
            const QStringList c = detail::csvCells(line);
            if (header == 0) {
                header = i + 1;
                QStringList names = c;
                while (!names.isEmpty() && names.last().isEmpty())
                    names.removeLast();
                QStringList found;
                for (const QString& n : names)
                    found.append(simplified(n));
                columns = 0;
                for (const QString& h : headers) {
                    QStringList wanted;
                    for (const QString& n : h.split(QLatin1Char(';')))
                        wanted.append(simplified(n));
                    if (wanted == found)
                        columns = int(wanted.size());
                }
                if (columns == 0) {
                    error = QStringLiteral("%1, Zeile %2: Die Kopfzeile muss „%3“ lauten, sie lautet „%4“.")
                                .arg(fileName)
                                .arg(header)
                                .arg(headers.join(QStringLiteral("“ oder „")), names.join(QLatin1Char(';')));
                    return false;
                }
                continue;
            }
            QStringList row = c;
            while (int(row.size()) > columns && row.last().isEmpty())
                row.removeLast();
            if (int(row.size()) != columns) {
                error = QStringLiteral("%1, Zeile %2: %3 Felder erwartet, %4 gefunden.").arg(fileName).arg(i + 1).arg(columns).arg(row.size());
                return false;
            }
            out.push_back({ i + 1, row });
        }
        if (header == 0) {
            error = QStringLiteral("%1: Die Datei ist leer.").arg(fileName);
            return false;
        }
        return true;
    }

    bool number(const QString& text, int& value)
    {
        bool ok = false;
        value = text.trimmed().toInt(&ok);
        return ok && value >= 0;
    }
} // namespace

bool readInputFile(const QString& path, QByteArray& bytes, QString& error)
{
    // Read as the collection file is: a regular file only, checked on the descriptor it was opened with (a
    // FIFO would block for ever, a device never end), with the German reasons of a failed read.
    error = platform::readWholeFile(path, bytes);
    return error.isEmpty();
}

bool readChoices(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error)
{
    std::vector<Row> table;
    int columns = 0;
    if (!rows(bytes, fileName, { QStringLiteral("Schüler;Fach;Kursart") }, table, columns, error))
        return false;
    problem.offers.clear();
    problem.pupils.clear();
    QHash<QString, int> pupilIndex;
    QHash<QString, int> offerIndex; // subject and Kursart, case-folded
    QHash<QString, int> seen; // pupil, offer -> line
    if (int(table.size()) > MostChoices) {
        error = QStringLiteral("%1, Zeile %2: Mehr als %3 Wahlen: Die Planung ist für einen Jahrgang gemacht.")
                    .arg(fileName)
                    .arg(table[std::size_t(MostChoices)].line)
                    .arg(MostChoices);
        return false;
    }
    for (const Row& row : table) {
        const auto fail = [&](const QString& why) {
            error = QStringLiteral("%1, Zeile %2: %3").arg(fileName).arg(row.line).arg(why);
            return false;
        };
        const QString& name = row.cells[0];
        const QString& subject = row.cells[1];
        const QString& kursart = row.cells[2];
        if (name.isEmpty())
            return fail(QStringLiteral("Der Schüler fehlt."));
        if (subject.isEmpty())
            return fail(QStringLiteral("Das Fach fehlt."));
        if (kursart.isEmpty())
            return fail(QStringLiteral("Die Kursart fehlt."));
        const QString offerKey = subject.toCaseFolded() + QChar(0) + kursart.toCaseFolded();
        int offer = offerIndex.value(offerKey, -1);
        if (offer < 0) {
            offer = int(problem.offers.size());
            offerIndex.insert(offerKey, offer);
            problem.offers.push_back(Offer { subject, kursart, 1, 0, 0, QStringLiteral("%1, Zeile %2").arg(fileName).arg(row.line) });
        }
        const QString key = name.toCaseFolded();
        auto it = pupilIndex.find(key);
        if (it == pupilIndex.end()) {
            if (int(problem.pupils.size()) == MostPupils)
                return fail(QStringLiteral("Mehr als %1 Schüler: Die Planung ist für einen Jahrgang gemacht.").arg(MostPupils));
            it = pupilIndex.insert(key, int(problem.pupils.size()));
            problem.pupils.push_back(Pupil { name, {} });
        }
        if (int(problem.pupils[std::size_t(*it)].choices.size()) == MostBands)
            return fail(QStringLiteral("„%1“ hat mehr als %2 Wahlen; mehr Schienen gibt es nicht.").arg(name).arg(MostBands));
        const QString choiceKey = key + QChar(0) + QString::number(offer);
        if (const int earlier = seen.value(choiceKey); earlier > 0)
            return fail(QStringLiteral("„%1“ hat %2 (%3) schon in Zeile %4 gewählt.").arg(name, subject, kursart).arg(earlier));
        seen.insert(choiceKey, row.line);
        problem.pupils[std::size_t(*it)].choices.push_back(offer);
    }
    if (problem.pupils.empty()) {
        error = QStringLiteral("%1: Die Datei enthält keine Wahlen.").arg(fileName);
        return false;
    }
    return true;
}

bool readCourses(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error)
{
    std::vector<Row> table;
    int columns = 0;
    if (!rows(bytes, fileName, { QStringLiteral("Fach;Kursart;Kurse"), QStringLiteral("Fach;Kursart;Kurse;Mindestens;Höchstens") },
            table, columns, error))
        return false;
    std::vector<int> line(problem.offers.size(), 0);
    for (const Row& row : table) {
        const auto fail = [&](const QString& why) {
            error = QStringLiteral("%1, Zeile %2: %3").arg(fileName).arg(row.line).arg(why);
            return false;
        };
        int courses = 0, least = 0, most = 0;
        if (!number(row.cells[2], courses))
            return fail(QStringLiteral("„%1“ ist keine Zahl von Kursen.").arg(row.cells[2]));
        if (courses > MostCourses)
            return fail(QStringLiteral("%1 Kurse sind mehr, als ein Jahrgang nutzen kann (höchstens %2).").arg(courses).arg(MostCourses));
        if (columns == 5) {
            if (!row.cells[3].isEmpty() && !number(row.cells[3], least))
                return fail(QStringLiteral("„%1“ ist keine Mindestgröße.").arg(row.cells[3]));
            if (!row.cells[4].isEmpty() && !number(row.cells[4], most))
                return fail(QStringLiteral("„%1“ ist keine Höchstgröße.").arg(row.cells[4]));
            if (most > 0 && least > most)
                return fail(QStringLiteral("Die Mindestgröße %1 ist größer als die Höchstgröße %2.").arg(least).arg(most));
        }
        const int offer = problem.offerByName(row.cells[0], row.cells[1]);
        if (offer < 0) {
            if (courses == 0)
                continue;
            return fail(QStringLiteral("%1 (%2) hat keine Wahlen.").arg(row.cells[0], row.cells[1]));
        }
        if (line[std::size_t(offer)] > 0)
            return fail(QStringLiteral("%1 (%2) steht schon in Zeile %3.").arg(row.cells[0], row.cells[1]).arg(line[std::size_t(offer)]));
        line[std::size_t(offer)] = row.line;
        Offer& o = problem.offers[std::size_t(offer)];
        o.courses = courses;
        o.least = least;
        o.most = most;
        o.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(row.line);
    }
    const std::vector<int> demand = problem.demand();
    for (std::size_t o = 0; o < problem.offers.size(); ++o)
        if (line[o] == 0 && demand[o] > 0) {
            error = QStringLiteral("%1: Für %2 (%3) fehlt eine Zeile; %4 Schüler haben es gewählt.")
                        .arg(fileName, problem.offers[o].subject, problem.offers[o].kursart)
                        .arg(demand[o]);
            return false;
        }
    return true;
}

bool readRules(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error)
{
    std::vector<Row> table;
    int columns = 0;
    if (!rows(bytes, fileName, { QStringLiteral("Regel;A;B") }, table, columns, error))
        return false;
    for (const Row& row : table) {
        if (int(problem.rules.size()) == MostRules) {
            error = QStringLiteral("%1, Zeile %2: Mehr als %3 Regeln: mehr, als ein Jahrgang braucht.").arg(fileName).arg(row.line).arg(MostRules);
            return false;
        }
        Rule rule;
        if (!ruleKindFromName(row.cells[0], rule.kind)) {
            error = QStringLiteral("%1, Zeile %2: Die Regel „%3“ gibt es nicht.").arg(fileName).arg(row.line).arg(row.cells[0]);
            return false;
        }
        if (row.cells[1].isEmpty() || row.cells[2].isEmpty()) {
            error = QStringLiteral("%1, Zeile %2: Der Regel fehlt ein Wert.").arg(fileName).arg(row.line);
            return false;
        }
        rule.a = row.cells[1];
        rule.b = row.cells[2];
        rule.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(row.line);
        problem.rules.push_back(rule);
    }
    return true;
}

namespace detail {

TextLines textLines(QByteArrayView bytes, bool windows1252)
{
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom)
        bytes = bytes.sliced(3);
    std::vector<QByteArrayView> raw;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            raw.push_back(bytes.sliced(start, i - start));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    raw.push_back(bytes.sliced(start));

    TextLines out;
    bool utf8 = bom; // some line needs UTF-8 to be read
    int firstBad = 0;
    QStringList decoded;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(raw[i]);
        if (decoder.hasError()) {
            if (firstBad == 0)
                firstBad = int(i) + 1;
        } else if (std::any_of(raw[i].begin(), raw[i].end(), [](char c) { return uchar(c) >= 0x80; })) {
            utf8 = true;
        }
        decoded.append(std::move(text));
    }
    if (firstBad == 0) {
        out.lines = std::move(decoded);
    } else if (utf8 || !windows1252) {
        out.badLine = firstBad;
    } else {
        for (QByteArrayView line : raw)
            out.lines.append(fromWindows1252(line));
    }
    return out;
}

QStringList csvCells(const QString& line, QChar separator, bool* complete)
{
    QStringList out;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == u'"' && cell.trimmed().isEmpty()) {
            cell.clear();
            quoted = true;
        } else if (ch == separator) {
            out.append(cell.trimmed());
            cell.clear();
        } else {
            cell += ch;
        }
    }
    out.append(cell.trimmed());
    if (complete)
        *complete = !quoted;
    return out;
}

QString csvField(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\n'))
        && !value.contains(QLatin1Char('\r')) && value == value.trimmed())
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace detail

} // namespace fw::planning
