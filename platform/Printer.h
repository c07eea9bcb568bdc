#pragma once
// The printer surface: a sheet's draw operations (base/DrawOp.h) become one print job. The wizard prints
// on the system's default printer; tests and faecherwahl-run put a PDF folder or a recorder in its place.
// Which sheets are printed, and under which titles, is the summary page's business (output/PrintJob.h).
#include "base/DrawOp.h"
#include "platform/UserError.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QString>
#include <memory>
#include <vector>

namespace fw::platform {

// A printer or print job failure, with a German message for the general error report (what() is UTF-8).
class PrintError : public UserError {
public:
    using UserError::UserError;
};

class PrintBackend {
public:
    virtual ~PrintBackend() = default;
    // Begins a job of one sheet; throws PrintError when there is no printer or the job cannot begin.
    virtual void beginJob(const QString& title) = 0;
    virtual void draw(const DrawOp& op) = 0;
    // Ends the job and hands it on; throws PrintError when it is refused.
    virtual void endJob() = 0;
};

// Draws on a printer (or a PDF writer) at its full resolution: one unit 0.1 mm, origin at the top-left
// corner of the printable area, y upward, "Arial" with the cell height of each operation.
class PainterPrintBackend : public PrintBackend {
public:
    ~PainterPrintBackend() override;
    void beginJob(const QString& title) override;
    void draw(const DrawOp& op) override;
    void endJob() override;

protected:
    virtual std::unique_ptr<QPagedPaintDevice> makePrinter(const QString& title) = 0;
    // Called after the painter has finished the job; throws PrintError when the job did not get through.
    virtual void checkHandedOn(const QString& title);

private:
    std::unique_ptr<QPagedPaintDevice> m_printer;
    QPainter m_painter;
    QString m_title;
};

// The system's default printer with its current paper and orientation, without a dialog.
class SystemPrintBackend final : public PainterPrintBackend {
protected:
    std::unique_ptr<QPagedPaintDevice> makePrinter(const QString& title) override;
    void checkHandedOn(const QString& title) override;
};

// One PDF file per job in a folder, named after the job title ("<title>.pdf").
class PdfPrintBackend final : public PainterPrintBackend {
public:
    // A4 portrait with Qt's default margins of 10 pt, the layout a CUPS queue gets by default as well.
    static QPageLayout defaultLayout();

    explicit PdfPrintBackend(QString folder, QPageLayout layout = defaultLayout());
    QString fileFor(const QString& title) const;

protected:
    std::unique_ptr<QPagedPaintDevice> makePrinter(const QString& title) override;

private:
    QString m_folder;
    QPageLayout m_layout;
};

// Keeps the jobs and their operations, and prints nothing.
class RecordingPrintBackend : public PrintBackend {
public:
    struct Job {
        QString title;
        std::vector<DrawOp> ops;
        bool ended = false;
    };
    void beginJob(const QString& title) override;
    void draw(const DrawOp& op) override;
    void endJob() override;
    const std::vector<Job>& jobs() const { return m_jobs; }

private:
    std::vector<Job> m_jobs;
};

// The backend the wizard prints through: the override when one is set, else the system's default printer.
PrintBackend& printBackend();

namespace detail {
    // For Overrides (platform/Overrides.h) alone: the backend in place of the system printer (nullptr: the
    // system printer); gives back the one that was in place.
    PrintBackend* exchangePrintBackend(PrintBackend* backend);
} // namespace detail

} // namespace fw::platform
