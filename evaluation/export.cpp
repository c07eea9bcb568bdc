#include "evaluation/export.h"

#include "platform/FileAccess.h"

#include <QDir>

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

QString sameFileRefusal(const QString& path, const QString& source)
{
    const std::optional<platform::FileIdentity> target = platform::fileIdentity(path);
    if (!target || target != platform::fileIdentity(source))
        return {};
    return QStringLiteral("„%1“ ist die Sammeldatei, die gelesen wird. Eine Ausgabe darf sie nie überschreiben; es "
                          "wurde nichts geschrieben. Bitte wählen Sie einen anderen Namen.")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace fw::evaluation
