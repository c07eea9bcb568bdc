// The basic-subject chain with its pass-overs, and the completion: additional subject, oral-exam lists and
// weekly hours.
#include "ChoiceSession.h"

namespace fw::test {
namespace {

    // A road is the list of picks in the order they are made: three advanced subjects, then
    // religion or ethics, then the picks of the chain. The other members describe the page and the
    // record right after the last of these picks.
    struct StepCase {
        const char* name;
        int sequence, confession;
        Names road;
        int group;
        QString caption;
        Names offer;
        int languages, sciences, basicCount;
    };
    class ChainStepTest : public ::testing::TestWithParam<StepCase> { };

    // Which step a road leads to, what it offers, and that the steps passed over on the way took nothing.
    TEST_P(ChainStepTest, OpensTheNextStepThatIsStillNeeded)
    {
        const StepCase& c = GetParam();
        ChoiceSession session(c.sequence, c.confession);
        // A refused pick would leave the session at an earlier step, and the checks below would
        // then report misleading differences, so the test stops here.
        ASSERT_TRUE(session.pickAll(c.road));
        EXPECT_EQ(session.openGroup(), c.group);
        EXPECT_EQ(session.group(c.group).caption, c.caption);
        EXPECT_EQ(session.offer(), c.offer);
        // The new step must wait for the pupil: nothing is preselected, and its confirm button
        // stays hidden until there is a choice to confirm.
        EXPECT_EQ(session.group(c.group).itemIndex, -1);
        EXPECT_FALSE(session.page.ButtonVisible[std::size_t(CourseChoice::ConfirmButton(c.group))]);
        // At most one group of the chain may be visible. This covers steps already answered as
        // well as steps passed over, so a group left open by the way the chain jumped shows up
        // here.
        for (int g = 4; g <= 10; ++g)
            EXPECT_TRUE(g == c.group || !session.group(g).visible) << "RadioGroup" << g;
        // The two counters decide which steps are still needed, and BasicCount grows with each
        // basic subject. They can differ in pace: in Class9LanguageDoesNotCount the pick of Latein
        // raises BasicCount from 4 to 5 while ForeignLanguageCount stays 0.
        EXPECT_EQ(session.record.ForeignLanguageCount, c.languages);
        EXPECT_EQ(session.record.NaturalScienceCount, c.sciences);
        EXPECT_EQ(session.record.BasicCount, c.basicCount);
        // The list on the page and the basic subjects kept by the session have to agree after each
        // road.
        EXPECT_EQ(session.page.ListBox2, session.basicSubjects());
    }

    // The cases work in pairs where a step depends on one more pick. With Englisch, Deutsch,
    // Mathematik and Kath. Religionslehre the counters are 1 language and 0 sciences, so group 5
    // asks for a science; adding Chemie makes them 1 and 1, and group 6 asks for a second
    // language, a second science or Informatik.
    INSTANTIATE_TEST_SUITE_P(Roads, ChainStepTest,
        ::testing::Values(
            // Two languages and a science among the advanced subjects: steps 2 to 4 are passed over.
            StepCase { "TwoLanguagesOneScience_StraightToArts", 1, 0,
                { "Englisch", "Französisch", "Biologie", "Kath. Religionslehre" }, 7, "Bild. Kunst oder Musik",
                { "Bildende Kunst", "Musik" }, 2, 1, 6 },
            StepCase { "NoLanguage_EveryContinuedLanguage", 2, 3,
                { "Biologie", "Deutsch", "Mathematik", "Ethikunterricht" }, 4, "1 Fremdsprache aus SI",
                { "Französisch", "Englisch", "Latein" }, 0, 1, 4 },
            // A language begun in class 9 does not count, so the second language stays open in step 4.
            StepCase { "Class9LanguageDoesNotCount", 2, 3,
                { "Biologie", "Deutsch", "Mathematik", "Ethikunterricht", "Latein" }, 6, "2. FS o. 2. NW o. Inf",
                { "Französisch", "Englisch", "Chemie", "Physik", "Informatik" }, 0, 1, 5 },
            StepCase { "NoScience_EveryScience", 1, 0, { "Englisch", "Deutsch", "Mathematik", "Kath. Religionslehre" },
                5, "1 Naturwissenschaft", { "Biologie", "Chemie", "Physik" }, 1, 0, 4 },
            StepCase { "OneLanguageOneScience_SecondOfEither", 1, 0,
                { "Englisch", "Deutsch", "Mathematik", "Kath. Religionslehre", "Chemie" }, 6, "2. FS o. 2. NW o. Inf",
                { "Französisch", "Biologie", "Physik", "Informatik", "Latein (5-stündig)" }, 1, 1, 5 },
            StepCase { "Seq6TwoSciences_ArtsInYear12", 6, 2, { "Englisch", "Physik", "Chemie", "Ethikunterricht" }, 10,
                "Künstlerisches Fach in 12", { "Bildende Kunst", "Musik" }, 2, 2, 7 }),
        [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

    // Two runs differ only in the sixth pick, the one answering group 6. Taking Informatik there
    // must remove Spanisch from the additional subjects, while taking Physik must leave both
    // Informatik and Spanisch on offer.
    TEST(BasicChain, InformatikRemovesSpanisch)
    {
        const Names road { "Englisch", "Deutsch", "Mathematik", "Kath. Religionslehre", "Chemie" };
        for (const char* fourth : { "Informatik", "Physik" }) {
            SCOPED_TRACE(fourth);
            ChoiceSession session(1, 0);
            // The road is copied before the two picks are appended, so the second run starts again
            // from the same five subjects.
            ASSERT_TRUE(session.pickAll(Names(road) << fourth << "Musik"));
            EXPECT_EQ(session.openGroup(), 8);
            EXPECT_EQ(session.group(8).caption, QStringLiteral("zus., freiw. Fach"));
            const bool informatik = QString::fromUtf8(fourth) == QStringLiteral("Informatik");
            EXPECT_EQ(session.record.InformaticsCount, informatik ? 1 : 0);
            // After Musik neither the other arts subject nor a religion subject can be the additional one.
            const Names expected = informatik
                ? Names { "keines", "Französisch", "Biologie", "Physik", "Latein (5-stündig)" }
                : Names { "keines", "Französisch", "Biologie", "Informatik", "Latein (5-stündig)", "Spanisch" };
            EXPECT_EQ(session.offer(), expected);
            EXPECT_TRUE(session.page.LabelVisible[8] && session.page.ListBox3Visible);
            // Leaving a step hides its group and also empties the caption.
            EXPECT_FALSE(session.group(7).visible);
            EXPECT_TRUE(session.group(7).caption.isEmpty());
        }
    }

    // Sequence 6 with two natural sciences among the advanced subjects: the religion subject is the seventh
    // basic subject, the arts subject moves to year 12, and Spanisch completes the choice.
    TEST(BasicChain, SeventhSubjectBeforeTheArtsMovesThemToYearTwelve)
    {
        ChoiceSession session(6, 2);
        ASSERT_TRUE(session.pickAll({ "Biologie", "Deutsch", "Chemie" }));
        // Six basic subjects are there before religion is asked for, Latein (5-stündig) among them
        // without a pick. This is why the next pick already makes the seventh.
        EXPECT_EQ(session.basicSubjects(),
            (Names { "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Englisch", "Latein (5-stündig)", "Sport" }));

        ASSERT_TRUE(session.pick("Ethikunterricht"));
        EXPECT_EQ(session.record.BasicCount, 7);
        // With BasicCount at 7 the chain goes directly to group 10. The arts subject is still
        // owed, but it is asked for as a year 12 subject and group 7 stays closed.
        EXPECT_EQ(session.openGroup(), 10);
        EXPECT_EQ(session.group(10).caption, QStringLiteral("Künstlerisches Fach in 12"));
        EXPECT_EQ(session.offer(), (Names { "Bildende Kunst", "Musik" }));
        for (int g : { 4, 5, 6, 7 })
            EXPECT_FALSE(session.group(g).visible) << "RadioGroup" << g;
        EXPECT_TRUE(session.page.ListBox3Visible);

        ASSERT_TRUE(session.pick("Musik"));
        // The page marks the year 12 subject with the prefix "in 12:", whereas the record keeps
        // the plain name at position 8. Comparing the two texts directly would therefore fail for
        // this subject.
        EXPECT_EQ(session.page.ListBox2.last(), QStringLiteral("in 12:Musik"));
        EXPECT_EQ(session.record.basic(8).Name, QStringLiteral("Musik"));
        EXPECT_EQ(session.openGroup(), 8);
        EXPECT_EQ(session.group(8).caption, QStringLiteral("zusätzliches Fach"));
        // Biologie and Chemie are already advanced subjects, so Physik is the only science left to
        // add.
        EXPECT_EQ(session.offer(), (Names { "keines", "Physik", "Informatik", "Spanisch" }));
        EXPECT_TRUE(session.group(10).caption.isEmpty());

        // The summary is prepared once, with the exam lists set and before the weekly hours are computed.
        int summaries = 0;
        // The callback runs inside the last pick, so its checks see the state between two steps of
        // the completion: the exam lists are filled, but WeeklyHours is still 0 and the hours
        // field is hidden. It captures local variables by reference and must not be called after
        // this test ends.
        session.choice.prepareSummary = [&] {
            ++summaries;
            EXPECT_EQ(session.record.OralExamNw4, QStringLiteral("Mathematik"));
            EXPECT_EQ(session.record.WeeklyHours, 0);
            EXPECT_FALSE(session.page.Edit2Visible);
        };
        ASSERT_TRUE(session.pick("Spanisch"));
        // The count also proves that the checks in the callback were run at all; without a call
        // they would pass unnoticed.
        EXPECT_EQ(summaries, 1);

        const PupilRecord& r = session.record;
        EXPECT_EQ(r.CombinationNumber, 16);
        // The position in this list matters for the exam sets below. The year 12 subject holds
        // position 8, so the additional subject lands at 9.
        EXPECT_EQ(session.basicPositions(),
            (Names { "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Englisch", "Latein (5-stündig)", "Sport",
                "Ethikunterricht", "Musik", "Spanisch" }));
        // ListBox3 shows the additional subject alone, not the year 12 arts subject.
        EXPECT_EQ(session.page.ListBox3, (Names { "Spanisch" }));
        EXPECT_EQ(r.OralExamNw4, QStringLiteral("Mathematik"));
        EXPECT_EQ(r.OralExamNw5, QStringLiteral("Geschichte; Soz.-/Erdkunde; Ethikunterricht"));
        EXPECT_EQ(r.OralExamSp4, QStringLiteral("Englisch; Latein (5-stündig); Spanisch"));
        EXPECT_EQ(r.OralExamSp5, r.OralExamNw5);
        // The set stores basic positions and not catalogue indices: Englisch is at 4, Latein
        // (5-stündig) at 5 and Spanisch at 9, in the same order as the names in OralExamSp4.
        EXPECT_EQ(r.OralExamSp4Set, (PositionSet16 { 4, 5, 9 }));
        // The two totals differ by 3 because Musik is taken only in year 12.
        EXPECT_EQ(r.WeeklyHours, 37);
        EXPECT_EQ(r.WeeklyHours12, 40);
        EXPECT_EQ(session.page.Edit2, QStringLiteral("37"));

        const CourseChoicePage& page = session.page;
        // After completion OpenGroup() returns 0, no group waits for an answer, and the group and
        // button used last are hidden again.
        EXPECT_EQ(OpenGroup(page), 0);
        EXPECT_FALSE(session.group(8).visible || !session.group(8).caption.isEmpty());
        EXPECT_FALSE(page.ButtonVisible[10]);
        EXPECT_TRUE(isComplete(page) && page.Edit2Visible && page.LabelVisible[10]);
        for (int l = 13; l <= 19; ++l)
            EXPECT_TRUE(page.LabelVisible[std::size_t(l)]) << "Label" << l;
        // Labels 16 and 17 carry the 4th and 5th exam subject from the Nw lists, labels 18 and 19
        // the same from the Sp lists.
        EXPECT_EQ(page.LabelCaption[16], QStringLiteral("4. Prüfungsfach aus: Mathematik"));
        EXPECT_EQ(page.LabelCaption[17], QStringLiteral("5. Prüfungsfach aus: ") + r.OralExamNw5);
        EXPECT_EQ(page.LabelCaption[18], QStringLiteral("4. Prüfungsfach aus: ") + r.OralExamSp4);
        EXPECT_EQ(page.LabelCaption[19], QStringLiteral("5. Prüfungsfach aus: ") + r.OralExamSp5);
    }

    // A road that runs to the end, with "keines" or a subject as its last pick, and the results
    // computed from it. Roads differ in length because passed-over steps take no pick: the first
    // case needs eight, the sequence 6 case only six.
    struct CompletionCase {
        const char* name;
        int sequence;
        Names road;
        int number;
        QString nw4, nw5, sp4, sp5;
        int weeklyHours, weeklyHours12;
    };
    class CompletionTest : public ::testing::TestWithParam<CompletionCase> { };

    TEST_P(CompletionTest, OralExamListsAndWeeklyHours)
    {
        const CompletionCase& c = GetParam();
        // Confession 1 is fixed for the suite, so each road must name Ev. Religionslehre as its
        // religion subject or the pick would not be on offer.
        ChoiceSession session(c.sequence, 1);
        ASSERT_TRUE(session.pickAll(c.road));
        ASSERT_TRUE(isComplete(session.page));
        const PupilRecord& r = session.record;
        EXPECT_EQ(r.CombinationNumber, c.number);
        EXPECT_EQ(r.OralExamNw4, c.nw4);
        EXPECT_EQ(r.OralExamNw5, c.nw5);
        EXPECT_EQ(r.OralExamSp4, c.sp4);
        EXPECT_EQ(r.OralExamSp5, c.sp5);
        EXPECT_EQ(r.WeeklyHours, c.weeklyHours);
        EXPECT_EQ(r.WeeklyHours12, c.weeklyHours12);
        EXPECT_EQ(session.page.Edit2, QString::number(c.weeklyHours));

        // A 5th exam list without candidates changes the whole sentence on the label. The 4th exam
        // label has no such variant and shows the placeholder after its usual prefix.
        const auto fifth = [](const QString& list) {
            return list == NoOralExamSubject ? QStringLiteral("Kein verpflichtendes 5. Prüfungsfach")
                                             : QStringLiteral("5. Prüfungsfach aus: ") + list;
        };
        EXPECT_EQ(session.page.LabelCaption[16], QStringLiteral("4. Prüfungsfach aus: ") + c.nw4);
        EXPECT_EQ(session.page.LabelCaption[17], fifth(c.nw5));
        EXPECT_EQ(session.page.LabelCaption[19], fifth(c.sp5));
    }

    // The placeholder expected where a list has no candidates. It has to equal NoOralExamSubject,
    // since fifth() compares with that constant to choose the label sentence.
    const QString none = QStringLiteral(" - - - - ");
    // Names within a list follow the basic positions, which is why the additional subject stands
    // last. In the second case Physik is picked for the science step and Chemie as additional
    // subject, giving "Mathematik; Physik; Chemie".
    INSTANTIATE_TEST_SUITE_P(Roads, CompletionTest,
        ::testing::Values(
            // Number 1: no maths-science candidates, and "keines" adds nothing.
            CompletionCase { "LanguageDeutschMathematik_Keines", 1,
                { "Englisch", "Deutsch", "Mathematik", "Ev. Religionslehre", "Biologie", "Französisch",
                    "Bildende Kunst", "keines" },
                1, none, none, "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", none, 32, 32 },
            // Number 3: Mathematik and the sciences for the language profile, the additional subject included.
            CompletionCase { "LanguageSocialDeutsch_AdditionalScience", 5,
                { "Französisch", "Deutsch", "Sozialkunde", "Ev. Religionslehre", "Physik", "Englisch", "Musik",
                    "Chemie" },
                3, none, none, "Mathematik; Physik; Chemie", none, 35, 35 },
            // Number 4: a religion subject is a 5th-exam candidate in both profiles.
            CompletionCase { "TwoLanguagesMathematik_Religion", 2,
                { "Englisch", "Mathematik", "Latein", "Ev. Religionslehre", "Biologie", "Musik", "keines" }, 4,
                "Biologie", "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", "Deutsch",
                "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", 32, 32 },
            // Number 7: no language-profile candidates; Latein (5-stündig) as additional subject adds 5 hours.
            CompletionCase { "LanguageScienceMathematik_Latin5Additional", 1,
                { "Biologie", "Mathematik", "Englisch", "Ev. Religionslehre", "Französisch", "Bildende Kunst",
                    "Latein (5-stündig)" },
                7, "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", none, none, none, 37, 37 },
            // Number 15: Deutsch and the new languages, Latein (5-stündig) taken in step 4.
            CompletionCase { "ScienceSocialMathematik_Latin5Basic", 1,
                { "Mathematik", "Geschichte", "Physik", "Ev. Religionslehre", "Englisch", "Latein (5-stündig)", "Musik",
                    "Spanisch" },
                15, "Deutsch; Englisch; Latein (5-stündig); Spanisch", none, none, none, 37, 37 },
            // Sequence 6, year-12 arts subject and "keines": 2 hours for Latein (5-stündig), 3 more in year 12.
            CompletionCase { "Seq6TwoSciences_Year12Arts_Keines", 6,
                { "Englisch", "Physik", "Biologie", "Ev. Religionslehre", "Bildende Kunst", "keines" }, 10,
                "Mathematik", "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", "Deutsch",
                "Geschichte; Soz.-/Erdkunde; Ev. Religionslehre", 34, 37 }),
        [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace fw::test
