#include "choice/ChoiceWalk.h"

#include "choice/LastStep.h"
#include "choice/catalogue.h"

#include <optional>
#include <vector>

namespace fw {

namespace {

    using namespace detail;

    struct WalkState {
        PupilRecord record;
        CourseChoicePage page;
    };
    // The state of one level. A child is copy-constructed from its parent rather than assigned: QString's
    // copy constructor is inline and touches nothing for the literal names, its assignment is a library call
    // for each of the hundred strings, which made the copy the most expensive part of the walk.
    using WalkLevel = std::optional<WalkState>;

    // Every field of the record that the last step writes, to put a state back as it was.
    struct LastStepFields {
        explicit LastStepFields(const PupilRecord& r)
            : basicEligible(r.BasicEligibleSet)
            , basicSubjects(r.BasicSubjects)
            , basicCount(r.BasicCount)
            , oralExamSets { r.OralExamNw4Set, r.OralExamNw5Set, r.OralExamSp4Set, r.OralExamSp5Set }
            , weeklyHours(r.WeeklyHours)
            , weeklyHours12(r.WeeklyHours12)
        {
        }
        void restore(PupilRecord& r) const
        {
            r.BasicEligibleSet = basicEligible;
            r.BasicSubjects = basicSubjects;
            r.BasicCount = basicCount;
            r.OralExamNw4Set = oralExamSets[0];
            r.OralExamNw5Set = oralExamSets[1];
            r.OralExamSp4Set = oralExamSets[2];
            r.OralExamSp5Set = oralExamSets[3];
            r.WeeklyHours = weeklyHours;
            r.WeeklyHours12 = weeklyHours12;
        }

        IndexSet32 basicEligible;
        std::array<std::uint8_t, 10> basicSubjects;
        std::int32_t basicCount;
        std::array<PositionSet16, 4> oralExamSets;
        std::int32_t weeklyHours, weeklyHours12;
    };

    // The first entry of the table named `name`, 0 for none.
    int firstSubject(const PupilRecord& record, const QString& name)
    {
        const IndexSet32 subjects = FindSubjects(record, name);
        return subjects.isEmpty() ? 0 : *ascending(subjects).begin();
    }

    // The entries of the table that bear the name of entry `index`: some items stand for more than one
    // entry ("Geschichte"). The subject table does not change during a walk, so each is looked up once per
    // walk, by the entry's index, rather than compared with the whole table for each of the hundreds of
    // thousands of rows.
    class NamesakesOf {
    public:
        IndexSet32 operator()(const PupilRecord& record, int index)
        {
            std::optional<IndexSet32>& entry = m_entries[std::size_t(index)];
            if (!entry)
                entry = FindSubjects(record, record.subject(index).Name);
            return *entry;
        }

    private:
        std::array<std::optional<IndexSet32>, SubjectTableSize> m_entries {};
    };

    struct RowWalk {
        const ChoiceRowVisitor& visitor;
        NamesakesOf namesakes;
    };

    // The rows of one state in which the last group waits: each item applied to the record in place, shown
    // to the visitor, and taken back again. The oral-exam lists of the subjects taken so far are made once;
    // a row only adds the positions its own subject fills.
    void visitRows(PupilRecord& record, const QStringList& items, ChoicePath& path, RowWalk& rows)
    {
        if (rows.visitor.onParent)
            rows.visitor.onParent(record, path);
        // Item 0 is "keines"; item j from 1 on is the j-th entry still open as a basic subject, as the group
        // was filled (CourseChoice::openAdditionalSubjectGroup).
        std::array<int, SubjectTableSize> offered {};
        int count = 0;
        for (int i : ascending(record.BasicEligibleSet))
            if (i <= record.SubjectCount && count + 1 < SubjectTableSize)
                offered[std::size_t(++count)] = i;
        setOralExamCandidates(record);
        const LastStepFields parent(record);
        const OralExamRow* exams = oralExamRow(record.CombinationNumber);
        ++path.length;
        const std::size_t step = std::size_t(path.length - 1);
        for (int j = 0; j < items.size(); ++j) {
            const int subject = j <= count ? offered[std::size_t(j)] : 0;
            path.group[step] = AdditionalSubjectGroup;
            path.item[step] = items[j];
            path.subject[step] = subject;
            if (subject != 0)
                takeAdditionalSubjects(record, rows.namesakes(record, subject), nullptr);
            if (exams)
                for (int p = 1; p <= 9; ++p)
                    if (parent.basicSubjects[std::size_t(p)] == 0 && record.BasicSubjects[std::size_t(p)] != 0)
                        addOralExamCandidate(record, *exams, p);
            setWeeklyHours(record);
            if (rows.visitor.onRow)
                rows.visitor.onRow(record, path);
            parent.restore(record);
        }
        --path.length;
    }

    // One level per answered group: a child copies its parent's state, picks one item and confirms it. The
    // last item of a group needs the parent's state no more, so it goes on in that state without a copy.
    // With rows given, a state in which the last group waits is handed to visitRows instead.
    void walkFrom(
        std::vector<WalkLevel>& levels, int depth, ChoicePath& path, const ChoiceWalkVisitor& visitor, RowWalk* rows)
    {
        WalkState& here = *levels[std::size_t(depth)];
        const int group = OpenGroup(here.page);
        if (group == 0 || path.length >= ChoicePath::MaxSteps) {
            if (rows && rows->visitor.onStuck && !isComplete(here.page))
                rows->visitor.onStuck(here.record, path);
            else if (rows && rows->visitor.onRow)
                rows->visitor.onRow(here.record, path);
            else if (!rows && visitor.onComplete)
                visitor.onComplete(here.record, here.page, path);
            return;
        }
        if (rows && group == AdditionalSubjectGroup) {
            visitRows(here.record, here.page.RadioGroup[std::size_t(group)].items, path, *rows);
            return;
        }
        if (visitor.onOffer && !visitor.onOffer(here.record, here.page, path, group))
            return;

        const int count = int(here.page.RadioGroup[std::size_t(group)].items.size());
        for (int j = 0; j < count; ++j) {
            const bool last = j == count - 1;
            const int childDepth = last ? depth : depth + 1;
            WalkLevel& child = levels[std::size_t(childDepth)];
            const std::size_t step = std::size_t(path.length);
            path.group[step] = group;
            path.item[step] = here.page.RadioGroup[std::size_t(group)].items[j];
            path.subject[step] = firstSubject(here.record, path.item[step]);
            ++path.length;
            if (visitor.onItem && !visitor.onItem(here.record, path)) {
                --path.length;
                continue;
            }
            if (!last)
                child.emplace(here);
            CourseChoice choice(child->record, child->page);
            choice.RadioGroupClick(group, j);
            choice.Confirm(group);
            walkFrom(levels, childDepth, path, visitor, rows);
            --path.length;
        }
    }

    void walk(int languageSequence, const PersonalData& personal, const ChoiceWalkVisitor& visitor, RowWalk* rows)
    {
        std::vector<WalkLevel> levels(ChoicePath::MaxSteps + 1);
        levels[0].emplace();
        levels[0]->record.LanguageSequence = languageSequence;
        levels[0]->page.textsShown = !rows;
        CourseChoice(levels[0]->record, levels[0]->page).FormActivate(personal);
        ChoicePath path;
        walkFrom(levels, 0, path, visitor, rows);
    }

} // namespace

void WalkChoices(int languageSequence, const PersonalData& personal, const ChoiceWalkVisitor& visitor)
{
    walk(languageSequence, personal, visitor, nullptr);
}

void WalkChoiceRows(int languageSequence, const PersonalData& personal, const ChoiceRowVisitor& visitor)
{
    RowWalk rows { visitor, {} };
    walk(languageSequence, personal, ChoiceWalkVisitor { visitor.onOffer, {}, visitor.onItem }, &rows);
}

} // namespace fw
