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
//  - The walk (ChoiceWalk.h) runs the handlers over every choice a pupil can make.
#include "base/PupilRecord.h"

#include <QStringList>
#include <array>
#include <functional>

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

// The controls that the rules speak of, as indices into the page's arrays above. The radio groups, in the
// numbers of the page's form (not in the order the road opens them):
constexpr int FirstAdvancedGroup = 1; // the advanced subjects: groups 1 to 3, one per position
constexpr int ThirdAdvancedGroup = 3;
constexpr int ContinuedLanguageGroup = 4; // "Eine fortgeführte FS aus SI"
constexpr int NaturalScienceGroup = 5; // "Eine Naturwissenschaft"
constexpr int SecondSubjectGroup = 6; // "2. FS / 2. NW / Inf"
constexpr int ArtsGroup = 7; // the arts subject among the seven basic subjects
constexpr int AdditionalSubjectGroup = 8; // the additional voluntary subject, the last step
constexpr int ReligionGroup = 9; // "Religion oder Ethik"
constexpr int ArtsInYearTwelveGroup = 10; // an arts subject in year 12 only
constexpr int GroupCount = 10;
constexpr int AdvancedGroup(int position)
{
    return FirstAdvancedGroup + position - 1;
}
// The buttons: "eine Seite vor"; the "OK?" of each group is CourseChoice::ConfirmButton(group).
constexpr int NextPageButton = 2;
// The labels.
constexpr int AdvancedLabel(int position) // "1. Leistungskurs" ... over the advanced subjects' groups
{
    return position;
}
constexpr int AdvancedListLabel = 4; // "Deine LK"
constexpr int BasicListLabel = 5; // "Deine GK"
constexpr int AdditionalListLabel = 8; // "zus. freiwilliges Fach"
constexpr int WeeklyHoursLabel = 10; // "Wochenstundenzahl:"
constexpr int WrittenExamsLabel = 12;
constexpr int FirstOralExamLabel = 13; // labels 13 to 19: the heading, the two profiles, the four lists
constexpr int MathsScienceProfileLabel = 14;
constexpr int LanguageProfileLabel = 15;
constexpr int OralExamNw4Label = 16;
constexpr int OralExamNw5Label = 17;
constexpr int OralExamSp4Label = 18;
constexpr int OralExamSp5Label = 19;
constexpr int LastLabel = 19;

// The choice is complete: the page offers "eine Seite vor" then and only then. A road that ends without
// it is stuck.
inline bool isComplete(const CourseChoicePage& page)
{
    return page.ButtonVisible[NextPageButton];
}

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

// The names of the basic subjects at the given positions, joined by "; ", or NoOralExamSubject for none:
// the text of an oral-exam list.
QString OralExamText(const PupilRecord& record, PositionSet16 positions);

} // namespace fw
