// The painter backend through a real PDF, read back with poppler: positions, cell heights, fonts and
// texts as they land on paper, and the errors of the printer backends.
#include "output/PrintJob.h"
#include "platform/Clock.h"
#include "platform/Overrides.h"
#include "platform/PrintSystem.h"
#include "platform/Printer.h"
#include "pupil_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace fw;
using fw::testing::fixedClock;
using fw::testing::samplePersonalData;
using fw::testing::samplePupil;

namespace {

// Unit tests must never reach a real printer: libcups reads its server once, before any printer query.
const bool g_noPrintServer = qputenv("CUPS_SERVER", PRINT_TEST_OUTPUT_DIR "/no-print-server.sock");

constexpr double MmPerPoint = 25.4 / 72.0;

struct Word {
    double xMin, yMin, xMax, yMax; // millimetres from the top-left corner of the page
    QString text;
};

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

std::vector<Word> wordsOf(const QString& pdf)
{
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    const QString xhtml = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    for (auto it = word.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        words.push_back({ m.captured(1).toDouble() * MmPerPoint, m.captured(2).toDouble() * MmPerPoint,
            m.captured(3).toDouble() * MmPerPoint, m.captured(4).toDouble() * MmPerPoint, m.captured(5) });
    }
    return words;
}

const Word* find(const std::vector<Word>& words, const QString& text)
{
    auto it = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == text; });
    return it == words.end() ? nullptr : &*it;
}

class PdfSheets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QDir().mkpath(folder());
        platform::PdfPrintBackend pdf(folder());
        printSheets(pdf, 3, samplePupil(), samplePersonalData(), fixedClock());
    }
    static void TearDownTestSuite() { QDir(folder()).removeRecursively(); }
    // One folder per test process: ctest runs each test of the suite as a process of its own, in parallel,
    // and a process writing the sheets must not truncate a file that another one is reading.
    static QString folder()
    {
        return QStringLiteral(PRINT_TEST_OUTPUT_DIR "/pdf-%1").arg(QCoreApplication::applicationPid());
    }
    static QString file(int sheet) { return platform::PdfPrintBackend(folder()).fileFor(sheetJobTitle(sheet, 3)); }
    // The printable area starts inside the page's margins.
    static QPointF printableOrigin()
    {
        const QMarginsF margins = platform::PdfPrintBackend::defaultLayout().margins(QPageLayout::Millimeter);
        return { margins.left(), margins.top() };
    }
};

TEST_F(PdfSheets, TextsStandWhereTheLayoutPutsThem)
{
    const auto words = wordsOf(file(1));
    const QPointF origin = printableOrigin();
    struct Expected {
        const char* word;
        double x, y, cell; // millimetres inside the printable area
    };
    const Expected expected[] = {
        { "Müller-Lüdenscheidt,", 20, 12, 5 }, // row 1, 50 units
        { "Fächerwahl", 20, 60, 8 }, // the title, 80 units
        { "Leistungsfächer:", 20, 74, 6 },
        { "(Leistungsfachkombinationsnummer", 70, 74.4, 4 },
        { "Staatsangehörigkeit:", 100, 22, 5 },
        { "Kelm,", 20, 250, 5 },
    };
    for (const Expected& e : expected) {
        const Word* w = find(words, QString::fromUtf8(e.word));
        ASSERT_NE(w, nullptr) << e.word;
        const double dx = w->xMin - origin.x() - e.x;
        const double dy = w->yMin - origin.y() - e.y;
        const double dCell = (w->yMax - w->yMin) - e.cell;
        EXPECT_NEAR(dx, 0, 0.5) << e.word;
        EXPECT_NEAR(dy, 0, 0.5) << e.word;
        EXPECT_NEAR(dCell, 0, 0.3) << e.word;
        std::printf("%-34s dx %+.3f mm  dy %+.3f mm  cell %+.3f mm\n", e.word, dx, dy, dCell);
    }
}

TEST_F(PdfSheets, EachSheetIsOnePageWithItsOwnText)
{
    const char* lastLines[] = { "Ich bin mit der Fächerwahl meines Sohnes einverstanden.",
        "Dieses Blatt behält der Schüler.", "Dieses Blatt bitte jetzt beim MSS-Leiter abgeben!" };
    for (int s = 1; s <= 3; ++s) {
        const QString info = run(QStringLiteral("pdfinfo"), { file(s) });
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << "sheet " << s;
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:.*\\(A4\\)")))) << info.toStdString();
        const QString text = run(QStringLiteral("pdftotext"), { file(s), QStringLiteral("-") });
        EXPECT_TRUE(text.contains(QStringLiteral("Hauptstraße 12"))) << "sheet " << s;
        EXPECT_TRUE(text.contains(QStringLiteral("Verpflichtende mündliche Abiturprüfungsfächer"))) << "sheet " << s;
        for (int other = 0; other < 3; ++other)
            EXPECT_EQ(text.contains(QString::fromUtf8(lastLines[other])), other == s - 1) << "sheet " << s;
    }
}

TEST_F(PdfSheets, ArialResolvesToLiberationSansWithBoldItalicForTheClosingSentence)
{
    const QString fonts = run(QStringLiteral("pdffonts"), { file(2) });
    const QRegularExpression regular(QStringLiteral(R"(^LiberationSans\s)"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(fonts.contains(regular)) << fonts.toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans-BoldItalic"))) << fonts.toStdString();
    // The signature sheet has no bold italic text at all.
    const QString signatureFonts = run(QStringLiteral("pdffonts"), { file(1) });
    EXPECT_TRUE(signatureFonts.contains(regular)) << signatureFonts.toStdString();
    EXPECT_FALSE(signatureFonts.contains(QStringLiteral("BoldItalic"))) << signatureFonts.toStdString();
}

// Values far longer than any field can show (pasted, or typed by a key held down): every word of the
// sheet still ends inside the printable area, and the surname is shown cut.
TEST(PdfSheetFit, HugeValuesStayInsideThePage)
{
    for (const qsizetype length : { qsizetype(100000), qsizetype(1000000) }) {
        const QString folder = QStringLiteral(PRINT_TEST_OUTPUT_DIR "/huge-%1-%2")
                                   .arg(QCoreApplication::applicationPid())
                                   .arg(length);
        QDir().mkpath(folder);
        PersonalData personal = samplePersonalData();
        for (const int row : { 1, 2, 4, 7, 10 })
            personal.rows[row] = QString(length, QLatin1Char(row == 2 ? 'W' : 'i'));
        platform::PdfPrintBackend pdf(folder);
        printSheets(pdf, 1, samplePupil(), personal, fixedClock());
        const QString file = pdf.fileFor(sheetJobTitle(1, 1));
        const QMarginsF margins = platform::PdfPrintBackend::defaultLayout().margins(QPageLayout::Millimeter);
        const double printableRight = 210.0 - margins.right();
        const auto words = wordsOf(file);
        ASSERT_FALSE(words.empty()) << length;
        for (const Word& w : words)
            EXPECT_LE(w.xMax, printableRight + 0.1) << length << ": " << w.text.left(40).toStdString() << "…";
        const auto surname = std::find_if(words.begin(), words.end(),
            [](const Word& w) { return w.text.startsWith(QStringLiteral("iii")); });
        ASSERT_NE(surname, words.end()) << length;
        EXPECT_TRUE(surname->text.endsWith(QChar(0x2026))) << length;
        QDir(folder).removeRecursively();
    }
}

TEST(PlatformSheetClock, PrintsTheRegionalDateAndTime)
{
    platform::Overrides overrides;
    overrides.clock(QDateTime(QDate(2027, 6, 17), QTime(9, 5, 7)));
    platform::RecordingPrintBackend recorder;
    printSheets(recorder, 1, samplePupil(), samplePersonalData(), platformSheetClock());
    ASSERT_EQ(recorder.jobs().size(), 1u);
    EXPECT_EQ(recorder.jobs()[0].ops.back().text, QStringLiteral("Kelm, den 17.06.2027 um 09:05:07"));
}

TEST(PrintErrors, PdfJobThatCannotBeginRaisesGermanMessage)
{
    platform::PdfPrintBackend pdf(QStringLiteral(PRINT_TEST_OUTPUT_DIR "/no/such/folder"));
    try {
        pdf.beginJob(QStringLiteral("Fächerwahl Blatt 1 von 1"));
        FAIL() << "the job began";
    } catch (const platform::PrintError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Der Druckauftrag „Fächerwahl Blatt 1 von 1“ konnte nicht begonnen werden."));
    }
}

// What the pupil reads when the print server refuses a sheet: German throughout, the server's own words
// (here under LANG=C, in English) only in parentheses after a German lead.
TEST(PrintErrors, RefusalsReadAsGermanSentences)
{
    const QString title = QStringLiteral("Fächerwahl Blatt 2 von 3");
    const QString lead = QStringLiteral("Der Drucker hat den Druckauftrag „Fächerwahl Blatt 2 von 3“ abgelehnt");
    struct Case {
        int status;
        const char* serverWords;
        QString message;
    };
    const Case cases[] = {
        { 0x0506, "Destination \"PDF\" is not accepting jobs.", lead + ": Der Drucker nimmt zurzeit keine Aufträge an." },
        { 0x0507, "", lead + ": Der Drucker ist belegt." },
        { 0x0403, "Forbidden", lead + ": Das Drucken ist hier nicht erlaubt." },
        { 0x0404, "Too many active jobs.", lead + " (Grund des Druckservers: Too many active jobs)." },
        { 0x0404, "  Quota limit reached.\n", lead + " (Grund des Druckservers: Quota limit reached)." },
        { 0x0400, "", lead + " (Grund des Druckservers: Status 0x0400)." },
    };
    for (const Case& c : cases) {
        const platform::PrintRefusal refusal = platform::cupsRefusal(c.status, QString::fromUtf8(c.serverWords));
        EXPECT_TRUE(refusal.refused()) << c.status;
        EXPECT_EQ(platform::refusedJobMessage(title, refusal), c.message) << c.status;
    }
}

// Without an answer from the print server there is no default printer either; the message must send
// whoever helps to the print server, not to the printer settings.
TEST(PrintErrors, UnreachablePrintServerIsSaidSo)
{
    ASSERT_TRUE(g_noPrintServer);
    platform::SystemPrintBackend system;
    try {
        printSheets(system, 3, samplePupil(), samplePersonalData(), fixedClock());
        FAIL() << "printed without a printer";
    } catch (const platform::PrintError& error) {
        EXPECT_EQ(error.message(),
            QStringLiteral("Der Druckserver ist nicht erreichbar. Blatt 1, 2 und 3 wurden nicht gedruckt."));
    }
}

} // namespace
