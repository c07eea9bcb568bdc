#include "evaluation/export.h"
#include "platform/FileAccess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace fw::evaluation {

namespace {
    // The text as a cell holds it: at most XlsxMaxCell characters (code points), a longer one cut with "…".
    QByteArray cellText(const QString& text, bool& cut)
    {
        cut = false;
        if (text.size() <= XlsxMaxCell)
            return text.toUtf8();
        const QList<uint> points = text.toUcs4();
        if (points.size() <= XlsxMaxCell)
            return text.toUtf8();
        cut = true;
        return (QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), XlsxMaxCell - 1)
            + QChar(0x2026))
            .toUtf8();
    }
} // namespace

bool xlsxAvailable()
{
    return true;
}

XlsxResult writeXlsx(const std::vector<Table>& tables, const QString& path, int maxRows)
{
    XlsxResult result;
    // The workbook is made in a folder of its own and then written as any export, whole or not at all.
    QTemporaryDir work;
    if (!work.isValid()) {
        result.error = QStringLiteral("Die Arbeitsmappe „%1“ kann nicht angelegt werden: im Ordner für temporäre "
                                      "Dateien ist kein Platz oder kein Zugriff.")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    const QString made = work.filePath(QStringLiteral("mappe.xlsx"));
    const QByteArray fileName = platform::libraryPath(made);
    const QByteArray tmpdir = platform::libraryPath(work.path());
    // libxlsxwriter reports its errors in English on the standard error; the program says what went wrong
    // in its own words.
    platform::QuietStandardError quiet;
    lxw_workbook_options options {};
    options.tmpdir = const_cast<char*>(tmpdir.constData());
    lxw_workbook* workbook = workbook_new_opt(fileName.constData(), &options);
    if (!workbook) {
        result.error = QStringLiteral("Die Arbeitsmappe „%1“ kann nicht angelegt werden.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    for (const Table& table : tables) {
        // Worksheet names: at most 31 characters, none of []:*?/\ (the titles hold none).
        const QByteArray sheetName = table.title.left(31).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
        if (!sheet)
            continue;
        bool cut = false;
        for (int c = 0; c < int(table.header.size()); ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), cellText(table.header[c], cut).constData(), bold);
        // The header takes the first row.
        const std::size_t rows = std::min<std::size_t>(table.rows.size(), std::size_t(std::max(maxRows - 1, 0)));
        if (rows < table.rows.size())
            result.cutSheets.append(table.title);
        for (std::size_t r = 0; r < rows; ++r) {
            const auto& cells = table.rows[r];
            for (std::size_t c = 0; c < cells.size(); ++c) {
                const Cell& cell = cells[c];
                bool isNumber = false;
                const double value = cell.text.toDouble(&isNumber);
                // Text is always written as a string cell: a spreadsheet never evaluates it as a formula.
                if (cell.isNumber && isNumber) {
                    worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), value, nullptr);
                } else if (!cell.text.isEmpty()) {
                    worksheet_write_string(
                        sheet, lxw_row_t(r + 1), lxw_col_t(c), cellText(cell.text, cut).constData(), nullptr);
                    result.cutCells += cut ? 1 : 0;
                }
            }
        }
        worksheet_freeze_panes(sheet, 1, 0);
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        result.error = QStringLiteral("Die Arbeitsmappe „%1“ kann nicht erstellt werden: im Ordner für temporäre "
                                      "Dateien ist kein Platz oder kein Zugriff.")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    QFile file(made);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Die Arbeitsmappe „%1“ kann nicht erstellt werden.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.error = writeFile(path, file.readAll());
    return result;
}

} // namespace fw::evaluation
