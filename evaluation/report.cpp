#include "evaluation/export.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

namespace fw::evaluation {

namespace {

    // Writes lines down the page and begins a new page when the next one does not fit. Black on white
    // only: the report is copied and printed on any printer.
    class ReportPainter {
    public:
        ReportPainter(QPdfWriter& writer, QPainter& painter)
            : m_writer(writer)
            , m_painter(painter)
        {
            m_area = QRectF(QPointF(0, 0), QSizeF(painter.viewport().size()));
        }
        double width() const { return m_area.width(); }
        // Room for `height` more, else a new page.
        void need(double height)
        {
            if (m_y + height > m_area.bottom()) {
                m_writer.newPage();
                m_y = 0;
            }
        }
        double lineHeight() const { return m_painter.fontMetrics().height() * 1.15; }
        void setFont(double points, bool bold)
        {
            QFont font(QStringLiteral("Liberation Sans"));
            font.setStyleHint(QFont::SansSerif);
            font.setPointSizeF(points);
            font.setBold(bold);
            m_painter.setFont(font);
        }
        void text(const QString& value, double x = 0, bool newLine = true, Qt::Alignment align = Qt::AlignLeft,
            double boxWidth = -1)
        {
            need(lineHeight());
            const double w = boxWidth < 0 ? width() - x : boxWidth;
            m_painter.drawText(QRectF(x, m_y, w, lineHeight()), int(align | Qt::AlignVCenter),
                m_painter.fontMetrics().elidedText(value, Qt::ElideRight, int(w)));
            if (newLine)
                m_y += lineHeight();
        }
        void rule(double thickness) { m_painter.fillRect(QRectF(0, m_y, width(), thickness), Qt::black); }
        void skip(double lines) { m_y += lines * lineHeight(); }

    private:
        QPdfWriter& m_writer;
        QPainter& m_painter;
        QRectF m_area;
        double m_y = 0;
    };

} // namespace

QString writePdfReport(const Collection& collection, Filter filter, const QString& source, const QString& path)
{
    // Made in memory and written as any export, whole or not at all.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 15, 15, 15), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Fächerwahl-Auswertung"));
    writer.setCreator(QStringLiteral("Fächerwahl-Auswertung"));
    QPainter painter;
    if (!painter.begin(&writer))
        return QStringLiteral("Der Bericht „%1“ kann nicht erstellt werden.").arg(QDir::toNativeSeparators(path));
    painter.setPen(Qt::black);
    ReportPainter page(writer, painter);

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
    if (!painter.end())
        return QStringLiteral("Der Bericht „%1“ kann nicht erstellt werden.").arg(QDir::toNativeSeparators(path));
    return writeFile(path, pdf.data());
}

} // namespace fw::evaluation
