#include "evaluation/export.h"

#include "platform/FileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace fw::evaluation {

namespace {
    // A cell as a spreadsheet reads it back: a text that a spreadsheet would take for a formula gets a
    // leading "'", and a cell holding the separator, a quote or a line break is quoted with its quotes
    // doubled. Appended in place: a copy of each of the hundred thousands of cells cost more than the rest.
    void appendCsvCell(QString& text, const Cell& cell)
    {
        const QString& value = cell.text;
        const bool formula = !cell.isNumber && !value.isEmpty()
            && (value.front() == u'=' || value.front() == u'+' || value.front() == u'-' || value.front() == u'@');
        const bool quoted = std::any_of(value.begin(), value.end(),
            [](QChar c) { return c == u';' || c == u'"' || c == u'\n' || c == u'\r'; });
        if (quoted)
            text += QLatin1Char('"');
        if (formula)
            text += QLatin1Char('\'');
        if (!quoted) {
            text += value;
            return;
        }
        for (const QChar c : value) {
            if (c == u'"')
                text += c;
            text += c;
        }
        text += QLatin1Char('"');
    }
} // namespace

QByteArray csvBytes(const Table& table)
{
    // Each row made in one reused text and encoded on its own: the whole table as one text, then encoded,
    // held it three times over (its text in two bytes a character, the encoding, the copy behind the BOM).
    // A row ends with its line break, so that no character is split between two encodings.
    QByteArray bytes("\xEF\xBB\xBF");
    QString line;
    const auto row = [&](const auto& cells, const auto& cellOf) {
        line.resize(0);
        bool first = true;
        for (const auto& cell : cells) {
            if (!first)
                line += QLatin1Char(';');
            first = false;
            appendCsvCell(line, cellOf(cell));
        }
        line += QLatin1String("\r\n");
        bytes += line.toUtf8();
    };
    row(table.header, [](const QString& name) { return Cell { name, false, false, {} }; });
    for (const std::vector<Cell>& cells : table.rows)
        row(cells, [](const Cell& cell) -> const Cell& { return cell; });
    return bytes;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    return platform::writeWholeFile(path, bytes);
}

namespace {
    // Where a path leads: its folder with links resolved (as given while the folder does not exist yet),
    // and its name.
    QString placeOf(const QString& path)
    {
        const QFileInfo info(path);
        const QString folder = info.absoluteDir().canonicalPath();
        return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
    }

    // Whether two paths lead to one file: the same file where both exist, else the same place.
    bool sameFile(const QString& a, const QString& b)
    {
        const std::optional<platform::FileIdentity> first = platform::fileIdentity(a);
        const std::optional<platform::FileIdentity> second = platform::fileIdentity(b);
        if (first && second)
            return first == second;
        return placeOf(a).compare(placeOf(b), platform::fileNameCase()) == 0;
    }
} // namespace

QString sameFileRefusal(const QString& path, const QString& source, const QString& what)
{
    if (path.isEmpty() || source.isEmpty() || !sameFile(path, source))
        return {};
    return QStringLiteral("„%1“ ist %2. Eine Ausgabe darf sie nie überschreiben; es wurde nichts geschrieben. "
                          "Bitte wählen Sie einen anderen Namen.")
        .arg(QDir::toNativeSeparators(path), what.isEmpty() ? QStringLiteral("die Sammeldatei, die gelesen wird") : what);
}

QString exportTargetsRefusal(const QStringList& targets, const std::vector<ReadFile>& inputs)
{
    for (qsizetype i = 0; i < targets.size(); ++i) {
        if (targets[i].isEmpty())
            continue;
        for (const ReadFile& input : inputs)
            if (QString refusal = sameFileRefusal(targets[i], input.path, input.what); !refusal.isEmpty())
                return refusal;
        for (qsizetype j = 0; j < i; ++j)
            if (!targets[j].isEmpty() && sameFile(targets[i], targets[j]))
                return QStringLiteral("Zwei Ausgaben dieses Aufrufs gingen in dieselbe Datei „%1“; die zweite würde die "
                                      "erste ersetzen. Es wurde nichts geschrieben. Bitte wählen Sie verschiedene Namen.")
                    .arg(QDir::toNativeSeparators(targets[i]));
    }
    return {};
}

QString decisionsFile(const QString& named, const QString& exportFolder)
{
    return named.isEmpty() ? QDir(exportFolder).filePath(QStringLiteral("entscheidungen.txt")) : named;
}

QStringList problemSummary(const Collection& collection, int shown)
{
    QStringList lines;
    const int toShow = collection.problemLines + collection.conflictLines;
    for (const ProblemLine& problem : collection.problems) {
        if (problem.kind == ProblemLine::Kind::Replaced)
            continue;
        if (int(lines.size()) == shown) {
            if (collection.unlistedProblems > 0)
                lines.append(QStringLiteral("… und %1 weitere; probleme.csv führt die ersten %2 mit ihrer Zeilennummer auf.")
                                 .arg(toShow - shown)
                                 .arg(collection.problems.size()));
            else
                lines.append(QStringLiteral("… und %1 weitere (siehe probleme.csv)").arg(toShow - shown));
            break;
        }
        lines.append(QStringLiteral("Zeile %1: %2").arg(problem.line).arg(problem.reason));
    }
    return lines;
}

QStringList xlsxCutNotes(const XlsxResult& result)
{
    QStringList notes;
    for (const QString& sheet : result.cutSheets)
        notes.append(QStringLiteral("Arbeitsmappe gekürzt: Das Blatt „%1“ hat mehr Zeilen, als ein Arbeitsblatt fassen "
                                    "kann (%L2); alle Zeilen stehen in den CSV-Dateien.")
                         .arg(sheet)
                         .arg(XlsxMaxRows));
    if (result.cutCells > 0)
        notes.append(QStringLiteral("Arbeitsmappe gekürzt: %1 Zellen mit mehr als %L2 Zeichen sind mit „…“ gekürzt; "
                                    "ihr ganzer Text steht in den CSV-Dateien.")
                         .arg(result.cutCells)
                         .arg(XlsxMaxCell));
    return notes;
}

} // namespace fw::evaluation
