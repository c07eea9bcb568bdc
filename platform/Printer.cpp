#include "platform/Printer.h"

#include "platform/PrintSystem.h"
#include "platform/SheetFit.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <utility>

namespace fw::platform {

namespace {

    PrintBackend* g_backendOverride = nullptr;

    // Fonts are set ten times larger inside a transform that scales by a tenth: Qt rounds a font's size
    // to whole pixels before the transform applies, which at one unit per pixel would make a 5 mm cell
    // 5.03 mm high.
    constexpr int FontScale = 10;

    // The em size whose cell (ascent plus descent) is `cellHeight`. The ratio of cell to em belongs to the
    // typeface, so it is measured once per style at a size where rounding does not matter.
    QFont sheetFont(int cellHeight, bool boldItalic, QPaintDevice* device)
    {
        QFont font(QStringLiteral("Arial"));
        font.setBold(boldItalic);
        font.setItalic(boldItalic);
        constexpr int probe = 1000;
        font.setPixelSize(probe);
        const QFontMetricsF metrics(font, device);
        const qreal cellPerEm = (metrics.ascent() + metrics.descent()) / probe;
        font.setPixelSize(std::max(1, qRound(cellHeight * FontScale / cellPerEm)));
        return font;
    }

} // namespace

PainterPrintBackend::~PainterPrintBackend()
{
    if (m_painter.isActive())
        m_painter.end();
}

void PainterPrintBackend::beginJob(const QString& title)
{
    if (m_painter.isActive())
        m_painter.end();
    m_title = title;
    m_printer = makePrinter(title);
    // A PDF writer takes the title where it is made.
    if (auto* printer = dynamic_cast<QPrinter*>(m_printer.get()))
        printer->setDocName(title);
    if (!m_painter.begin(m_printer.get())) {
        m_printer.reset();
        throw PrintError(QStringLiteral("Der Druckauftrag „%1“ konnte nicht begonnen werden.").arg(title));
    }
    const qreal devicePerUnit = m_printer->logicalDpiY() / UnitsPerInch;
    m_painter.scale(devicePerUnit, devicePerUnit);
}

void PainterPrintBackend::draw(const DrawOp& op)
{
    if (!m_painter.isActive() || op.text.isEmpty())
        return;
    const qreal devicePerUnit = m_printer->logicalDpiY() / UnitsPerInch;
    const FittedText fitted = fitToColumn(
        op, int(m_printer->width() / devicePerUnit), FontScale,
        [&](int height) { return sheetFont(height, op.boldItalic, m_printer.get()); }, m_printer.get());
    m_painter.save();
    // y counts upward on the sheet and downward on the painter; a mirrored scale would mirror the glyphs.
    m_painter.translate(op.x, -op.y);
    m_painter.scale(1.0 / FontScale, 1.0 / FontScale);
    m_painter.setFont(fitted.font);
    // The point is the top-left corner of the first character cell; Qt draws from the baseline.
    m_painter.drawText(QPointF(0, fitted.baseline), fitted.text);
    m_painter.restore();
}

void PainterPrintBackend::endJob()
{
    if (!m_painter.isActive())
        return;
    const bool ended = m_painter.end();
    // The printer of a finished job is of no further use; keeping it would outlive the application
    // object in the backend that lives until the program ends.
    m_printer.reset();
    if (!ended)
        throw PrintError(QStringLiteral("Der Druckauftrag „%1“ wurde nicht angenommen.").arg(m_title));
    checkHandedOn(m_title);
}

void PainterPrintBackend::checkHandedOn(const QString&) { }

std::unique_ptr<QPagedPaintDevice> SystemPrintBackend::makePrinter(const QString&)
{
    // Without any printer Qt still offers a valid printer that writes a PDF file nobody would see.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // No default printer either because none is set up or because the print server did not answer;
        // only the second is worth calling someone for the print server.
        if (printServiceUnreachable())
            throw PrintError(QStringLiteral("Der Druckserver ist nicht erreichbar."));
        throw PrintError(QStringLiteral("Es ist kein Standarddrucker eingerichtet."));
    }
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (printer->outputFormat() != QPrinter::NativeFormat || !printer->isValid())
        throw PrintError(
            QStringLiteral("Der Standarddrucker „%1“ kann nicht angesprochen werden.").arg(info.printerName()));
    return printer;
}

QString refusedJobMessage(const QString& title, const PrintRefusal& refusal)
{
    if (!refusal.reason.isEmpty())
        return QStringLiteral("Der Drucker hat den Druckauftrag „%1“ abgelehnt: %2").arg(title, refusal.reason);
    // The server's words end the parenthesis without a full stop of their own.
    QString words = refusal.serverWords;
    while (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    return QStringLiteral("Der Drucker hat den Druckauftrag „%1“ abgelehnt (Grund des Druckservers: %2).")
        .arg(title, words);
}

void SystemPrintBackend::checkHandedOn(const QString& title)
{
    const PrintRefusal refusal = lastPrintRefusal();
    if (refusal.refused())
        throw PrintError(refusedJobMessage(title, refusal));
}

QPageLayout PdfPrintBackend::defaultLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Point);
}

PdfPrintBackend::PdfPrintBackend(QString folder, QPageLayout layout)
    : m_folder(std::move(folder))
    , m_layout(std::move(layout))
{
}

QString PdfPrintBackend::fileFor(const QString& title) const
{
    return QDir(m_folder).filePath(title + QStringLiteral(".pdf"));
}

std::unique_ptr<QPagedPaintDevice> PdfPrintBackend::makePrinter(const QString& title)
{
    // A PDF writer rather than a QPrinter in PDF mode: the same file, without loading the system's print
    // plugin (CUPS) for each sheet. 1200 dpi is a QPrinter's HighResolution for PDF.
    auto writer = std::make_unique<QPdfWriter>(fileFor(title));
    writer->setResolution(1200);
    writer->setTitle(title);
    writer->setPageLayout(m_layout);
    return writer;
}

void RecordingPrintBackend::beginJob(const QString& title)
{
    m_jobs.push_back({ title, {}, false });
}

void RecordingPrintBackend::draw(const DrawOp& op)
{
    if (!m_jobs.empty() && !m_jobs.back().ended)
        m_jobs.back().ops.push_back(op);
}

void RecordingPrintBackend::endJob()
{
    if (!m_jobs.empty())
        m_jobs.back().ended = true;
}

PrintBackend& printBackend()
{
    static SystemPrintBackend system;
    return g_backendOverride ? *g_backendOverride : system;
}

PrintBackend* detail::exchangePrintBackend(PrintBackend* backend)
{
    return std::exchange(g_backendOverride, backend);
}

} // namespace fw::platform
