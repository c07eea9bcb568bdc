// The page's activation and the three advanced subjects: offers, recording, compulsory basic subjects,
// counters and the combination number.
#include "ChoiceSession.h"

namespace fw::test {
namespace {

    // No click is needed: the ChoiceSession constructor runs FormActivate on a new record and
    // page, so every expectation here describes the state straight after activation.
    TEST(Activation, ResetsTheChoiceAndShowsTheFirstOffer)
    {
        ChoiceSession session(1, 0);
        const CourseChoicePage& page = session.page;
        EXPECT_TRUE(page.Edit1.isEmpty()); // not the form's "Edit1"
        EXPECT_TRUE(page.ListBox1.isEmpty());
        EXPECT_TRUE(page.LabelVisible[4]);
        EXPECT_FALSE(isComplete(page)); // "eine Seite vor" only once the choice is complete
        for (int b = 3; b <= 12; ++b)
            EXPECT_FALSE(page.ButtonVisible[std::size_t(b)]) << "Button" << b;
        // Label12 is hidden on a new page, but the third advanced subject shows it and a later
        // activation leaves it alone, as the next test relies on.
        for (int l : { 5, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19 })
            EXPECT_FALSE(page.LabelVisible[std::size_t(l)]) << "Label" << l;
        for (int l : { 1, 2, 3, 4 })
            EXPECT_TRUE(page.LabelVisible[std::size_t(l)]) << "Label" << l;
        EXPECT_FALSE(page.ListBox2Visible);
        EXPECT_FALSE(page.ListBox3Visible);
        EXPECT_FALSE(page.Edit2Visible);
        EXPECT_EQ(session.group(1).caption, QStringLiteral("1. Leistungfach"));
        EXPECT_EQ(session.group(2).caption, QStringLiteral("2. Leistungsfach"));
        // The second group waits as a visible but empty frame; it becomes white and gets its items
        // only when the first subject is confirmed.
        EXPECT_TRUE(session.group(2).visible && session.group(2).items.isEmpty() && !session.group(2).white);
        for (int g = 4; g <= 10; ++g) {
            EXPECT_TRUE(session.group(g).caption.isEmpty()) << "RadioGroup" << g;
            EXPECT_FALSE(session.group(g).visible || session.group(g).white) << "RadioGroup" << g;
        }
        // Without a choice the oral-exam fields hold placeholder texts, not empty strings, so code
        // that looks for "no subject" must compare with these.
        EXPECT_EQ(session.record.OralExamNw4, NoOralExamSubject);
        EXPECT_EQ(session.record.OralExamSp5, QStringLiteral(" - - - - "));
    }

    // Activating again on the same record must not be taken for a full reset: BasicCount and
    // CombinationNumber keep their old values while the arrays and the other counters are cleared.
    // Code that reads BasicSubjects up to BasicCount right after activation would therefore meet
    // empty positions.
    TEST(Activation, ClearsTheLastChoiceButNotBasicCountOrCombinationNumber)
    {
        ChoiceSession session(6, 2);
        // Three advanced subjects, then religion and two more picks complete the choice for
        // language sequence 6. Confession index 2 leaves "Ethikunterricht" as the only religion
        // item, so another text would make pick fail.
        session.pickAll({ "Biologie", "Deutsch", "Chemie", "Ethikunterricht", "Musik", "Spanisch" });
        ASSERT_TRUE(isComplete(session.page));
        PupilRecord& r = session.record;
        // Copied before the second activation, because r refers to the live record and would
        // otherwise be compared with itself.
        const int basicCount = r.BasicCount;
        const int combination = r.CombinationNumber;

        session.choice.FormActivate(personalData(2));
        EXPECT_EQ(r.BasicCount, basicCount);
        EXPECT_EQ(r.CombinationNumber, combination);
        EXPECT_EQ(r.WeeklyHours, 0);
        EXPECT_EQ(r.WeeklyHours12, 0);
        EXPECT_EQ(r.NaturalScienceCount + r.ForeignLanguageCount + r.InformaticsCount, 0);
        // The whole arrays are compared, including element 0, although the positions in use start
        // at 1.
        EXPECT_EQ(r.BasicSubjects, (std::array<std::uint8_t, 10> {}));
        EXPECT_EQ(r.AdvancedSubjects, (std::array<std::uint8_t, 4> {}));
        EXPECT_TRUE(r.OralExamNw5Set.isEmpty());
        EXPECT_EQ(r.OralExamNw5, NoOralExamSubject);
        EXPECT_TRUE(session.page.ListBox2.isEmpty() && session.page.ListBox3.isEmpty());
        EXPECT_FALSE(isComplete(session.page));
        for (int l = 13; l <= 19; ++l)
            EXPECT_FALSE(session.page.LabelVisible[std::size_t(l)]) << "Label" << l;
        // Visibility of the advanced-subject groups and Label12 is the page's design, not the activation's.
        EXPECT_FALSE(session.group(2).visible);
        // Both were set when the third advanced subject was confirmed: it hid groups 1 to 3 and
        // showed Label12. A new page has them the other way round, so these two lines tell a
        // repeated activation from a first one.
        EXPECT_TRUE(session.page.LabelVisible[12]);
        // The first group is marked for input again, although the activation does not restore the
        // visibility of the groups.
        EXPECT_TRUE(session.group(1).white);
    }

    // A click only marks an item and shows the button; nothing is recorded until "OK?" is pressed,
    // which reads the selection at that moment.
    TEST(AdvancedSubjects, OnlyTheItemSelectedWhenOkIsPressedCounts)
    {
        ChoiceSession session(1);
        session.choice.RadioGroupClick(1, 99); // no such item: nothing happens
        EXPECT_FALSE(session.page.ButtonVisible[3]);
        // Two clicks without confirming: index 0 is replaced by index 2, which is "Englisch" in
        // the first offer, and only that reaches ListBox1.
        session.choice.RadioGroupClick(1, 0);
        session.choice.RadioGroupClick(1, 2);
        EXPECT_TRUE(session.page.ButtonVisible[3]);
        // Button4 must stay hidden, as a click in group 1 may not unlock the confirmation of
        // another group.
        EXPECT_FALSE(session.page.ButtonVisible[4]);
        // Uses the button's own handler, where ChoiceSession::pick calls Confirm with the group
        // number.
        session.choice.Button3Click();
        EXPECT_EQ(session.page.ListBox1, (Names { "Englisch" }));
        EXPECT_FALSE(session.page.ButtonVisible[3]);
        EXPECT_TRUE(session.group(1).items.isEmpty());
        // The open group is worked out from the page's state, so this also shows that the second
        // group has been filled and marked.
        EXPECT_EQ(session.openGroup(), 2);
    }

    // sequence is the pupil's language sequence, chosen the advanced subjects picked so far in
    // order, and offer the exact list, order included, that the next group must show.
    struct OfferCase {
        const char* name;
        int sequence;
        Names chosen;
        Names offer;
    };
    class AdvancedOfferTest : public ::testing::TestWithParam<OfferCase> { };

    // Replays the earlier picks and looks at the group that is open then: one pick gives the
    // second subject's offer, two picks the third's.
    TEST_P(AdvancedOfferTest, OffersOnlyAdmissibleSubjects)
    {
        ChoiceSession session(GetParam().sequence);
        ASSERT_TRUE(session.pickAll(GetParam().chosen));
        EXPECT_EQ(session.offer(), GetParam().offer);
        // OfferedNames is filled from position 1, while the list shown on the page starts at 0,
        // hence k against k - 1. Both must agree, or a clicked index would be recorded as a
        // different subject.
        for (int k = 1; k <= session.offer().size(); ++k)
            EXPECT_EQ(session.record.OfferedNames[std::size_t(k)], GetParam().offer[k - 1]);
    }

    // Two subjects from one field close that field for the third. With Englisch and Deutsch in
    // sequence 2, Französisch and Latein drop out as well; with Mathematik and Physik, Biologie
    // and Chemie do. Mathematik alone is not treated as a natural science: it still leaves the
    // wide offer, whereas Biologie alone narrows it to Deutsch, Mathematik and languages.
    INSTANTIATE_TEST_SUITE_P(SecondAndThird, AdvancedOfferTest,
        ::testing::Values(
            // After a natural science: Deutsch, Mathematik and the languages learned from the start only.
            OfferCase { "Seq1_Biologie", 1, { "Biologie" }, { "Deutsch", "Mathematik", "Französisch", "Englisch" } },
            OfferCase { "Seq2_Biologie_NoClass9Latin", 2, { "Biologie" },
                { "Deutsch", "Mathematik", "Französisch", "Englisch" } },
            OfferCase {
                "Seq4_Physik_NoClass9French", 4, { "Physik" }, { "Deutsch", "Mathematik", "Latein", "Englisch" } },
            OfferCase { "Seq6_Chemie", 6, { "Chemie" }, { "Deutsch", "Mathematik", "Englisch" } },
            // Otherwise everything still open as advanced subject, the advanced-only Geschichte included.
            OfferCase { "Seq2_Latein", 2, { "Latein" },
                { "Deutsch", "Mathematik", "Geschichte", "Erdkunde", "Sozialkunde", "Französisch", "Englisch",
                    "Biologie", "Chemie", "Physik" } },
            OfferCase { "Seq1_Mathematik", 1, { "Mathematik" },
                { "Deutsch", "Geschichte", "Erdkunde", "Sozialkunde", "Französisch", "Englisch", "Biologie", "Chemie",
                    "Physik" } },
            // Both in the maths-science field: the third comes from another field.
            OfferCase { "Seq1_Mathematik_Physik", 1, { "Mathematik", "Physik" },
                { "Deutsch", "Geschichte", "Erdkunde", "Sozialkunde", "Französisch", "Englisch" } },
            OfferCase { "Seq1_Franzoesisch_Englisch", 1, { "Französisch", "Englisch" },
                { "Mathematik", "Geschichte", "Erdkunde", "Sozialkunde", "Biologie", "Chemie", "Physik" } },
            OfferCase { "Seq2_Englisch_Deutsch", 2, { "Englisch", "Deutsch" },
                { "Mathematik", "Geschichte", "Erdkunde", "Sozialkunde", "Biologie", "Chemie", "Physik" } },
            // A social science takes every other social science out of the advanced subjects.
            OfferCase { "Seq1_Englisch_Geschichte", 1, { "Englisch", "Geschichte" },
                { "Deutsch", "Mathematik", "Französisch", "Biologie", "Chemie", "Physik" } },
            OfferCase { "Seq3_Mathematik_Sozialkunde", 3, { "Mathematik", "Sozialkunde" },
                { "Deutsch", "Latein", "Englisch", "Biologie", "Chemie", "Physik" } }),
        [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

    // kinds is the set of subject kinds among the three advanced subjects: in these cases 1 is a
    // language, 2 a language begun in class 9, 3 a natural science, 4 a social science, 7 Deutsch
    // and 8 Mathematik. A set holds a kind once, so Französisch, Englisch and Sozialkunde give
    // just { 1, 4 }; the separate counts tell two languages from one.
    struct CombinationCase {
        const char* name;
        int sequence;
        Names advanced;
        IndexSet32 kinds;
        int languages, sciences;
        int number;
        Names compulsory;
    };
    class CombinationNumberTest : public ::testing::TestWithParam<CombinationCase> { };

    // All values are read after the third subject is confirmed but before religion is picked. By
    // then the compulsory basic subjects have been entered without any click.
    TEST_P(CombinationNumberTest, CountsKindsAndNumber)
    {
        const CombinationCase& c = GetParam();
        ChoiceSession session(c.sequence, 0);
        ASSERT_TRUE(session.pickAll(c.advanced));
        const PupilRecord& r = session.record;
        EXPECT_EQ(r.AdvancedKindSet, c.kinds);
        // The count covers compulsory basic languages too, not just advanced ones. In sequence 6,
        // Mathematik, Biologie and Deutsch give 2, from Englisch and "Latein (5-stündig)".
        EXPECT_EQ(r.ForeignLanguageCount, c.languages);
        EXPECT_EQ(r.NaturalScienceCount, c.sciences);
        EXPECT_EQ(r.InformaticsCount, 0);
        EXPECT_EQ(r.CombinationNumber, c.number);
        EXPECT_EQ(session.page.Edit1, QStringLiteral("LK-Kombinationsnummer: ") + QString::number(c.number));
        EXPECT_EQ(session.page.ListBox1, c.advanced);
        // basicSubjects() reads the record up to BasicCount and ListBox2 is what the pupil sees;
        // checking both and the count catches a subject that is entered in one place only.
        EXPECT_EQ(session.basicSubjects(), c.compulsory);
        EXPECT_EQ(session.page.ListBox2, c.compulsory);
        EXPECT_EQ(r.BasicCount, c.compulsory.size());
    }

    // The compulsory list shrinks by what is already an advanced subject. Englisch, Geschichte and
    // Mathematik leave Deutsch, "Soz.-/Erdkunde" and Sport; taking Erdkunde in place of Geschichte
    // removes "Soz.-/Erdkunde" and brings Geschichte back. Kinds 1 and 2 can lead to the same
    // number: Englisch or, begun in class 9, Latein with Deutsch and Mathematik both give 1.
    INSTANTIATE_TEST_SUITE_P(AdvancedTriples, CombinationNumberTest,
        ::testing::Values(CombinationCase { "LanguageDeutschMathematik", 1, { "Englisch", "Deutsch", "Mathematik" },
                              { 1, 7, 8 }, 1, 0, 1, { "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "Class9LanguageDeutschMathematik", 2, { "Latein", "Deutsch", "Mathematik" }, { 2, 7, 8 },
                1, 0, 1, { "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "Class9LanguageScienceDeutsch", 4, { "Chemie", "Deutsch", "Französisch" }, { 2, 3, 7 }, 1,
                1, 2, { "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "EnglischGeschichteMathematik", 1, { "Englisch", "Geschichte", "Mathematik" },
                { 1, 4, 8 }, 1, 0, 9, { "Deutsch", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "ErdkundeTakesSozErdkunde", 1, { "Englisch", "Mathematik", "Erdkunde" }, { 1, 4, 8 }, 1,
                0, 9, { "Deutsch", "Geschichte", "Sport" } },
            CombinationCase { "TwoLanguagesSozialkunde", 1, { "Französisch", "Englisch", "Sozialkunde" }, { 1, 4 }, 2,
                0, 6, { "Deutsch", "Mathematik", "Geschichte", "Sport" } },
            CombinationCase { "TwoLanguagesMathematik", 2, { "Englisch", "Mathematik", "Latein" }, { 1, 2, 8 }, 2, 0, 4,
                { "Deutsch", "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "TwoLanguagesScience", 4, { "Latein", "Chemie", "Französisch" }, { 1, 2, 3 }, 2, 1, 5,
                { "Deutsch", "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "LanguageTwoSciences", 1, { "Biologie", "Englisch", "Physik" }, { 1, 3 }, 1, 2, 10,
                { "Deutsch", "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            // Latein (5-stündig) counts as a second language, so the two-languages row holds as well; the
            // two-sciences row comes later and decides.
            CombinationCase { "Seq6EnglischTwoSciences", 6, { "Englisch", "Biologie", "Chemie" }, { 1, 3 }, 2, 2, 10,
                { "Deutsch", "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Latein (5-stündig)", "Sport" } },
            CombinationCase { "Seq6ScienceDeutschMathematik", 6, { "Mathematik", "Biologie", "Deutsch" }, { 3, 7, 8 },
                2, 1, 13, { "Geschichte", "Soz.-/Erdkunde", "Englisch", "Latein (5-stündig)", "Sport" } },
            CombinationCase { "Seq6EnglischMathematikBiologie", 6, { "Englisch", "Mathematik", "Biologie" },
                { 1, 3, 8 }, 2, 1, 7, { "Deutsch", "Geschichte", "Soz.-/Erdkunde", "Latein (5-stündig)", "Sport" } },
            CombinationCase { "TwoSciencesDeutsch", 1, { "Biologie", "Deutsch", "Chemie" }, { 3, 7 }, 0, 2, 16,
                { "Mathematik", "Geschichte", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "ScienceSocialDeutsch", 3, { "Physik", "Deutsch", "Geschichte" }, { 3, 4, 7 }, 0, 1, 18,
                { "Mathematik", "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "ScienceSocialMathematik", 5, { "Mathematik", "Sozialkunde", "Chemie" }, { 3, 4, 8 }, 0,
                1, 15, { "Deutsch", "Geschichte", "Sport" } },
            CombinationCase { "SocialDeutschMathematik", 5, { "Mathematik", "Deutsch", "Geschichte" }, { 4, 7, 8 }, 0,
                0, 14, { "Soz.-/Erdkunde", "Sport" } },
            CombinationCase { "LanguageScienceSocial", 3, { "Latein", "Biologie", "Erdkunde" }, { 1, 3, 4 }, 1, 1, 11,
                { "Deutsch", "Mathematik", "Geschichte", "Sport" } },
            CombinationCase { "LanguageSocialDeutsch", 5, { "Französisch", "Deutsch", "Sozialkunde" }, { 1, 4, 7 }, 1,
                0, 3, { "Mathematik", "Geschichte", "Sport" } }),
        [](const ::testing::TestParamInfo<CombinationCase>& info) { return std::string(info.param.name); });

    // The catalogue has two entries that match "Geschichte", 3 and 5. Choosing it has to block
    // both, or the subject could be taken a second time as a basic subject, yet it may appear only
    // once in the pupil's list.
    TEST(AdvancedSubjects, GeschichteMatchesBothEntriesAndIsListedOnce)
    {
        ChoiceSession session(1, 1);
        ASSERT_TRUE(session.pickAll({ "Englisch", "Geschichte" }));
        const PupilRecord& r = session.record;
        // AdvancedSubjects is counted from 1, so element 2 is the second subject. Each match
        // overwrites the one before, which leaves 5 rather than 3; a change in the search order
        // would change the stored index.
        EXPECT_EQ(r.AdvancedSubjects[2], 5); // the advanced-only entry, matched last
        for (int i : { 3, 5 }) {
            EXPECT_FALSE(r.AdvancedEligibleSet.contains(i)) << i;
            EXPECT_FALSE(r.BasicEligibleSet.contains(i)) << i;
        }
        // Entries 6 and 7 were not chosen but are closed as advanced subjects too, in line with
        // the offer after Englisch and Geschichte, which has neither Erdkunde nor Sozialkunde.
        EXPECT_FALSE(r.AdvancedEligibleSet.contains(6));
        EXPECT_FALSE(r.AdvancedEligibleSet.contains(7));
        EXPECT_TRUE(r.BasicEligibleSet.contains(4)); // "Soz.-/Erdkunde" does not contain "Ges"
        EXPECT_EQ(session.page.ListBox1, (Names { "Englisch", "Geschichte" }));
    }

    // Confirming the third subject does two things at once: it clears away the three advanced
    // groups with their labels and opens the religion group, whose items depend on the confession.
    // A new session per confession keeps one run's record out of the next.
    TEST(AdvancedSubjects, ThirdSubjectClosesTheStageAndOpensReligion)
    {
        for (int confession : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(confession);
            ChoiceSession session(5, confession);
            ASSERT_TRUE(session.pickAll({ "Französisch", "Deutsch", "Biologie" }));
            const CourseChoicePage& page = session.page;
            EXPECT_TRUE(page.LabelVisible[12]);
            for (int g = 1; g <= 3; ++g) {
                // All three conditions sit in one negated expression, so the group must be hidden,
                // not white and empty at the same time.
                EXPECT_FALSE(session.group(g).visible || session.group(g).white || !session.group(g).items.isEmpty());
                EXPECT_FALSE(page.LabelVisible[std::size_t(g)]);
            }
            EXPECT_FALSE(page.ButtonVisible[5]);
            EXPECT_TRUE(page.LabelVisible[5] && page.ListBox2Visible);
            // The stage after group 3 is group 9, so group numbers do not give the order in which
            // groups open.
            EXPECT_EQ(session.openGroup(), 9);
            EXPECT_EQ(session.group(9).caption, QStringLiteral("Religion / Ethik"));
            // Nothing is preselected, which is why Button11 is still hidden below: the pupil has
            // to click even when there is a single item.
            EXPECT_EQ(session.group(9).itemIndex, -1);
            EXPECT_FALSE(page.ButtonVisible[11]);
            // "Ethikunterricht" is offered to everyone. Index 0 adds the Catholic and index 1 the
            // Protestant subject in front of it, while 2 and 3 leave it alone.
            const Names religion = confession == 0 ? Names { "Kath. Religionslehre", "Ethikunterricht" }
                : confession == 1                  ? Names { "Ev. Religionslehre", "Ethikunterricht" }
                                                   : Names { "Ethikunterricht" };
            // This offer is much shorter than the one for the third subject, so names from that
            // list would remain behind it in OfferedNames if the positions were not emptied first.
            EXPECT_EQ(session.offer(), religion);
            // Positions beyond the offer were emptied before it was filled.
            for (int k = religion.size() + 1; k <= session.record.SubjectCount; ++k)
                EXPECT_TRUE(session.record.OfferedNames[std::size_t(k)].isEmpty()) << k;
        }
    }

} // namespace
} // namespace fw::test
