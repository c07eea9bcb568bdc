#include "evaluation/export.h"
#include "evaluation/pdf.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <vector>

namespace fw::evaluation {

struct PdfDocument::Parts {
    QBuffer bytes;
    QPdfWriter writer { &bytes };
    QPainter painter; // active from the start, for the fonts' metrics; it paints only at the end
    QRectF area;
    bool opened = false;
    // What each page holds, in the painter's coordinates: a text in its box, or a filled or dashed line.
    struct Draw {
        enum Kind { Text, Fill, Dashed } kind = Text;
        QRectF box;
        QFont font;
        int flags = 0;
        QString text;
    };
    std::vector<std::vector<Draw>> pages { {} };
};

PdfDocument::PdfDocument(const QString& title)
    : m(std::make_unique<Parts>())
{
    m->bytes.open(QIODevice::WriteOnly);
    m->writer.setPageSize(QPageSize(QPageSize::A4));
    m->writer.setPageMargins(QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter);
    m->writer.setResolution(300);
    m->writer.setTitle(title);
    m->writer.setCreator(QStringLiteral("Fächerwahl-Auswertung"));
    m->opened = m->painter.begin(&m->writer);
    if (m->opened) {
        m->painter.setPen(Qt::black);
        m->area = QRectF(QPointF(0, 0), QSizeF(m->painter.viewport().size()));
    }
}

PdfDocument::~PdfDocument()
{
    if (m->painter.isActive())
        m->painter.end();
}

double PdfDocument::width() const
{
    return m->area.width();
}

double PdfDocument::lineHeight() const
{
    return m->painter.fontMetrics().height() * 1.15;
}

void PdfDocument::need(double height)
{
    if (m_measuring) {
        m_extent = std::max(m_extent, m_y + height);
        return;
    }
    if (m_y + height > m->area.bottom()) {
        m->pages.emplace_back();
        m_y = 0;
    }
}

void PdfDocument::newPage()
{
    if (m_measuring)
        return;
    if (!m->pages.back().empty())
        m->pages.emplace_back();
    m_y = 0;
}

int PdfDocument::pages() const
{
    return int(m->pages.size());
}

void PdfDocument::keepTogether(const std::function<void()>& draw)
{
    if (m_measuring) {
        draw();
        return;
    }
    const QFont font = m->painter.font();
    const double top = m_y;
    m_measuring = true;
    m_y = 0;
    m_extent = 0;
    draw();
    const double height = std::max(m_extent, m_y);
    m_measuring = false;
    m_y = top;
    m->painter.setFont(font);
    if (m_y + height > m->area.bottom() && height <= m->area.height())
        newPage();
    draw();
}

void PdfDocument::setFont(double points, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    m->painter.setFont(font);
}

void PdfDocument::text(const QString& value, double x, bool newLine, Qt::Alignment align, double boxWidth)
{
    need(lineHeight());
    const double w = boxWidth < 0 ? width() - x : boxWidth;
    if (!m_measuring)
        m->pages.back().push_back(Parts::Draw { Parts::Draw::Text, QRectF(x, m_y, w, lineHeight()), m->painter.font(),
            int(align | Qt::AlignVCenter), m->painter.fontMetrics().elidedText(value, Qt::ElideRight, int(w)) });
    if (newLine)
        m_y += lineHeight();
}

void PdfDocument::paragraph(const QString& value, double x, double indent)
{
    const QFontMetrics metrics = m->painter.fontMetrics();
    QString line;
    double left = x;
    for (const QString& word : value.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width() - left) {
            line = longer;
            continue;
        }
        text(line, left);
        left = x + indent;
        line = word;
    }
    text(line, left);
}

void PdfDocument::rule(double thickness)
{
    if (!m_measuring)
        m->pages.back().push_back(Parts::Draw { Parts::Draw::Fill, QRectF(0, m_y, width(), thickness), {}, 0, {} });
}

void PdfDocument::cutLine()
{
    if (!m_measuring)
        m->pages.back().push_back(Parts::Draw { Parts::Draw::Dashed, QRectF(0, m_y, width(), 0), {}, 0, {} });
}

void PdfDocument::skip(double lines)
{
    m_y += lines * lineHeight();
}

QString PdfDocument::finish(const QString& path)
{
    const auto failed = [&] {
        return QStringLiteral("Das PDF „%1“ kann nicht erstellt werden; es wurde nichts dorthin geschrieben.")
            .arg(QDir::toNativeSeparators(path));
    };
    if (!m->opened)
        return failed();
    // The page number in the bottom margin, so that it moves no line of the page.
    QFont small(QStringLiteral("Liberation Sans"));
    small.setStyleHint(QFont::SansSerif);
    small.setPointSizeF(8);
    const double margin = m->writer.pageLayout().marginsPixels(m->writer.resolution()).bottom();
    const int count = int(m->pages.size());
    QPen dashed(Qt::black, 2, Qt::DashLine);
    for (int p = 0; p < count; ++p) {
        if (p > 0 && !m->writer.newPage())
            return failed();
        for (const Parts::Draw& d : m->pages[std::size_t(p)]) {
            switch (d.kind) {
            case Parts::Draw::Text:
                m->painter.setFont(d.font);
                m->painter.drawText(d.box, d.flags, d.text);
                break;
            case Parts::Draw::Fill:
                m->painter.fillRect(d.box, Qt::black);
                break;
            case Parts::Draw::Dashed:
                m->painter.setPen(dashed);
                m->painter.drawLine(d.box.topLeft(), d.box.topRight());
                m->painter.setPen(Qt::black);
                break;
            }
        }
        m->painter.setFont(small);
        m->painter.drawText(QRectF(0, m->area.bottom() + margin * 0.25, width(), margin * 0.4), int(Qt::AlignHCenter | Qt::AlignVCenter),
            QStringLiteral("Seite %1 von %2").arg(p + 1).arg(count));
    }
    m->pages.clear();
    if (!m->painter.end())
        return failed();
    return writeFile(path, m->bytes.data());
}

QString writePdfReport(const Collection& collection, Filter filter, const QString& source, const QString& path)
{
    PdfDocument page(QStringLiteral("Fächerwahl-Auswertung"));

    const Table courses = coursesTable(collection, filter);
    const QString scope = filter.currentClass == 0 ? QStringLiteral("alle Klassen")
                                                   : QStringLiteral("Klasse %1").arg(classText(filter.currentClass));
    page.setFont(16, true);
    page.text(QStringLiteral("Fächerwahl-Auswertung: Kurse"));
    page.setFont(9, false);
    page.text(QStringLiteral("Datei: %1").arg(QFileInfo(source).fileName()));
    page.text(QStringLiteral("%1; %2 Schüler gezählt, %3 Zeilen mit Problemen, %4 ersetzte Zeilen; erstellt am %5")
                  .arg(scope)
                  .arg(collection.countedPupils())
                  .arg(collection.problemLines)
                  .arg(collection.replacedLines)
                  .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
    page.skip(0.6);

    // The course counts: subject, then seven narrow number columns.
    const double subjectWidth = page.width() * 0.34;
    const double numberWidth = (page.width() - subjectWidth) / 7;
    const auto tableRow = [&](const QStringList& cells) {
        page.need(page.lineHeight() * 1.1);
        page.text(cells[0], 0, false);
        for (int c = 1; c < int(cells.size()); ++c)
            page.text(cells[c], subjectWidth + (c - 1) * numberWidth, c == int(cells.size()) - 1, Qt::AlignRight,
                numberWidth - page.width() * 0.01);
    };
    page.setFont(10, true);
    tableRow({ QStringLiteral("Fach"), QStringLiteral("LK1"), QStringLiteral("LK2"), QStringLiteral("LK3"),
        QStringLiteral("LK"), QStringLiteral("GK"), QStringLiteral("Jgst. 12"), QStringLiteral("freiwillig") });
    page.rule(4);
    page.setFont(10, false);
    for (const auto& row : courses.rows) {
        QStringList cells;
        for (const Cell& cell : row)
            cells.append(cell.isCount && cell.pupils.empty() ? QStringLiteral("–") : cell.text);
        tableRow(cells);
        page.rule(1);
    }

    // One list per course that has pupils.
    struct Course {
        int column;
        const char* title;
    };
    for (const Course course : { Course { 4, "Leistungskurs %1" }, Course { 5, "Grundkurs %1" },
             Course { 6, "%1 (nur Jahrgangsstufe 12)" }, Course { 7, "%1 (zusätzliches freiwilliges Fach)" } }) {
        for (const auto& row : courses.rows) {
            const Cell& cell = row[std::size_t(course.column)];
            if (cell.pupils.empty())
                continue;
            page.skip(0.8);
            page.setFont(12, true);
            page.need(page.lineHeight() * 3);
            page.text(QStringLiteral("%1: %2 Schüler")
                          .arg(QString::fromUtf8(course.title).arg(row[0].text))
                          .arg(cell.pupils.size()));
            page.rule(3);
            page.setFont(10, false);
            int n = 0;
            for (int i : cell.pupils) {
                const PupilLine& p = collection.pupils[std::size_t(i)];
                page.text(QString::number(++n), 0, false, Qt::AlignRight, page.width() * 0.05);
                page.text(p.fields.rows[1] + QStringLiteral(", ") + p.fields.rows[2], page.width() * 0.08, false);
                page.text(classText(p.fields.currentClass), page.width() * 0.55, false);
                page.text(QStringLiteral("LK: %1, %2, %3")
                              .arg(p.choice.advanced[1], p.choice.advanced[2], p.choice.advanced[3]),
                    page.width() * 0.63);
            }
        }
    }
    return page.finish(path);
}

} // namespace fw::evaluation
