#pragma once
// The exports of the views: CSV for a German spreadsheet, XLSX, and the PDF report for printing.
#include "evaluation/collection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace fw::evaluation {

// The CSV bytes of a view: UTF-8 with a byte order mark, ";" between cells, CR LF after each row. A cell
// that holds ";", a quote or a line break is quoted; a text cell that begins with "=", "+", "-" or "@"
// gets a leading "'", so that a spreadsheet shows it as text instead of running it as a formula.
QByteArray csvBytes(const Table& table);

// Writes bytes to path, replacing the file only once every byte is written; an empty result, or the
// German message naming the file and the reason.
QString writeFile(const QString& path, const QByteArray& bytes);

// One workbook with a worksheet per view. False when this build has no XLSX support.
bool xlsxAvailable();
// A spreadsheet holds at most this many rows in a worksheet and this many characters in a cell.
inline constexpr int XlsxMaxRows = 1048576;
inline constexpr int XlsxMaxCell = 32767;
struct XlsxResult {
    QString error; // German; empty when the workbook was written
    QStringList cutSheets; // the titles of the worksheets whose rows did not all fit
    int cutCells = 0; // cells cut to the longest text a cell holds, ending in "…"
};
XlsxResult writeXlsx(const std::vector<Table>& tables, const QString& path, int maxRows = XlsxMaxRows);
// What a workbook lost against the views, one German line each: the sheets whose rows did not all fit and
// the cells that were cut. Empty when it holds everything.
QStringList xlsxCutNotes(const XlsxResult& result);

// Why an export may not be written to `path` while `source` is the file being read: the German message
// when both name the same file (through a link, another path, the same path), else empty. `what` names
// the file read, after "ist" ("die Sammeldatei, die gelesen wird" when empty).
QString sameFileRefusal(const QString& path, const QString& source, const QString& what = {});

// A file a run reads, and what it is, for the refusal ("die Datei der Kurse, die gelesen wird").
struct ReadFile {
    QString path;
    QString what;
};
// Why the exports of one run may not be written: one of `targets` is a file the run reads, or two of them
// name the same file (which the later one would replace). The German refusal, else empty. Empty paths are
// passed over.
QString exportTargetsRefusal(const QStringList& targets, const std::vector<ReadFile>& inputs);

// The problems of a reading as a run without a window prints them: the first `shown` lines with their
// reasons ("Zeile 7: …", replaced lines passed over), then how many more there are.
QStringList problemSummary(const Collection& collection, int shown = 20);

// The decisions file of a run without a window: the one named, else "entscheidungen.txt" in the exports'
// folder (where the window keeps it too).
QString decisionsFile(const QString& named, const QString& exportFolder);

// The report: A4, black on white; the course counts, then one list of pupils per course (advanced courses,
// basic courses, arts in year 12, additional subject). Needs a QGuiApplication.
QString writePdfReport(const Collection& collection, Filter filter, const QString& source, const QString& path);

} // namespace fw::evaluation
