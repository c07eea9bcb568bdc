#include "evaluation/export.h"

#include "platform/FileAccess.h"

#include <QDir>
#include <QFileInfo>

namespace fw::evaluation {

namespace {
    QString csvCell(const Cell& cell)
    {
        QString value = cell.text;
        if (!cell.isNumber && !value.isEmpty()
            && (value.front() == u'=' || value.front() == u'+' || value.front() == u'-' || value.front() == u'@'))
            value.prepend(QLatin1Char('\''));
        if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\n'))
            || value.contains(QLatin1Char('\r'))) {
            value.replace(QLatin1String("\""), QLatin1String("\"\""));
            value = QLatin1Char('"') + value + QLatin1Char('"');
        }
        return value;
    }
} // namespace

QByteArray csvBytes(const Table& table)
{
    QString text;
    const auto row = [&](const std::vector<Cell>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0)
                text += QLatin1Char(';');
            text += csvCell(cells[i]);
        }
        text += QLatin1String("\r\n");
    };
    std::vector<Cell> header;
    for (const QString& name : table.header)
        header.push_back(Cell { name, false, false, {} });
    row(header);
    for (const std::vector<Cell>& cells : table.rows)
        row(cells);
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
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
