#include "platform/Printer.h"

#include "platform/Clock.h"

#include <QDir>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <dlfcn.h>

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

    // Qt hands a finished job to CUPS inside QPainter::end() and drops the answer. libcups keeps the
    // status of the last request per thread; when Qt's CUPS plugin has loaded it, that status is the
    // answer to our job. Looking the library up with RTLD_NOLOAD never loads a second copy.
    QString cupsRefusal()
    {
        void* cups = dlopen("libcups.so.2", RTLD_NOW | RTLD_NOLOAD);
        if (!cups)
            return {};
        using LastError = int (*)();
        using LastErrorString = const char* (*)();
        auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
        auto lastErrorString = reinterpret_cast<LastErrorString>(dlsym(cups, "cupsLastErrorString"));
        QString refusal;
        constexpr int LastSuccessfulStatus = 0x00ff; // IPP: 0x0000 to 0x00ff are successful
        if (lastError && lastError() > LastSuccessfulStatus) {
            refusal = lastErrorString ? QString::fromLocal8Bit(lastErrorString()) : QString();
            if (refusal.isEmpty())
                refusal = QStringLiteral("Status 0x%1").arg(lastError(), 4, 16, QLatin1Char('0'));
        }
        dlclose(cups);
        return refusal;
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
    const qreal devicePerUnit = m_printer->logicalDpiY() / 254.0;
    m_painter.scale(devicePerUnit, devicePerUnit);
}

void PainterPrintBackend::draw(const DrawOp& op)
{
    if (!m_painter.isActive() || op.text.isEmpty())
        return;
    const QFont font = sheetFont(op.height, op.boldItalic, m_printer.get());
    m_painter.save();
    // y counts upward on the sheet and downward on the painter; a mirrored scale would mirror the glyphs.
    m_painter.translate(op.x, -op.y);
    m_painter.scale(1.0 / FontScale, 1.0 / FontScale);
    m_painter.setFont(font);
    // The point is the top-left corner of the first character cell; Qt draws from the baseline.
    m_painter.drawText(QPointF(0, QFontMetricsF(font, m_printer.get()).ascent()), op.text);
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
    if (info.isNull())
        throw PrintError(QStringLiteral("Es ist kein Standarddrucker eingerichtet."));
    auto printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (printer->outputFormat() != QPrinter::NativeFormat || !printer->isValid())
        throw PrintError(
            QStringLiteral("Der Standarddrucker „%1“ kann nicht angesprochen werden.").arg(info.printerName()));
    return printer;
}

void SystemPrintBackend::checkHandedOn(const QString& title)
{
    const QString refusal = cupsRefusal();
    if (!refusal.isEmpty())
        throw PrintError(QStringLiteral("Der Drucker hat den Druckauftrag „%1“ abgelehnt: %2").arg(title, refusal));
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

void setPrintBackendOverride(PrintBackend* backend)
{
    g_backendOverride = backend;
}

SheetClock platformSheetClock()
{
    return { [] { return clockNow().date; }, [] { return clockNow().time; } };
}

void printSheets(
    PrintBackend& backend, int count, const PupilRecord& record, const PersonalData& personal, const SheetClock& clock)
{
    for (int sheet = 1; sheet <= count; ++sheet) {
        backend.beginJob(sheetJobTitle(sheet, count));
        for (const DrawOp& op : sheetOps(sheet, count, record, personal, clock))
            backend.draw(op);
        backend.endJob();
    }
}

} // namespace fw::platform
