// The summary page: its activation, "Ende", and "Drucken" with the record file and the printer in their
// order, through the real page with the platform's hooks in place of message boxes, the sleep and the end.
#include "app/Pages.h"
#include "app/Unit1.h"
#include "choice/Unit5.h"
#include "output/Unit7.h"
#include "pages/Unit2.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "platform/Overrides.h"
#include "platform/Platform.h"
#include "platform/Printer.h"
#include "tests/print/pupil_fixture.h"
#include "ui_Unit1.h"
#include "ui_Unit2.h"
#include "ui_Unit7.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

// Everything the pupil would see or the printer would get, in one log, so that a test sees the order:
// "message TEXT", "pause MS", "halt", "job TITLE, H has N lines", "end TITLE".
class LoggingPrinter : public fw::platform::RecordingPrintBackend {
public:
    LoggingPrinter(QStringList& log, QString file)
        : m_log(log)
        , m_file(std::move(file))
    {
    }
    void beginJob(const QString& title) override
    {
        m_log << QStringLiteral("job %1, H has %2 lines").arg(title).arg(linesInFile());
        if (++m_begun == failAtJob)
            throw fw::platform::PrintError(
                QStringLiteral("Der Druckauftrag „%1“ konnte nicht begonnen werden.").arg(title));
        RecordingPrintBackend::beginJob(title);
    }
    void endJob() override
    {
        RecordingPrintBackend::endJob();
        m_log << QStringLiteral("end %1").arg(jobs().back().title);
    }
    int linesInFile() const
    {
        QFile f(m_file);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("\r\n")) : -1;
    }
    int failAtJob = 0;

private:
    QStringList& m_log;
    QString m_file;
    int m_begun = 0;
};

struct ActivationCounter : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::WindowActivate;
        return false;
    }
};

class SummaryPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(drive.isValid());
        overrides.screenSize({ 1024, 768 });
        overrides.messages([this](const QString& text) { log << QStringLiteral("message ") + text; });
        overrides.errorReport([this](const QString& text) { log << QStringLiteral("error ") + text; });
        // The replaced halt ends the running handler, as the real one ends the program.
        overrides.halt([this] { log << QStringLiteral("halt"); });
        overrides.sleep([this](std::chrono::milliseconds ms) { log << QStringLiteral("pause %1").arg(ms.count()); });
        overrides.clock(QDateTime(QDate(2027, 6, 17), QTime(10, 15, 30)));
        overrides.drive(u'H', drive.path());
        overrides.drive(u'C', drive.filePath(QStringLiteral("C")));
        overrides.printer(&printer);
        fw::createPages();
        fw::Pupil = fw::testing::samplePupil();
        enterPersonalData(fw::testing::samplePersonalData());
    }

    void TearDown() override { fw::destroyPages(); }

    static void enterPersonalData(const fw::PersonalData& data)
    {
        for (int row = 1; row <= 10; ++row)
            form2->ui()->ValueListEditor1->setValue(row, data.rows[std::size_t(row)]);
        form2->ui()->RadioGroup1->setItemIndex(data.confessionIndex);
        form2->ui()->RadioGroup2->setItemIndex(data.sexIndex);
    }

    static void setSettings(int save, int print)
    {
        Form1->ui()->RadioGroup1->setItemIndex(save);
        Form1->ui()->RadioGroup2->setItemIndex(print);
    }

    // The course-choice page hands over to the summary page, which is activated.
    static void showSummary()
    {
        Form5->handOverTo(Form7);
        QApplication::setActiveWindow(Form7);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    void createDataFile(const QByteArray& content = {})
    {
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString dataFile() const { return drive.filePath(QStringLiteral("daten.agn")); }
    QByteArray dataFileContent() const
    {
        QFile f(dataFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    QStringList jobTitles() const
    {
        QStringList titles;
        for (const auto& job : printer.jobs())
            titles << job.title;
        return titles;
    }

    QTemporaryDir drive;
    QStringList log;
    LoggingPrinter printer { log, drive.filePath(QStringLiteral("daten.agn")) };
    fw::platform::Overrides overrides; // after what its replacements use, so that it goes first
};

TEST_F(SummaryPage, DesignAndTemplate)
{
    Ui::TForm7* ui = Form7->ui();
    EXPECT_EQ(Form7->windowTitle(), "Fächerwahl 5");
    EXPECT_TRUE(Form7->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ui->Label1->text(), "Sind alle Eingaben richtig?");
    EXPECT_EQ(ui->Label1->font().pixelSize(), 19);
    EXPECT_EQ(ui->Label1->palette().color(QPalette::WindowText), QColor(Qt::magenta));
    EXPECT_TRUE(ui->Memo1->isReadOnly());
    EXPECT_EQ(ui->Memo1->font().pixelSize(), 16);
    // Values line up in column 25 only in a fixed-pitch face: whatever face stands in for "courier".
    EXPECT_TRUE(QFontInfo(ui->Memo1->font()).fixedPitch()) << QFontInfo(ui->Memo1->font()).family().toStdString();
    const QStringList lines = Form7->memoLines();
    ASSERT_EQ(lines.size(), 25);
    EXPECT_EQ(lines.first(), "Name....................");
    EXPECT_EQ(lines.last(), "7. Grundkurs............");
    for (const QString& line : lines)
        EXPECT_EQ(line.size(), 24) << line.toStdString();
    EXPECT_EQ(ui->Button2->text(), "Drucken");
    EXPECT_EQ(ui->Button3->text(), "Ende");
    EXPECT_FALSE(ui->Button3->isHidden());
    for (QWidget* control : { static_cast<QWidget*>(ui->Label1), static_cast<QWidget*>(ui->Memo1),
             static_cast<QWidget*>(ui->Button2), static_cast<QWidget*>(ui->Button3) })
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
}

struct ActivationCase {
    const char* name;
    int printSetting;
    bool druckenShown;
};

class SummaryActivation : public SummaryPage, public ::testing::WithParamInterface<ActivationCase> { };

TEST_P(SummaryActivation, OffersDruckenUnlessPrintingIsOff)
{
    const ActivationCase& c = GetParam();
    setSettings(2, c.printSetting);
    Form7->ui()->Button2->hide(); // activation shows it, whatever its state before
    showSummary();
    Ui::TForm7* ui = Form7->ui();
    EXPECT_EQ(!ui->Button2->isHidden(), c.druckenShown);
    EXPECT_FALSE(ui->Button3->isHidden());
    // The keyboard starts on what the pupil does next.
    EXPECT_EQ(QApplication::focusWidget(), c.druckenShown ? ui->Button2 : ui->Button3);
}

INSTANTIATE_TEST_SUITE_P(PrintSettings, SummaryActivation,
    ::testing::Values(ActivationCase { "Nein", 0, false }, ActivationCase { "OneSheet", 1, true },
        ActivationCase { "ThreeSheets", 2, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SummaryPage, ScalesOnceAndAMessageBoxDuringDruckenDoesNotActivateItAgain)
{
    fw::destroyPages();
    overrides.screenSize({ 1280, 1024 });
    fw::createPages();
    fw::Pupil = fw::testing::samplePupil();
    enterPersonalData(fw::testing::samplePersonalData());
    createDataFile();
    // The real message box this time, closed as a pupil would close it; closing it gives the page the
    // focus back, and the page is made the active window once more on top of that.
    overrides.messages({});
    QStringList boxes;
    std::function<void()> closeBox = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->accept();
            QTimer::singleShot(0, [] { QApplication::setActiveWindow(Form7); });
        } else {
            QTimer::singleShot(10, closeBox);
        }
    };
    showSummary();
    Ui::TForm7* ui = Form7->ui();
    const QRect ende = ui->Button3->geometry();
    EXPECT_EQ(ende, QRect(1000, 800, 200, 51)); // 1280 / 1024 on both axes
    EXPECT_EQ(ui->Button3->font().pixelSize(), 20);

    ActivationCounter activations;
    Form7->installEventFilter(&activations);
    QTimer::singleShot(0, closeBox);
    ui->Button2->click();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();

    EXPECT_EQ(boxes, QStringList { "Daten im 1. Versuch erfolgreich gespeichert!" });
    EXPECT_GE(activations.count, 1); // the page was active again, yet its activation handler did not run
    Form7->removeEventFilter(&activations);
    EXPECT_TRUE(ui->Button2->isHidden());
    EXPECT_EQ(ui->Button3->geometry(), ende);
    EXPECT_EQ(ui->Button3->font().pixelSize(), 20);
    EXPECT_EQ(printer.jobs().size(), 3u);
}

TEST_F(SummaryPage, EndeEndsTheProgramAtOnce)
{
    createDataFile();
    showSummary();
    Form7->ui()->Button3->click();
    EXPECT_EQ(log, QStringList { "halt" });
    EXPECT_EQ(dataFileContent(), QByteArray());
}

struct DruckenCase {
    const char* name;
    int saveSetting;
    int printSetting;
    QStringList log;
    int linesInH;
};

class SummaryDrucken : public SummaryPage, public ::testing::WithParamInterface<DruckenCase> { };

// The record is in the file before the first job begins; each job is begun and ended before the next.
TEST_P(SummaryDrucken, SavesFirstThenPrintsSheetBySheet)
{
    const DruckenCase& c = GetParam();
    createDataFile("earlier pupil\r\n");
    ASSERT_TRUE(QDir(drive.path()).mkdir(QStringLiteral("C")));
    QFile(drive.filePath(QStringLiteral("C/daten.agn"))).open(QIODevice::WriteOnly);
    setSettings(c.saveSetting, c.printSetting);
    showSummary();
    Form7->ui()->Button2->click();

    EXPECT_EQ(log, c.log);
    EXPECT_EQ(printer.linesInFile(), 1 + c.linesInH);
    EXPECT_EQ(QFileInfo(drive.filePath(QStringLiteral("C/daten.agn"))).size() > 0, c.saveSetting == 1);
    EXPECT_TRUE(Form7->ui()->Button2->isHidden());
    EXPECT_FALSE(Form7->ui()->Button3->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), Form7->ui()->Button3);
}

const QString Saved = QStringLiteral("message Daten im 1. Versuch erfolgreich gespeichert!");

INSTANTIATE_TEST_SUITE_P(Settings, SummaryDrucken,
    ::testing::Values(DruckenCase { "ThreeSheetsToH", 2, 2,
                          { Saved, "job Fächerwahl Blatt 1 von 3, H has 2 lines", "end Fächerwahl Blatt 1 von 3",
                              "job Fächerwahl Blatt 2 von 3, H has 2 lines", "end Fächerwahl Blatt 2 von 3",
                              "job Fächerwahl Blatt 3 von 3, H has 2 lines", "end Fächerwahl Blatt 3 von 3" },
                          1 },
        DruckenCase { "SaveNeinStillPrints", 0, 2,
            { "job Fächerwahl Blatt 1 von 3, H has 1 lines", "end Fächerwahl Blatt 1 von 3",
                "job Fächerwahl Blatt 2 von 3, H has 1 lines", "end Fächerwahl Blatt 2 von 3",
                "job Fächerwahl Blatt 3 von 3, H has 1 lines", "end Fächerwahl Blatt 3 von 3" },
            0 },
        DruckenCase { "OneSheetToC", 1, 1,
            { Saved, "job Fächerwahl Blatt 1 von 1, H has 1 lines", "end Fächerwahl Blatt 1 von 1" }, 0 },
        // Not reachable by a pupil ("Drucken" is hidden then), but the handler must not print either.
        DruckenCase { "PrintNeinSavesOnly", 2, 0, { Saved }, 1 },
        DruckenCase { "NoPrintSettingSavesOnly", 2, -1, { Saved }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SummaryPage, MissingFileEndsTheProgramAfterFiveMessagesAndPrintsNothing)
{
    showSummary();
    Form7->ui()->Button2->click();
    EXPECT_EQ(log,
        QStringList({ "message Datenspeicherung im 1. Versuch gescheitert!", "message 2. Versuch!", "pause 100",
            "message Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!", "pause 100",
            "message Datenspeicherung im letzten Versuch gescheitert!", "message Bitte von vorne beginnen!", "halt" }));
    EXPECT_TRUE(printer.jobs().empty());
    EXPECT_FALSE(QFile::exists(dataFile())); // never created
}

TEST_F(SummaryPage, PrinterErrorStopsAtTheFailingSheetAndKeepsTheRecord)
{
    createDataFile();
    printer.failAtJob = 2;
    showSummary();
    Form7->ui()->Button2->click();
    EXPECT_EQ(log,
        QStringList({ Saved, "job Fächerwahl Blatt 1 von 3, H has 1 lines", "end Fächerwahl Blatt 1 von 3",
            "job Fächerwahl Blatt 2 von 3, H has 1 lines",
            "error Der Druckauftrag „Fächerwahl Blatt 2 von 3“ konnte nicht begonnen werden. Blatt 2 und 3 wurden "
            "nicht gedruckt." }));
    EXPECT_EQ(jobTitles(), QStringList { "Fächerwahl Blatt 1 von 3" });
    EXPECT_TRUE(Form7->ui()->Button2->isHidden());
    EXPECT_FALSE(Form7->ui()->Button3->isHidden());
}

// File-size limits are POSIX's; the Windows build has no such limit to make a write fail.
#ifndef _WIN32
TEST_F(SummaryPage, WriteErrorReachesTheErrorReportAndNothingIsPrinted)
{
    const QByteArray earlier = "earlier pupil\r\n";
    createDataFile(earlier);
    showSummary();
    // A file-size limit at the file's length: the file opens, the write fails (EFBIG, the signal ignored
    // as the programs ignore it).
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const rlimit limit { rlim_t(earlier.size()), old.rlim_max };
    setrlimit(RLIMIT_FSIZE, &limit);
    Form7->ui()->Button2->click();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(log.size(), 1) << log.join(u'\n').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("error Die Daten konnten nicht in die Datei H:\\daten.agn geschrieben "
                                                 "werden: ")))
        << log[0].toStdString();
    EXPECT_TRUE(log[0].endsWith(QStringLiteral(" Die Datei ist unverändert."))) << log[0].toStdString();
    EXPECT_EQ(dataFileContent(), earlier);
    EXPECT_TRUE(printer.jobs().empty());
    EXPECT_TRUE(log.filter(QStringLiteral("erfolgreich")).isEmpty());
    EXPECT_TRUE(Form7->ui()->Button2->isHidden());
    EXPECT_FALSE(Form7->ui()->Button3->isHidden());
}
#endif

// The page works on the logical lines of its text box: a value the box wraps on screen is still one
// line, and a second run finds the extra lines of the first one.
TEST_F(SummaryPage, BereiteMemoWorksOnTheLogicalLinesOfTheBox)
{
    fw::PersonalData personal = fw::testing::samplePersonalData();
    personal.rows[1] = QString(300, u'W');
    enterPersonalData(personal);
    Form7->BereiteMemo(); // arts subject in year 12 and an additional subject: lines 26 and 27
    showSummary();
    QPlainTextEdit* memo = Form7->ui()->Memo1;
    ASSERT_GT(memo->document()->firstBlock().layout()->lineCount(), 1); // wrapped on screen
    QStringList lines = Form7->memoLines();
    ASSERT_EQ(lines.size(), 27);
    EXPECT_TRUE(lines[1].startsWith("Vorname")) << lines[1].toStdString();
    EXPECT_EQ(lines[25], "in Jahrgangsstufe 12....Bildende Kunst");
    EXPECT_EQ(lines[26], "freiwill. Grundfach.....Informatik");

    fw::Pupil.BasicSubjects[8] = 0;
    fw::Pupil.BasicSubjects[9] = 0;
    Form7->BereiteMemo();
    lines = Form7->memoLines();
    ASSERT_EQ(lines.size(), 28);
    EXPECT_EQ(lines.mid(25), QStringList({ "", "", "in Jahrgangsstufe 12...." }));
}

} // namespace
