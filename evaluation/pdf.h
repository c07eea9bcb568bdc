#pragma once
// A printed document of the coordinator's program: A4 pages, black on white (it is copied and printed on
// any printer), lines written down the page and a new page begun where the next one does not fit, each
// page numbered "Seite 3 von 7" below its text. The pages are laid out first and painted when the document
// ends, as the number of pages is known only then. It is made in memory and written as any export, whole
// or not at all. Needs a QGuiApplication.
#include <QString>
#include <Qt>
#include <functional>
#include <memory>

namespace fw::evaluation {

class PdfDocument {
public:
    explicit PdfDocument(const QString& title);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    double width() const;
    double lineHeight() const;
    // Room for `height` more, else a new page.
    void need(double height);
    void setFont(double points, bool bold);
    // One line of text at x, cut with "…" to the box (to the right edge when boxWidth is negative).
    void text(const QString& value, double x = 0, bool newLine = true, Qt::Alignment align = Qt::AlignLeft,
        double boxWidth = -1);
    // A text broken at its spaces into lines from x to the right edge, the lines after the first indented
    // by `indent` more; a word longer than a line is cut with "…".
    void paragraph(const QString& value, double x = 0, double indent = 0);
    void rule(double thickness);
    // A dashed line across the page, where a sheet is cut apart.
    void cutLine();
    void skip(double lines);
    // A new page, or the top of this one while nothing is written on it.
    void newPage();
    // What `draw` writes kept on one page where it fits on one: begun on a new page when the rest of this
    // one is too short, and broken as any text where it is longer than a page. `draw` runs twice, once to
    // measure, and must write the same both times.
    void keepTogether(const std::function<void()>& draw);
    // The pages laid out so far.
    int pages() const;

    // Ends the document and writes it to `path`, replacing a file there only once every byte is written:
    // empty on success, else the German message naming the file and the reason.
    QString finish(const QString& path);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
    double m_y = 0;
    bool m_measuring = false;
    double m_extent = 0; // while measuring: the lowest point written
};

} // namespace fw::evaluation
