#pragma once
// A printed document of the coordinator's program: A4 pages, black on white (it is copied and printed on
// any printer), lines written down the page and a new page begun where the next one does not fit. It is
// made in memory and written as any export, whole or not at all. Needs a QGuiApplication.
#include <QString>
#include <Qt>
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
    void rule(double thickness);
    void skip(double lines);

    // Ends the document and writes it to `path`, replacing a file there only once every byte is written:
    // empty on success, else the German message naming the file and the reason.
    QString finish(const QString& path);

private:
    struct Parts;
    std::unique_ptr<Parts> m;
    double m_y = 0;
};

} // namespace fw::evaluation
