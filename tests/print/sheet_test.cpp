// The sheets' layout as draw operations: the whole three-sheet run against a reference written from the
// layout table, and the variable lines case by case.
#include "output/PrintJob.h"
#include "platform/Printer.h"
#include "pupil_fixture.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

using namespace fw;
using fw::testing::addSubject;
using fw::testing::fixedClock;
using fw::testing::samplePersonalData;
using fw::testing::samplePupil;

namespace {

// The text goes between bars so that leading or trailing blanks and an empty text show up in a
// diff. It is filled in last, so a percent sign followed by a digit inside it is not taken for a
// placeholder. A bold italic text of height 80 at 200, -2650 gives "200 -2650 80 bold italic
// |...|".
QString describe(const DrawOp& op)
{
    return QStringLiteral("%1 %2 %3 %4|%5|")
        .arg(op.x)
        .arg(op.y)
        .arg(op.height)
        .arg(op.boldItalic ? QStringLiteral("bold italic ") : QString())
        .arg(op.text);
}

// Builds the operations of sheet s of count (s counts from 1) without any printer. The fixed clock
// keeps the date and time line the same in every run.
std::vector<DrawOp> sheet(int s, int count, const PupilRecord& r, const PersonalData& p = samplePersonalData())
{
    return sheetOps(s, count, r, p, fixedClock());
}

// The operations between the seventh basic subject and the weekly-hours line.
std::vector<DrawOp> linesAfterBasicSubjects(const PupilRecord& r)
{
    const auto ops = sheet(1, 1, r);
    // The rows are found by their y alone: -1600 is the seventh basic subject, -2020 the weekly
    // hours. Both ends are left out of the result, so a record without extra lines gives an empty
    // vector.
    auto seventh = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.y == -1600; });
    auto hours = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) { return op.y == -2020; });
    EXPECT_NE(seventh, ops.end());
    EXPECT_NE(hours, ops.end());
    return { seventh + 1, hours };
}

// Gives the first operation at exactly this position, or null. The pointer points into ops, so the
// caller has to keep that vector in a variable for as long as it uses the result.
const DrawOp* opAt(const std::vector<DrawOp>& ops, int x, int y)
{
    auto it = std::find_if(ops.begin(), ops.end(), [&](const DrawOp& op) { return op.x == x && op.y == y; });
    return it == ops.end() ? nullptr : &*it;
}

// A position where nothing was drawn yields a marker text instead of an empty one. That keeps it
// apart from an operation that draws an empty string, which EmptyValuesLeaveTheirCaptions relies
// on.
QString textAt(const std::vector<DrawOp>& ops, int x, int y)
{
    const DrawOp* op = opAt(ops, x, y);
    return op ? op->text : QStringLiteral("<nothing at %1 %2>").arg(x).arg(y);
}

} // namespace

TEST(SheetLayout, ThreeSheetRunMatchesReference)
{
    platform::RecordingPrintBackend recorder;
    printSheets(recorder, 3, samplePupil(), samplePersonalData(), fixedClock());

    QStringList lines;
    for (const auto& job : recorder.jobs()) {
        lines << QStringLiteral("job ") + job.title;
        for (const DrawOp& op : job.ops)
            lines << describe(op);
        // A job left open appears in the text as well, so the reference also covers that each job
        // is closed.
        lines << (job.ended ? QStringLiteral("end") : QStringLiteral("not ended"));
    }
    const QString actual = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    // The result is written before the comparison, so that after a mismatch both files named in
    // the failure message are there to be compared.
    QFile out(QDir(QStringLiteral(PRINT_TEST_OUTPUT_DIR)).filePath(QStringLiteral("sheets.out")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(actual.toUtf8());
    QFile ref(QStringLiteral(PRINT_TEST_DATA_DIR "/sheets.ref"));
    ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
    EXPECT_EQ(actual, QString::fromUtf8(ref.readAll()))
        << "diff " << out.fileName().toStdString() << ' ' << ref.fileName().toStdString();
}

TEST(SheetLayout, OneSheetIsTheCommonContentOfEveryThreeSheetPage)
{
    const auto one = sheet(1, 1, samplePupil());
    // 46 is the count with all conditional lines: the 43 of an empty record plus the arts line for
    // year 12 and the two lines of the additional subject.
    ASSERT_EQ(one.size(), 46u);
    EXPECT_EQ(one.back().text, QStringLiteral("Kelm, den 17.06.2027 um 10:15:30"));
    for (int s = 1; s <= 3; ++s) {
        const auto three = sheet(s, 3, samplePupil());
        ASSERT_GT(three.size(), one.size());
        // This form of std::equal reads as many elements from three as one has, so the size check
        // above must come first. It also fixes the order: what a three-sheet page adds comes after
        // the common content.
        EXPECT_TRUE(std::equal(one.begin(), one.end(), three.begin())) << "sheet " << s;
    }
}

struct LastLinesCase {
    const char* name;
    std::uint8_t seventhKind; // Kind of BasicSubjects[7]
    std::uint8_t eighthKind; // Kind of BasicSubjects[8]; 255 leaves position 8 empty
    bool ninth; // an additional subject in position 9
    // Listed in drawing order, since the vectors are compared element by element.
    std::vector<std::pair<int, QString>> expected; // y and text of the lines after the seventh subject
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LastLinesCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const LastLinesCase& c, std::ostream* os)
{
    *os << c.name;
}

class LastSubjectLines : public ::testing::TestWithParam<LastLinesCase> { };

TEST_P(LastSubjectLines, FollowTheArtsRule)
{
    const auto& c = GetParam();
    PupilRecord r;
    for (int k = 1; k <= 6; ++k)
        r.BasicSubjects[std::size_t(k)] = std::uint8_t(addSubject(r, QStringLiteral("Fach %1").arg(k)));
    r.BasicSubjects[7] = std::uint8_t(addSubject(r, QStringLiteral("Siebtes"), c.seventhKind));
    if (c.eighthKind != 255)
        r.BasicSubjects[8] = std::uint8_t(addSubject(r, QStringLiteral("Achtes"), c.eighthKind));
    // Table index and position can differ: with position 8 empty, "Neuntes" takes the table entry
    // right after "Siebtes" but still goes to position 9.
    if (c.ninth)
        r.BasicSubjects[9] = std::uint8_t(addSubject(r, QStringLiteral("Neuntes")));

    std::vector<std::pair<int, QString>> actual;
    for (const DrawOp& op : linesAfterBasicSubjects(r)) {
        EXPECT_EQ(op.height, 60);
        // The caption of the additional subject starts at 200, while the subject names and the "in
        // 12:" line are indented to 300.
        EXPECT_EQ(op.x, op.text.startsWith(QStringLiteral("freiwillig")) ? 200 : 300) << op.text.toStdString();
        actual.emplace_back(op.y, op.text);
    }
    EXPECT_EQ(actual, c.expected);
}

// Kind 6 plays the arts subject and 0 any other. With arts in position 8, its line comes at -1675
// and the additional subject follows from position 9 at -1785 and -1865. With arts in position 7,
// position 8 is itself the additional subject, at -1710 and -1790. The name is 80 below its
// caption both times.
INSTANTIATE_TEST_SUITE_P(Sheet, LastSubjectLines,
    ::testing::Values(
        LastLinesCase { "ArtsIn12NoAdditional", 0, 6, false, { { -1675, QStringLiteral("in 12: Achtes") } } },
        LastLinesCase { "ArtsSeventhAdditionalInEighth", 6, 0, false,
            { { -1710, QStringLiteral("freiwilliges Grundfach:") }, { -1790, QStringLiteral("Achtes") } } },
        LastLinesCase { "ArtsIn12AdditionalInNinth", 0, 6, true,
            { { -1675, QStringLiteral("in 12: Achtes") }, { -1785, QStringLiteral("freiwilliges Grundfach:") },
                { -1865, QStringLiteral("Neuntes") } } },
        LastLinesCase { "ArtsSeventhNoAdditional", 6, 255, false, {} },
        // Position 9 counts only behind an arts subject in position 8.
        LastLinesCase { "NinthIgnoredWithoutArtsInEighth", 6, 255, true, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetLayout, WeeklyHoursLineHasTwoForms)
{
    struct Case {
        int hours, hours12;
        const char* line;
    };
    // Equal hours are merged into one figure for years 11 to 13; different ones, such as 32 and
    // 35, name year 12 separately.
    for (const Case& c : { Case { 32, 35, "Wochenstundenzahl in 11 und 13: 32 , in Jahrgangsstufe 12: 35" },
             Case { 32, 32, "Wochenstundenzahl in 11 bis 13: 32" } }) {
        PupilRecord r;
        r.WeeklyHours = c.hours;
        r.WeeklyHours12 = c.hours12;
        const auto ops = sheet(1, 1, r);
        const DrawOp* op = opAt(ops, 200, -2020);
        ASSERT_NE(op, nullptr);
        EXPECT_EQ(op->text, QString::fromUtf8(c.line));
        EXPECT_EQ(op->height, 40);
    }
}

TEST(SheetLayout, CodesAndNumbersPrintAsText)
{
    PupilRecord r = samplePupil();
    // Zero is printed as a number here and not treated as missing, whereas the codes set below
    // come out as words.
    r.CombinationNumber = 0;
    r.CurrentClass = 5;
    r.SchoolInClass10 = 5;
    r.RepeatedYear = 3;
    r.LanguageSequence = 6;
    const auto ops = sheet(1, 1, r);
    EXPECT_EQ(textAt(ops, 700, -744), QStringLiteral("(Leistungsfachkombinationsnummer 0)"));
    EXPECT_EQ(textAt(ops, 200, -370), QStringLiteral("Stammschule: Reg.schule Klasse ??"));
    EXPECT_EQ(textAt(ops, 200, -420), QStringLiteral("Wiederholung: Klasse 11"));
    EXPECT_EQ(textAt(ops, 200, -470), QStringLiteral("Sprachenfolge: nur Englisch"));
}

TEST(SheetLayout, EmptyValuesLeaveTheirCaptions)
{
    const auto ops = sheet(1, 1, PupilRecord {}, PersonalData {});
    EXPECT_EQ(ops.size(), 43u); // rows 1 to 46 without the three lines for positions 8 and 9
    // The separators are printed even when the values around them are empty: the comma between the
    // names here, and the two blanks after "Stammschule:" below.
    EXPECT_EQ(textAt(ops, 200, -120), QStringLiteral(", "));
    EXPECT_EQ(textAt(ops, 1000, -120), QStringLiteral("geboren am: "));
    EXPECT_EQ(textAt(ops, 1500, -120), QString());
    EXPECT_EQ(textAt(ops, 200, -370), QStringLiteral("Stammschule:  "));
}

// The consent sentence of the signature sheet goes by SexText, the pupil's closing sentence by the
// "Geschlecht" group itself; a record where the two disagree shows that each keeps its own source.
struct SexCase {
    const char* name;
    const char* sexText;
    // 1 is the boy; 0 and -1, nothing selected, both lead to the feminine closing sentence.
    // SexText behaves alike: an empty text gives the daughter's wording.
    int sexIndex;
    const char* consent;
    const char* closing;
};

void PrintTo(const SexCase& c, std::ostream* os)
{
    *os << c.name;
}

class SheetsForSex : public ::testing::TestWithParam<SexCase> { };

TEST_P(SheetsForSex, ConsentAndClosingSentence)
{
    const auto& c = GetParam();
    PupilRecord r = samplePupil();
    r.SexText = QString::fromUtf8(c.sexText);
    PersonalData p = samplePersonalData();
    p.sexIndex = c.sexIndex;

    const auto first = sheet(1, 3, r, p);
    const DrawOp* consent = opAt(first, 1000, -2600);
    ASSERT_NE(consent, nullptr);
    EXPECT_EQ(consent->text, QString::fromUtf8(c.consent));
    EXPECT_FALSE(consent->boldItalic);

    const auto second = sheet(2, 3, r, p);
    // Comparing with back() also requires the closing sentence to be the last thing drawn on the
    // second sheet. The check after it makes sure that the consent sentence is absent there.
    EXPECT_EQ(second.back(), (DrawOp { 200, -2650, 80, true, QString::fromUtf8(c.closing) }));
    EXPECT_EQ(opAt(second, 1000, -2600), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sheet, SheetsForSex,
    ::testing::Values(SexCase { "Boy", "männlich", 1, "Ich bin mit der Fächerwahl meines Sohnes einverstanden.",
                          "Dieses Blatt behält der Schüler." },
        SexCase { "Girl", "weiblich", 0, "Ich bin mit der Fächerwahl meiner Tochter einverstanden.",
            "Dieses Blatt behält die Schülerin." },
        SexCase { "TextUnsetGroupBoy", "", 1, "Ich bin mit der Fächerwahl meiner Tochter einverstanden.",
            "Dieses Blatt behält der Schüler." },
        SexCase { "TextBoyGroupUnset", "männlich", -1, "Ich bin mit der Fächerwahl meines Sohnes einverstanden.",
            "Dieses Blatt behält die Schülerin." }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SheetLayout, SheetCountFromPrintSetting)
{
    // The setting is an item index, not a number of sheets: 2 means three sheets. No selection
    // (-1) and an index past the last item print nothing.
    const std::pair<int, int> cases[] = { { -1, 0 }, { 0, 0 }, { 1, 1 }, { 2, 3 }, { 3, 0 } };
    for (auto [setting, count] : cases)
        EXPECT_EQ(sheetCount(setting), count) << "setting " << setting;
}

TEST(SheetLayout, ClockIsReadDateThenTimeForEverySheet)
{
    QStringList reads;
    int tick = 0;
    // Both functions share this counter, so each text carries its place in the overall order.
    // Sheet 1 gets d1 and t2, sheet 2 d3 and t4, and sheet 3 d5 and t6.
    const SheetClock clock { [&] {
                                reads << QStringLiteral("date");
                                return QStringLiteral("d%1").arg(++tick);
                            },
        [&] {
            reads << QStringLiteral("time");
            return QStringLiteral("t%1").arg(++tick);
        } };
    platform::RecordingPrintBackend recorder;
    printSheets(recorder, 3, samplePupil(), samplePersonalData(), clock);
    EXPECT_EQ(reads.join(QLatin1Char(' ')), QStringLiteral("date time date time date time"));
    ASSERT_EQ(recorder.jobs().size(), 3u);
    EXPECT_EQ(textAt(recorder.jobs()[2].ops, 200, -2500), QStringLiteral("Kelm, den d5 um t6"));
}

namespace {
// Refuses the second job as a printer would.
class RefusingSecondJob : public platform::RecordingPrintBackend {
public:
    void beginJob(const QString& title) override
    {
        // Throws before the base class records anything, so the refused job does not appear in
        // jobs() and the count stays at 1.
        if (jobs().size() == 1)
            throw platform::PrintError(QStringLiteral("abgelehnt"));
        RecordingPrintBackend::beginJob(title);
    }
};
} // namespace

TEST(SheetLayout, RefusedJobEndsTheRun)
{
    RefusingSecondJob printer;
    try {
        printSheets(printer, 3, samplePupil(), samplePersonalData(), fixedClock());
        // Reached only if printSheets returns normally, so a swallowed error cannot pass the test.
        FAIL() << "the refusal was not raised";
    } catch (const platform::PrintError& error) {
        // Every sheet from the refused one on is named, so that the pupil knows what is missing.
        EXPECT_EQ(error.message(), QStringLiteral("abgelehnt Blatt 2 und 3 wurden nicht gedruckt."));
    }
    // The first sheet stays recorded as a complete, ended job; the error neither undoes it nor
    // lets a later sheet begin.
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(printer.jobs()[0].title, QStringLiteral("Fächerwahl Blatt 1 von 3"));
    EXPECT_TRUE(printer.jobs()[0].ended);
}
