// Every choice a pupil can make: every advanced-subject triple gets a combination number, and every road
// through the whole page keeps the invariants of the basic subjects and the weekly hours.
#include "ChoiceSession.h"
#include "choice/ChoiceWalk.h"

#include <set>
#include <vector>

namespace fw::test {
namespace {

    // Reports the first few violations in full and counts the rest, so that a broken rule does not bury
    // the output under hundreds of thousands of lines.
    class Violations {
    public:
        // Only the first ten failing calls of one object add a failure with the picks made so far,
        // and the later ones merely raise the count. The arguments are evaluated before the call,
        // so a condition that is only valid in some states must guard itself. The check never
        // stops the walk, and later checks still run on the same state.
        void check(bool holds, const ChoicePath& path, const char* what)
        {
            if (holds)
                return;
            // Counts before comparing, so violations 1 to 10 are printed and the 11th is only
            // counted.
            if (++m_count <= 10)
                ADD_FAILURE()
                    << what << " after " << path.items().size() << " picks: "
                    << QStringList(path.items().begin(), path.items().end()).join(QStringLiteral(" | ")).toStdString();
        }
        int count() const { return m_count; }

    private:
        int m_count = 0;
    };

    // Tells whether a group was picked from earlier on this road. Only the first path.length
    // entries are read, so an empty path answers no group.
    bool answered(const ChoicePath& path, int group)
    {
        for (int s = 0; s < path.length; ++s)
            if (path.group[std::size_t(s)] == group)
                return true;
        return false;
    }

    // Looks items up by their text, and one text can stand for several subjects, hence the inner
    // loop. A single subject of the kind among them is enough; a text without a match adds
    // nothing.
    bool offersKind(const PupilRecord& r, const QStringList& items, int kind)
    {
        for (const QString& item : items)
            for (int i : ascending(FindSubjects(r, item)))
                if (r.subject(i).Kind == kind)
                    return true;
        return false;
    }

    // The places count from 1, so element 0 is not looked at. An index of 0 in a place means that
    // it is empty.
    bool sevenBasicSubjects(const PupilRecord& r)
    {
        for (int p = 1; p <= 7; ++p)
            if (r.BasicSubjects[std::size_t(p)] == 0)
                return false;
        return true;
    }

    // Cuts each road at the offer of group 9, where the three advanced subjects are fixed, so that
    // the many continuations through the basic subjects need not be walked.
    TEST(Walk, EveryAdvancedTripleHasACombinationNumber)
    {
        for (int sequence = 1; sequence <= 6; ++sequence) {
            SCOPED_TRACE(sequence);
            int triples = 0;
            std::set<int> numbers;
            // Made anew for each sequence, so the limit of ten printed failures also starts again
            // and one faulty sequence does not hide the next.
            Violations violations;
            ChoiceWalkVisitor visitor;
            visitor.onOffer = [&](const PupilRecord& r, const CourseChoicePage& page, const ChoicePath& path,
                                  int group) {
                // Offers before group 9 return true, as the walk has to go deeper to reach the
                // third advanced subject.
                if (group != 9)
                    return true;
                ++triples;
                numbers.insert(r.CombinationNumber);
                violations.check(r.CombinationNumber != 0, path, "combination number 0");
                violations.check(page.ListBox1.size() == 3, path, "not three advanced subjects listed");
                const TSubjectEntry &a1 = r.advanced(1), &a2 = r.advanced(2), &a3 = r.advanced(3);
                // Two equal areas are allowed: 1, 1, 2 passes and only three alike, such as 1, 1,
                // 1, fail.
                violations.check(!(a1.Area == a2.Area && a2.Area == a3.Area), path, "all in one subject field");
                // Each comparison counts as 0 or 1. One subject of kind 4 gives a sum of 1 and
                // passes, two give 2 and fail.
                violations.check((a1.Kind == 4) + (a2.Kind == 4) + (a3.Kind == 4) <= 1, path, "two social sciences");
                return false; // the basic subjects do not change the number
            };
            WalkChoices(sequence, personalData(0), visitor);
            // Without this, a walk that never reached group 9 would pass with no violations at
            // all.
            EXPECT_GT(triples, 0);
            EXPECT_EQ(violations.count(), 0);
            // Numbers that no triple may get. The set holds those of the current sequence only, so
            // a failure names the sequence through the trace.
            for (int never : { 0, 8, 12, 17 })
                EXPECT_EQ(numbers.count(never), 0u) << never;
        }
    }

    // Checks the state at two moments: whenever a group opens, and when a road has ended. One
    // visitor and one violation counter serve all 24 walks, six sequences times four confessions,
    // so the ten printed failures are shared between them.
    TEST(Walk, EveryRoadKeepsTheInvariants)
    {
        Violations violations;
        ChoiceWalkVisitor visitor;
        visitor.onOffer = [&](const PupilRecord& r, const CourseChoicePage& page, const ChoicePath& path, int group) {
            const QStringList& items = page.RadioGroup[std::size_t(group)].items;
            violations.check(!items.isEmpty(), path, "empty offer");
            // The path holds the picks made before this offer, so the group now opening must not
            // be in it yet.
            violations.check(!answered(path, group), path, "group opened twice");
            violations.check(!page.ButtonVisible[std::size_t(CourseChoice::ConfirmButton(group))], path,
                "OK? visible before a click");
            if (answered(path, ReligionGroup))
                violations.check(!offersKind(r, items, 5), path, "religion offered after the religion step");
            if (answered(path, ArtsGroup) || answered(path, ArtsInYearTwelveGroup))
                violations.check(!offersKind(r, items, 6), path, "arts offered after an arts subject");
            if (group == AdditionalSubjectGroup) {
                violations.check(items.first() == QStringLiteral("keines"), path, "additional offer without keines");
                violations.check(sevenBasicSubjects(r), path, "fewer than seven basic subjects after the arts step");
                // The arts subject stands either in place 7 or in place 8. If place 7 has kind 6,
                // the count must be 7; otherwise the count must be 8 and place 8 must have kind 6.
                const bool seventhIsArts = r.basic(7).Kind == 6;
                violations.check(r.BasicCount == (seventhIsArts ? 7 : 8), path, "basic count at the additional step");
                violations.check(seventhIsArts || r.basic(8).Kind == 6, path, "no arts subject in year 12");
            }
            // Unlike the test above, no road is cut short, since onComplete needs the whole
            // choice.
            return true;
        };
        int roads = 0;
        visitor.onComplete = [&](const PupilRecord& r, const CourseChoicePage& page, const ChoicePath& path) {
            ++roads;
            violations.check(isComplete(page), path, "stuck before the end");
            // The length is tested first, so that an empty path does not lead to index -1.
            violations.check(path.length > 0 && path.group[std::size_t(path.length - 1)] == AdditionalSubjectGroup, path,
                "not ended by the additional subject");
            violations.check(r.CombinationNumber != 0, path, "combination number 0");
            violations.check(r.BasicCount <= 9, path, "more than nine basic subjects");
            violations.check(sevenBasicSubjects(r), path, "fewer than seven basic subjects");
            IndexSet32 seen;
            for (int p = 1; p <= 9; ++p) {
                const int index = r.BasicSubjects[std::size_t(p)];
                // Works in both directions: with a count of 8, places 1 to 8 must be filled and
                // place 9 must be 0. A hole and a leftover entry both fail.
                violations.check((index != 0) == (p <= r.BasicCount), path, "gap in the basic subjects");
                // Index 0 is exempt because empty places repeat it: with a count of 7, places 8
                // and 9 are both 0.
                violations.check(index == 0 || !seen.contains(index), path, "basic subject taken twice");
                seen.add(index);
            }
            // Together with the next check this keeps both figures within 32 to 40, since the
            // first may not exceed the second.
            violations.check(r.WeeklyHours >= 32 && r.WeeklyHours12 <= 40, path, "weekly hours out of range");
            violations.check(r.WeeklyHours12 >= r.WeeklyHours, path, "fewer hours in year 12");
        };
        for (int sequence = 1; sequence <= 6; ++sequence)
            for (int confession = 0; confession <= 3; ++confession)
                WalkChoices(sequence, personalData(confession), visitor);
        EXPECT_GT(roads, 0);
        EXPECT_EQ(violations.count(), 0);
    }

    // What a line of faecherwahl-kombinationen shows of a complete choice.
    QString rowText(const PupilRecord& r, const ChoicePath& path, const std::array<QString, 4>& oralExamTexts)
    {
        // The picks come first, so two choices with the same result but different roads still give
        // different rows.
        QStringList fields(path.items().begin(), path.items().end());
        fields << QString::number(r.CombinationNumber);
        // Takes in all nine places, not just BasicCount of them, so a difference in an unused
        // place shows up too.
        for (int p = 1; p <= 9; ++p)
            fields << r.basic(p).Name;
        // The caller passes these texts in because the two walks get them differently: one from
        // the record's finished texts, the other through OralExamText from the sets.
        for (const QString& text : oralExamTexts)
            fields << text;
        fields << QString::number(r.WeeklyHours) << QString::number(r.WeeklyHours12);
        return fields.join(QLatin1Char('|'));
    }

    // Collects the rows of the full walk first and then holds those of WalkChoiceRows against them
    // one by one. The order counts as well: a row left out early shifts all that follow.
    TEST(Walk, RowsAreTheCompleteChoicesOfTheWalk)
    {
        for (int sequence = 1; sequence <= 6; ++sequence) {
            for (int confession : { 0, 3 }) {
                SCOPED_TRACE(testing::Message() << "sequence " << sequence << ", confession " << confession);
                std::vector<QString> expected;
                ChoiceWalkVisitor visitor;
                visitor.onComplete = [&](const PupilRecord& r, const CourseChoicePage&, const ChoicePath& path) {
                    expected.push_back(
                        rowText(r, path, { r.OralExamNw4, r.OralExamNw5, r.OralExamSp4, r.OralExamSp5 }));
                };
                WalkChoices(sequence, personalData(confession), visitor);

                std::size_t rows = 0;
                int parents = 0;
                int mismatches = 0;
                ChoiceRowVisitor rowVisitor;
                rowVisitor.onParent = [&](const PupilRecord&, const ChoicePath&) { ++parents; };
                rowVisitor.onRow = [&](const PupilRecord& r, const ChoicePath& path) {
                    const QString row = rowText(r, path,
                        { OralExamText(r, r.OralExamNw4Set), OralExamText(r, r.OralExamNw5Set),
                            OralExamText(r, r.OralExamSp4Set), OralExamText(r, r.OralExamSp5Set) });
                    // The bound is tested before the access, so a surplus row counts as a mismatch
                    // instead of reading past the end. Only the first three are printed.
                    if (rows >= expected.size() || row != expected[rows])
                        if (++mismatches <= 3)
                            ADD_FAILURE() << "row " << rows << ": " << row.toStdString();
                    ++rows;
                };
                WalkChoiceRows(sequence, personalData(confession), rowVisitor);
                // Needed beside the mismatches: if the rows merely stop early, those compared are
                // all equal and only the number differs.
                EXPECT_EQ(rows, expected.size());
                EXPECT_EQ(mismatches, 0);
                EXPECT_GT(parents, 0);
                // Fewer parents than rows means that a parent leads to more than one row on
                // average.
                EXPECT_LT(std::size_t(parents), rows);
            }
        }
    }

} // namespace
} // namespace fw::test
