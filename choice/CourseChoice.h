#pragma once
// The course choice as pure code. How the pieces fit:
//
//  - catalogue.h builds the pupil's SubjectTable and the two selection sets (AdvancedEligibleSet,
//    BasicEligibleSet) when the course-choice page is activated.
//  - CourseChoicePage is the state of the page's controls that the rules change: the ten radio groups with
//    their captions, items, selection, visibility and colour, the "OK?" buttons, the labels, the three list
//    boxes and the two edits. The widget page (Form5) only mirrors it.
//  - CourseChoice binds a PupilRecord and a CourseChoicePage and holds the page's handlers. A handler is the
//    whole rule of its step: it records the selected item, removes what the rules exclude from the selection
//    sets, closes its group and opens the next one. A step whose requirement is already met is passed over
//    by calling the next step's handler directly with nothing selected, exactly as the page's buttons would.
//  - WalkChoices runs the handlers over every choice a pupil can make, copying the state at each branch; the
//    tests use it. WalkChoiceRows takes the same roads for the record alone: the state before the last step
//    is computed once and each complete choice derived from it; faecherwahl-kombinationen uses it.
#include "base/PupilRecord.h"

#include <QStringList>
#include <array>
#include <functional>
#include <span>

namespace fw {

// One radio group of the page. white: the background is white (open for a choice), else button face.
struct ChoiceGroup {
    QString caption;
    QStringList items;
    int itemIndex = -1;
    bool visible = false;
    bool white = false;
};

// The controls of the course-choice page that the handlers change, in the state of the page's form when
// default-constructed. Indices are the numbers in the control names; index 0 (and Label6, 7, 9, 11, which
// the page does not have) stay unused.
struct CourseChoicePage {
    CourseChoicePage();

    std::array<ChoiceGroup, 11> RadioGroup; // RadioGroup1..RadioGroup10
    std::array<bool, 13> ButtonVisible {}; // Button2 ("eine Seite vor"), Button3..Button12 ("OK?")
    std::array<bool, 20> LabelVisible {}; // Label1..Label19
    std::array<QString, 20> LabelCaption; // Label1..Label19
    QStringList ListBox1; // "Deine LK"
    QStringList ListBox2; // "Deine GK"
    QStringList ListBox3; // "zus. freiwilliges Fach"
    bool ListBox2Visible = true;
    bool ListBox3Visible = true;
    QString Edit1 = QStringLiteral("Edit1");
    QString Edit2;
    bool Edit2Visible = false;
    // Whether the handlers write the texts that only the pupil reads: the list boxes and the combination
    // number's edit. The walk of every choice for the record alone leaves them out.
    bool textsShown = true;
};

class CourseChoice {
public:
    CourseChoice(PupilRecord& record, CourseChoicePage& page)
        : m_record(record)
        , m_page(page)
    {
    }

    // Resets the whole choice, builds the catalogue from record.LanguageSequence and the personal-data
    // page's confession and sex, and offers the first advanced subject.
    void FormActivate(const PersonalData& personal);

    // The pupil selected item itemIndex of RadioGroup<group> (1..10): shows the group's "OK?" button. A
    // selection that names no item of the group (a click on the frame) does nothing.
    void RadioGroupClick(int group, int itemIndex);

    // The three advanced subjects.
    void Button3Click();
    void Button4Click();
    void Button5Click();
    // The basic-subject chain: 11 religion or ethics, 6 continued language, 7 natural science, 8 second
    // language / second science / Informatik, 9 arts, 12 arts in year 12 only.
    void Button11Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button12Click();
    // The additional voluntary subject; completes the choice.
    void Button10Click();

    // The "OK?" button that confirms RadioGroup<group>, and pressing it.
    static int ConfirmButton(int group) { return group + 2; }
    void Confirm(int group);

    // Called when the choice is complete, after the exam-subject lists are set and before the weekly
    // hours are computed: the summary page fills its text here.
    std::function<void()> prepareSummary;

private:
    template <typename Offered> void openGroup(int group, const QString& caption, Offered offered);
    template <typename OwnUpdates> void takeChosenSubject(int group, OwnUpdates ownUpdates);
    void openAdditionalSubjectGroup(const QString& caption);
    void closeGroup(int group);
    // Closes a basic-subject group and empties the offered names, as every step but the arts step does.
    void closeStep(int group);
    void removeKindFromBasicSubjects(int kind);
    void clearOfferedNames(int last);
    void recordAdvancedSubject(int position, const QString& name, bool socialScienceLast);
    // Records the first or second advanced subject and hands over to the next group, emptied for its offer.
    ChoiceGroup& confirmAdvancedSubject(int position);
    void appendBasicSubject(int index);
    QString offeredName(int position) const;

    PupilRecord& m_record;
    CourseChoicePage& m_page;
};

// The group that waits for the pupil's choice (visible and white), 0 when none does.
int OpenGroup(const CourseChoicePage& page);

// The road taken so far through the page: for each answered group its number and the text of the item picked.
struct ChoicePath {
    static constexpr int MaxSteps = 10;
    std::array<int, MaxSteps> group {};
    std::array<QString, MaxSteps> item;
    int length = 0;
    std::span<const QString> items() const { return { item.data(), std::size_t(length) }; }
};

struct ChoiceWalkVisitor {
    // Optional: a group has been opened; called before its items are tried. Returning false leaves the
    // group's items untried.
    std::function<bool(const PupilRecord&, const CourseChoicePage&, const ChoicePath&, int group)> onOffer;
    // No group is open any more: the choice is complete (or stuck, which the caller can tell by Button2).
    std::function<void(const PupilRecord&, const CourseChoicePage&, const ChoicePath&)> onComplete;
};

// Activates a fresh page for the given language sequence and personal data and tries every item of every
// group that opens, depth first, items in order.
void WalkChoices(int languageSequence, const PersonalData& personal, const ChoiceWalkVisitor& visitor);

// The complete choices of WalkChoices, in the same order, for callers that need the record only.
struct ChoiceRowVisitor {
    // Optional: the last group (the additional subject) has been opened; its rows follow, each this record
    // with the record's part of the last step applied, and path one step longer.
    std::function<void(const PupilRecord&, const ChoicePath&)> onParent;
    // A complete choice (or a stuck one, as WalkChoices reports it). The record is what the last step leaves,
    // except that the joined oral-exam texts (OralExamNw4 ... OralExamSp5) are not made: OralExamText gives
    // them from the sets. The record lives only for the call.
    std::function<void(const PupilRecord&, const ChoicePath&)> onRow;
};
void WalkChoiceRows(int languageSequence, const PersonalData& personal, const ChoiceRowVisitor& visitor);

// The names of the basic subjects at the given positions, joined by "; ", or NoOralExamSubject for none:
// the text of an oral-exam list.
QString OralExamText(const PupilRecord& record, PositionSet16 positions);

} // namespace fw
