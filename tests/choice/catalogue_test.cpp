// The per-pupil catalogue: entries, codes, selection sets, texts and the first offer for every language
// sequence and confession.
#include "ChoiceSession.h"

#include <vector>

namespace fw::test {
namespace {

    // One expected row of the catalogue. The usage value decides which eligible sets must contain
    // the row: 0 means basic only, 1 advanced only, 2 both.
    struct Entry {
        QString name;
        int area, kind, usage;
    };

    // What a language sequence changes in the catalogue: the block of languages, the optional
    // entry Latein (5-stündig), and through them the number of entries.
    struct LanguageSequenceCase {
        int sequence;
        std::vector<Entry> block; // the language block, entries 8 onward
        bool latin5;
        // The sum is 16 entries common to the sequences (7 before the block, 3 sciences, 4 from
        // Ethikunterricht to Informatik, Sport and Spanisch), plus the block, plus 1 if latin5 is
        // set. Sequence 2 gives 16 + 3 = 19, sequence 6 gives 16 + 1 + 1 = 18.
        int countWithoutReligion; // SubjectCount for confession "andere" or "keine"
    };

    // Block languages share area 1 and usage 2, so they belong to both eligible sets; only the
    // kind differs between them.
    Entry language(const char* name, int kind)
    {
        return { QString::fromUtf8(name), 1, kind, 2 };
    }

    const std::vector<LanguageSequenceCase>& sequences()
    {
        // The rows must stay in the order of their sequence number, because the test finds a row
        // by position, sequence 1 at index 0.
        static const std::vector<LanguageSequenceCase> cases {
            { 1, { language("Französisch", 1), language("Englisch", 1) }, true, 19 },
            { 2, { language("Französisch", 1), language("Englisch", 1), language("Latein", 2) }, false, 19 },
            { 3, { language("Latein", 1), language("Englisch", 1) }, false, 18 },
            { 4, { language("Latein", 1), language("Englisch", 1), language("Französisch", 2) }, false, 19 },
            { 5, { language("Englisch", 1), language("Französisch", 1) }, true, 19 },
            { 6, { language("Englisch", 1) }, true, 18 },
        };
        return cases;
    }

    // The index is the one passed to ChoiceSession. An empty religion shortens the expected
    // catalogue by one entry and moves the later ones down.
    struct ConfessionCase {
        int index;
        QString religion; // empty: no entry of its own
        QString text;
    };
    const std::vector<ConfessionCase>& confessions()
    {
        static const std::vector<ConfessionCase> cases {
            { 0, QStringLiteral("Kath. Religionslehre"), QStringLiteral("katholisch") },
            { 1, QStringLiteral("Ev. Religionslehre"), QStringLiteral("evangelisch") },
            { 2, QString(), QStringLiteral("sonstige") },
            { 3, QString(), QStringLiteral("keine") },
        };
        return cases;
    }

    // Builds the full catalogue in table order. The order is part of the expectation, since the
    // test compares entry by entry: sequence 1 with confession 0 puts Französisch at 8, Kath.
    // Religionslehre at 13 and Spanisch at 20.
    std::vector<Entry> expectedEntries(const LanguageSequenceCase& sequence, const ConfessionCase& confession)
    {
        // Geschichte appears twice on purpose of its usage: entry 3 can only be a basic subject,
        // entry 5 only an advanced one. A lookup by name therefore returns both positions.
        std::vector<Entry> entries { { "Deutsch", 1, 7, 2 }, { "Mathematik", 3, 8, 2 }, { "Geschichte", 2, 4, 0 },
            { "Soz.-/Erdkunde", 2, 4, 0 }, { "Geschichte", 2, 4, 1 }, { "Erdkunde", 2, 4, 1 },
            { "Sozialkunde", 2, 4, 1 } };
        entries.insert(entries.end(), sequence.block.begin(), sequence.block.end());
        entries.insert(entries.end(), { { "Biologie", 3, 3, 2 }, { "Chemie", 3, 3, 2 }, { "Physik", 3, 3, 2 } });
        if (!confession.religion.isEmpty())
            entries.push_back({ confession.religion, 0, 5, 0 });
        entries.insert(entries.end(),
            { { "Ethikunterricht", 0, 5, 0 }, { "Bildende Kunst", 1, 6, 0 }, { "Musik", 1, 6, 0 },
                { "Informatik", 3, 9, 0 } });
        // Applies to sequences 1, 5 and 6, the ones whose block has no Latein.
        if (sequence.latin5)
            entries.push_back({ QStringLiteral("Latein (5-stündig)"), 1, 11, 0 });
        entries.insert(entries.end(), { { "Sport", 0, 0, 0 }, { "Spanisch", 1, 10, 0 } });
        return entries;
    }

    class CatalogueTest : public ::testing::TestWithParam<std::tuple<int, int>> { };

    TEST_P(CatalogueTest, EntriesSetsTextsAndFirstOffer)
    {
        const LanguageSequenceCase& sequence = sequences()[std::size_t(std::get<0>(GetParam()) - 1)];
        const ConfessionCase& confession = confessions()[std::size_t(std::get<1>(GetParam()))];
        // The parity of the confession index covers both sexes without a third test parameter: 0
        // and 2 give 0, 1 and 3 give 1.
        const int sexIndex = confession.index % 2;
        ChoiceSession session(sequence.sequence, confession.index, sexIndex);
        const PupilRecord& r = session.record;

        const std::vector<Entry> expected = expectedEntries(sequence, confession);
        const int religionEntries = confession.religion.isEmpty() ? 0 : 1;
        // Both size checks must abort the test on failure, because the loop below reads expected
        // at i - 1 for each i up to SubjectCount.
        ASSERT_EQ(r.SubjectCount, sequence.countWithoutReligion + religionEntries);
        ASSERT_EQ(std::size_t(r.SubjectCount), expected.size());
        EXPECT_EQ(r.subject(r.SubjectCount).Name, QStringLiteral("Spanisch"));

        // The sets are derived again from the usage column. Deutsch (2) enters both, entry 3 (0)
        // only the basic set, entry 5 (1) only the advanced one.
        IndexSet32 advanced, basic;
        for (int i = 1; i <= r.SubjectCount; ++i) {
            const Entry& e = expected[std::size_t(i - 1)];
            EXPECT_EQ(r.SubjectTable[std::size_t(i)],
                (TSubjectEntry { std::uint8_t(e.area), std::uint8_t(e.kind), std::uint8_t(e.usage), e.name }))
                << "entry " << i;
            if (e.usage != 0)
                advanced.add(i);
            if (e.usage != 1)
                basic.add(i);
        }
        EXPECT_EQ(r.AdvancedEligibleSet, advanced);
        EXPECT_EQ(r.BasicEligibleSet, basic);
        // The table counts from 1, so slot 0 and the slots above SubjectCount have to hold default
        // entries.
        for (int i = r.SubjectCount + 1; i < SubjectTableSize; ++i)
            EXPECT_EQ(r.SubjectTable[std::size_t(i)], TSubjectEntry {}) << "entry " << i;
        EXPECT_EQ(r.SubjectTable[0], TSubjectEntry {});

        // Deutsch and the social sciences are never the first advanced subject.
        Names firstOffer { QStringLiteral("Mathematik") };
        // The block is offered in catalogue order, while Latein (5-stündig) stays out because its
        // usage is 0.
        for (const Entry& e : sequence.block)
            firstOffer.append(e.name);
        firstOffer << QStringLiteral("Biologie") << QStringLiteral("Chemie") << QStringLiteral("Physik");
        EXPECT_EQ(session.group(1).items, firstOffer);
        EXPECT_EQ(session.group(1).itemIndex, -1);
        EXPECT_EQ(session.openGroup(), 1);
        // OfferedNames counts from 1 but the list of names from 0, hence the shift by one.
        for (int k = 1; k <= firstOffer.size(); ++k)
            EXPECT_EQ(r.OfferedNames[std::size_t(k)], firstOffer[k - 1]);

        EXPECT_EQ(r.ConfessionText, confession.text);
        EXPECT_EQ(r.SexText, QString::fromUtf8(sexIndex == 0 ? "weiblich" : "männlich"));
    }

    // GoogleTest accepts only letters, digits and underscores in these names, and they must be
    // unique within the suite.
    std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
    {
        static const char* const confession[] = { "katholisch", "evangelisch", "andere", "keine" };
        return "Sequence" + std::to_string(std::get<0>(info.param)) + "_" + confession[std::get<1>(info.param)];
    }
    // The upper end of Range is exclusive: sequences 1 to 6 times confessions 0 to 3 make 24
    // cases.
    INSTANTIATE_TEST_SUITE_P(AllSequencesAndConfessions, CatalogueTest,
        ::testing::Combine(::testing::Range(1, 7), ::testing::Range(0, 4)), caseName);

    // A second activation of the same session must rebuild the catalogue from scratch. It shrinks
    // from 20 entries to 18, so slots 19 and 20 would show old subjects if they were not cleared.
    TEST(Catalogue, ReactivationWithOtherInputsLeavesNoLeftovers)
    {
        ChoiceSession session(1, 0, 0);
        ASSERT_EQ(session.record.SubjectCount, 20);
        session.pickAll({ QStringLiteral("Englisch"), QStringLiteral("Mathematik"), QStringLiteral("Deutsch") });

        session.record.LanguageSequence = 6;
        session.choice.FormActivate(personalData(3, 1));
        const PupilRecord& r = session.record;
        EXPECT_EQ(r.SubjectCount, 18);
        for (int i = 19; i < SubjectTableSize; ++i)
            EXPECT_EQ(r.SubjectTable[std::size_t(i)], TSubjectEntry {}) << "entry " << i;
        EXPECT_EQ(r.subject(18).Name, QStringLiteral("Spanisch"));
        EXPECT_EQ(r.ConfessionText, QStringLiteral("keine"));
        EXPECT_EQ(r.SexText, QStringLiteral("männlich"));
        EXPECT_EQ(session.group(1).items, (Names { "Mathematik", "Englisch", "Biologie", "Chemie", "Physik" }));
    }

    // An index without a matching text leaves the stored text as it is: empty in a new session,
    // "sonstige" and "weiblich" where an earlier activation had set them. Both -1 and a sex index
    // of 2 count as such.
    TEST(Catalogue, UnselectedConfessionAndSexKeepTheTexts)
    {
        ChoiceSession fresh(3, -1, -1);
        EXPECT_TRUE(fresh.record.ConfessionText.isEmpty());
        EXPECT_TRUE(fresh.record.SexText.isEmpty());
        EXPECT_EQ(fresh.record.SubjectCount, 18); // no religion entry of its own

        ChoiceSession session(3, 2, 0);
        session.choice.FormActivate(personalData(-1, 2));
        EXPECT_EQ(session.record.ConfessionText, QStringLiteral("sonstige"));
        EXPECT_EQ(session.record.SexText, QStringLiteral("weiblich"));
    }

    // Sequence 7 gets neither a language block nor Latein (5-stündig), which leaves the 16 common
    // entries.
    TEST(Catalogue, SequenceOutsideOneToSixHasNoLanguages)
    {
        ChoiceSession session(7, 3);
        EXPECT_EQ(session.record.SubjectCount, 16);
        EXPECT_TRUE(FindSubjects(session.record, QStringLiteral("Latein (5-stündig)")).isEmpty());
        EXPECT_EQ(session.group(1).items, (Names { "Mathematik", "Biologie", "Chemie", "Physik" }));
    }

    // The lookup compares whole names with their case; a trailing blank or a missing last letter
    // is already a miss.
    TEST(Catalogue, LookupByExactName)
    {
        ChoiceSession session(1, 0);
        const PupilRecord& r = session.record;
        EXPECT_EQ(FindSubjects(r, QStringLiteral("Geschichte")), (IndexSet32 { 3, 5 }));
        EXPECT_EQ(FindSubjects(r, QStringLiteral("Spanisch")), (IndexSet32 { 20 }));
        for (const char* miss : { "geschichte", "Geschichte ", "Geschicht", "" })
            EXPECT_TRUE(FindSubjects(r, QString::fromUtf8(miss)).isEmpty()) << miss;

        // The members are given out of order to show that ascending() walks by value and not by
        // insertion.
        std::vector<int> order;
        for (int i : ascending(IndexSet32 { 31, 0, 5, 3 }))
            order.push_back(i);
        EXPECT_EQ(order, (std::vector<int> { 0, 3, 5, 31 }));
    }

} // namespace
} // namespace fw::test
