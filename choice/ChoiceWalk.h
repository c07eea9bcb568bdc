#pragma once
// Every choice a pupil can make, by running the course-choice page's handlers (CourseChoice.h) over every
// item of every group that opens. WalkChoices copies the state at each branch and shows the page as well;
// the tests and the re-check of a record line use it. WalkChoiceRows takes the same roads for the record
// alone: the state before the last step is computed once and each complete choice derived from it;
// faecherwahl-kombinationen uses it.
#include "choice/CourseChoice.h"

#include <array>
#include <functional>
#include <span>

namespace fw {

// The road taken so far through the page: for each answered group its number, the text of the item picked
// and the entry of the subject table that item was offered from (the first of its name; 0 for an item
// that names no subject, "keines").
struct ChoicePath {
    static constexpr int MaxSteps = 10;
    std::array<int, MaxSteps> group {};
    std::array<QString, MaxSteps> item;
    std::array<int, MaxSteps> subject {};
    int length = 0;
    std::span<const QString> items() const { return { item.data(), std::size_t(length) }; }
};

struct ChoiceWalkVisitor {
    // Optional: a group has been opened; called before its items are tried. Returning false leaves the
    // group's items untried.
    std::function<bool(const PupilRecord&, const CourseChoicePage&, const ChoicePath&, int group)> onOffer;
    // No group is open any more: the choice is complete (or stuck, which isComplete tells).
    std::function<void(const PupilRecord&, const CourseChoicePage&, const ChoicePath&)> onComplete;
    // Optional: before an item of an open group is tried, with the state that offers it and the path that
    // ends with that item (its group, text and subject entry). Returning false leaves the item untried,
    // before its state is made: for a caller that can tell from the item alone that no road it wants
    // goes there.
    std::function<bool(const PupilRecord&, const ChoicePath&)> onItem;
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
    // Optional: a state in which no group is open but the choice is not complete (isComplete); without it,
    // such a state comes to onRow as above.
    std::function<void(const PupilRecord&, const ChoicePath&)> onStuck;
    // Optional, as ChoiceWalkVisitor::onOffer, for every group but the last.
    std::function<bool(const PupilRecord&, const CourseChoicePage&, const ChoicePath&, int group)> onOffer;
    // Optional, as ChoiceWalkVisitor::onItem, for every group but the last.
    std::function<bool(const PupilRecord&, const ChoicePath&)> onItem;
};
void WalkChoiceRows(int languageSequence, const PersonalData& personal, const ChoiceRowVisitor& visitor);

} // namespace fw
