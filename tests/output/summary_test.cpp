/*
 * Checks the lines that BereiteMemo builds from a list of labels, a pupil's record and the pupil's
 * personal rows. Each of its tests sets up a Pupil, runs BereiteMemo and compares lines by
 * position: the first 25 belong to the labels, and what follows depends on the later basic
 * subjects. A label is 24 characters wide, so a value starts at index 24 of its line. The last
 * test feeds one result in as the next template, to pin down what happens to lines of a former
 * run.
 */
#include "output/summary.h"
#include "pupil_fixture.h"

#include <gtest/gtest.h>

using namespace fw;
using fw::test::Pupil;

namespace {

// Reads the literals as UTF-8, so that expected texts with umlauts compare equal to the QStrings
// that BereiteMemo returns.
QStringList lines(const std::vector<const char*>& texts)
{
    QStringList result;
    for (const char* text : texts)
        result << QString::fromUtf8(text);
    return result;
}

Pupil completePupil()
{
    // The 2 is the language sequence and shows up as "F, E, L ". Likewise school 3 gives "anderes
    // Gymnasium" and class 2 gives "10b" in the expected lines below.
    Pupil pupil(2);
    pupil.record.SchoolInClass10 = 3;
    pupil.record.CurrentClass = 2;
    pupil.record.ConfessionText = QStringLiteral("evangelisch");
    pupil.record.SexText = QStringLiteral("männlich");
    pupil.rows({ QStringLiteral("Müller"), QStringLiteral("Jörg"), QStringLiteral("03.02.2010"), QStringLiteral("Köln"),
        QStringLiteral("54290"), QStringLiteral("Trier"), QStringLiteral("Hauptstraße 5"), QStringLiteral("deutsch"),
        QStringLiteral("0651 12345"), QStringLiteral("Müller, Anna") });
    // Sport in position 7 is no arts subject, so Bildende Kunst in position 8 goes to the year-12
    // line and Informatik in position 9 to the voluntary one. That makes 25 lines plus 2, the 27
    // that the repeated-run test relies on.
    pupil.advanced({ "Mathematik", "Englisch", "Deutsch" })
        .basic({ "Geschichte", "Französisch", "Latein", "Biologie", "Physik", "Ev. Religionslehre", "Sport",
            "Bildende Kunst", "Informatik" });
    return pupil;
}

TEST(SummaryTemplate, HasTwentyFiveLabelsOfTwentyFourCharacters)
{
    const QStringList labels = summaryTemplate();
    ASSERT_EQ(labels.size(), 25);
    // The equal width matters beyond the looks: the tests below cut values out with mid(24), so a
    // label of another length would shift every such comparison.
    for (const QString& label : labels)
        EXPECT_EQ(label.size(), 24) << label.toStdString();
    EXPECT_EQ(labels[6], QStringLiteral("Straße und Hausnr......."));
    EXPECT_EQ(labels[24], QStringLiteral("7. Grundkurs............"));
}

TEST(BereiteMemo, FillsEveryLineFromTheRecordAndTheGrid)
{
    const Pupil pupil = completePupil();
    const QStringList expected = lines({
        "Name....................Müller",
        "Vorname.................Jörg",
        "Geburtsdatum............03.02.2010",
        "Geburtsort..............Köln",
        "Postleitzahl............54290",
        "Wohnort.................Trier",
        "Straße und Hausnr.......Hauptstraße 5",
        "Staatsangehörigkeit.....deutsch",
        "Telefon.................0651 12345",
        "Religion................evangelisch",
        "Geschlecht..............männlich",
        "Erziehungsberechtigter..Müller, Anna",
        "Schule..................anderes Gymnasium",
        "Klasse..................10b",
        "Fremdsprachenfolge......F, E, L ",
        "1. Leistungskurs........Mathematik",
        "2. Leistungskurs........Englisch",
        "3. Leistungskurs........Deutsch",
        "1. Grundkurs............Geschichte",
        "2. Grundkurs............Französisch",
        "3. Grundkurs............Latein",
        "4. Grundkurs............Biologie",
        "5. Grundkurs............Physik",
        "6. Grundkurs............Ev. Religionslehre",
        "7. Grundkurs............Sport",
        "in Jahrgangsstufe 12....Bildende Kunst",
        "freiwill. Grundfach.....Informatik",
    });
    EXPECT_EQ(BereiteMemo(summaryTemplate(), pupil.record, pupil.personal), expected);
}

// The lines after line 25 for the shapes that positions 7 to 9 of BasicSubjects can take.
struct ExtraLinesCase {
    // Becomes the suffix of the test's name through the lambda at the end of the list, so it must
    // be unique and hold only characters that GoogleTest accepts in a name.
    const char* name;
    std::vector<const char*> basic; // positions 1..9
    std::vector<const char*> expectedFrom25;
};

class BereiteMemoExtraLines : public testing::TestWithParam<ExtraLinesCase> { };

TEST_P(BereiteMemoExtraLines, FollowTheArtsRule)
{
    Pupil pupil;
    pupil.advanced({ "Mathematik", "Englisch", "Biologie" }).basic(GetParam().basic);
    const QStringList result = BereiteMemo(summaryTemplate(), pupil.record, pupil.personal);
    EXPECT_EQ(result.mid(24), lines(GetParam().expectedFrom25));
}

// With Musik or Bildende Kunst in position 7 there is no year-12 line, and position 8 holds the
// voluntary subject. With anything else in position 7, position 8 fills the year-12 line and
// position 9 the voluntary one. The voluntary line appears only if its subject is chosen.
INSTANTIATE_TEST_SUITE_P(Shapes, BereiteMemoExtraLines,
    testing::Values(ExtraLinesCase { "MusikSeventhWithoutAdditional",
                        { "Deutsch", "Geschichte", "Französisch", "Chemie", "Physik", "Kath. Religionslehre", "Musik" },
                        { "7. Grundkurs............Musik" } },
        ExtraLinesCase { "ArtsInYear12WithAdditional",
            { "Deutsch", "Geschichte", "Französisch", "Chemie", "Physik", "Kath. Religionslehre", "Sport",
                "Bildende Kunst", "Spanisch" },
            { "7. Grundkurs............Sport", "in Jahrgangsstufe 12....Bildende Kunst",
                "freiwill. Grundfach.....Spanisch" } },
        ExtraLinesCase { "ArtsInYear12WithoutAdditional",
            { "Deutsch", "Geschichte", "Französisch", "Chemie", "Physik", "Kath. Religionslehre", "Sport", "Musik" },
            { "7. Grundkurs............Sport", "in Jahrgangsstufe 12....Musik" } },
        ExtraLinesCase { "ArtsSeventhWithAdditionalInPosition8",
            { "Deutsch", "Geschichte", "Französisch", "Chemie", "Physik", "Kath. Religionslehre", "Bildende Kunst",
                "Informatik" },
            { "7. Grundkurs............Bildende Kunst", "freiwill. Grundfach.....Informatik" } },
        // Position 7 still open: not an arts subject, so the year-12 line appears with nothing after it.
        ExtraLinesCase { "NothingChosen", {}, { "7. Grundkurs............", "in Jahrgangsstufe 12...." } }),
    [](const testing::TestParamInfo<ExtraLinesCase>& info) { return std::string(info.param.name); });

TEST(BereiteMemo, EmptyValuesLeaveTheBareLabel)
{
    Pupil pupil;
    pupil.record.ConfessionText.clear();
    pupil.rows({ QStringLiteral("Weber"), QStringLiteral("Lea") }); // rows 3 to 10 empty
    const QStringList result = BereiteMemo(summaryTemplate(), pupil.record, pupil.personal);
    const QStringList labels = summaryTemplate();
    EXPECT_EQ(result[0], labels[0] + QStringLiteral("Weber"));
    for (int line : { 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 17, 18, 19, 20, 21, 22, 23, 24 })
        EXPECT_EQ(result[line - 1], labels[line - 1]) << "line " << line;
}

TEST(BereiteMemo, SchoolCareerTexts)
{
    struct Case {
        int school, currentClass, sequence;
        const char *schoolText, *classText, *sequenceText;
    };
    for (const Case& c :
        { Case { 1, 1, 1, "TBG", "10a", "F, E " }, Case { 3, 4, 4, "anderes Gymnasium", "10d", "L, E, F " },
            Case { 4, 3, 5, "andere Realschule", "10c", "E, F " }, Case { 5, 5, 6, "Reg.schule", "??", "E " } }) {
        Pupil pupil(c.sequence);
        pupil.record.SchoolInClass10 = c.school;
        pupil.record.CurrentClass = c.currentClass;
        const QStringList result = BereiteMemo(summaryTemplate(), pupil.record, pupil.personal);
        EXPECT_EQ(result[12].mid(24), QString::fromUtf8(c.schoolText));
        EXPECT_EQ(result[13].mid(24), QString::fromUtf8(c.classText));
        EXPECT_EQ(result[14].mid(24), QString::fromUtf8(c.sequenceText));
    }
}

TEST(BereiteMemo, ValuesStayOnTheirOwnLine)
{
    Pupil pupil;
    const QString longName = QString(300, u'x');
    // Each line break character is replaced by a space of its own: "\n" gives one space and "\r\n"
    // gives two, as the street line shows. The 300 characters of the name must come through uncut.
    pupil.rows({ longName, QStringLiteral("Anna\nMaria"), {}, {}, {}, {}, QStringLiteral("Am Markt 1\r\n2. OG") });
    const QStringList result = BereiteMemo(summaryTemplate(), pupil.record, pupil.personal);
    EXPECT_EQ(result[0], QStringLiteral("Name....................") + longName);
    EXPECT_EQ(result[1], QStringLiteral("Vorname.................Anna Maria"));
    EXPECT_EQ(result[6], QStringLiteral("Straße und Hausnr.......Am Markt 1  2. OG"));
    EXPECT_TRUE(result[7].startsWith(QStringLiteral("Staatsangehörigkeit")));
    // The joined text, as the text box holds it, still has one line per label.
    EXPECT_EQ(result.join(u'\n').split(u'\n').size(), result.size());
}

TEST(BereiteMemo, SecondRunShowsOnlyItsOwnValuesAndKeepsFormerExtraLinesEmpty)
{
    Pupil first = completePupil(); // two extra lines
    const QStringList afterFirst = BereiteMemo(summaryTemplate(), first.record, first.personal);
    ASSERT_EQ(afterFirst.size(), 27);

    Pupil second;
    second.rows({ QStringLiteral("Schmidt") });
    second.advanced({ "Mathematik", "Englisch", "Biologie" })
        .basic({ "Deutsch", "Geschichte", "Französisch", "Chemie", "Physik", "Kath. Religionslehre", "Musik",
            "Spanisch" });
    // The former result serves as the template, so its lines already carry the first pupil's
    // values. Each of the first 25 must go back to its label before the new value is added;
    // "Vorname" without "Jörg" shows that.
    const QStringList afterSecond = BereiteMemo(afterFirst, second.record, second.personal);

    ASSERT_EQ(afterSecond.size(), 28);
    EXPECT_EQ(afterSecond[0], QStringLiteral("Name....................Schmidt"));
    EXPECT_EQ(afterSecond[1], QStringLiteral("Vorname................."));
    EXPECT_EQ(afterSecond[15], QStringLiteral("1. Leistungskurs........Mathematik"));
    EXPECT_EQ(afterSecond[24], QStringLiteral("7. Grundkurs............Musik"));
    // The two extra lines of the first pupil stay in the list as empty strings, and the new one is
    // appended after them: 27 + 1 = 28. Only the voluntary line is added, because Musik in
    // position 7 leaves out the year-12 line.
    EXPECT_EQ(afterSecond[25], QString());
    EXPECT_EQ(afterSecond[26], QString());
    EXPECT_EQ(afterSecond[27], QStringLiteral("freiwill. Grundfach.....Spanisch"));

    // A third run with the same state changes nothing but adds its line after the emptied ones.
    const QStringList afterThird = BereiteMemo(afterSecond, second.record, second.personal);
    EXPECT_EQ(afterThird.mid(0, 25), afterSecond.mid(0, 25));
    // One more line is appended per run, 28 + 1 = 29: the former voluntary line at index 27 is
    // emptied, and the same text returns at index 28.
    EXPECT_EQ(afterThird.size(), 29);
    EXPECT_EQ(afterThird[27], QString());
    EXPECT_EQ(afterThird[28], afterSecond[27]);
}

} // namespace
