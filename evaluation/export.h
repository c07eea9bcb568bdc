#pragma once
// The exports of the views: CSV for a German spreadsheet, XLSX, and the PDF report for printing.
#include "evaluation/collection.h"

#include <QString>
#include <vector>

namespace fw::evaluation {

// The CSV bytes of a view: UTF-8 with a byte order mark, ";" between cells, CR LF after each row. A cell
// that holds ";", a quote or a line break is quoted; a text cell that begins with "=", "+", "-" or "@"
// gets a leading "'", so that a spreadsheet shows it as text instead of running it as a formula.
QByteArray csvBytes(const Table& table);

// Writes bytes to path, replacing the file; an empty result, or the German reason it failed.
QString writeFile(const QString& path, const QByteArray& bytes);

// One workbook with a worksheet per view. False when this build has no XLSX support.
bool xlsxAvailable();
QString writeXlsx(const std::vector<Table>& tables, const QString& path);

// The report: A4, black on white; the course counts, then one list of pupils per course (advanced courses,
// basic courses, arts in year 12, additional subject). Needs a QGuiApplication.
QString writePdfReport(const Collection& collection, Filter filter, const QString& source, const QString& path);

} // namespace fw::evaluation
