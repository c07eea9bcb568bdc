#include "planning/input.h"

#include "output/record.h"
#include "planning/csv.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

namespace fw::planning {

namespace {
    struct Row {
        int line;
        QStringList cells;
    };

    // Text of a spreadsheet's CSV: UTF-8 (with or without a byte order mark) when the bytes are valid
    // UTF-8, else Windows-1252, as a German spreadsheet on Windows saves it.
    QString decode(QByteArrayView bytes)
    {
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes = bytes.sliced(3);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
        return fromWindows1252(bytes);
    }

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
        const QString text = decode(bytes);
        const QStringList lines = text.split(QLatin1Char('\n'));
        int header = 0;
        for (int i = 0; i < int(lines.size()); ++i) {
            QString line = lines[i];
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (line.trimmed().isEmpty() || line.remove(QLatin1Char(';')).trimmed().isEmpty())
                continue;
            const QStringList c = detail::csvCells(lines[i].endsWith(QLatin1Char('\r')) ? lines[i].chopped(1) : lines[i]);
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
    QHash<QString, int> seen; // pupil, offer -> line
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
        int offer = problem.offerByName(subject, kursart);
        if (offer < 0) {
            problem.offers.push_back(Offer { subject, kursart, 1, 0, 0, {} });
            offer = int(problem.offers.size()) - 1;
        }
        const QString key = name.toCaseFolded();
        auto it = pupilIndex.find(key);
        if (it == pupilIndex.end()) {
            it = pupilIndex.insert(key, int(problem.pupils.size()));
            problem.pupils.push_back(Pupil { name, {} });
        }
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

    // Cells of one line; a cell in quotes may hold ";" and doubled quotes.
QStringList csvCells(const QString& line)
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
            } else if (ch == u';') {
                out.append(cell.trimmed());
                cell.clear();
            } else {
                cell += ch;
            }
        }
        out.append(cell.trimmed());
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
