#pragma once
// The record's part of the last step (the additional subject, the oral-exam lists, the weekly hours),
// shared by its handler (CourseChoice::Button10Click) and the walk for the record alone (ChoiceWalk.cpp),
// which derives each complete choice from the state before the last step. The page's part of that step
// (lists, labels, edits) is the handler's own.
#include "base/PupilRecord.h"

#include <QString>
#include <QStringList>

namespace fw::detail {

// For one combination number, the kinds of basic subject from which the 4th and 5th (oral) exam subject
// come, in the maths-science (Nw) and the language (Sp) exam profile.
struct OralExamRow {
    int number;
    IndexSet32 nw4, nw5, sp4, sp5;
};

// The text of position `position` of OfferedNames; position 0 and positions outside the array name no
// subject.
QString offeredName(const PupilRecord& record, int position);

// Takes the subjects of the additional-subject group's item (some items stand for more than one entry of
// the table) and lists them in listBox when one is given.
void takeAdditionalSubjects(PupilRecord& record, IndexSet32 subjects, QStringList* listBox);

// The oral-exam row of a combination number; numbers without a row have none (nullptr).
const OralExamRow* oralExamRow(int combinationNumber);

// Adds position p of BasicSubjects to the lists whose kinds hold its subject.
void addOralExamCandidate(PupilRecord& record, const OralExamRow& row, int p);

// The candidates for the 4th and 5th exam subject, as positions of BasicSubjects, from scratch.
void setOralExamCandidates(PupilRecord& record);

// Weekly hours of years 11 and 13 and of year 12.
void setWeeklyHours(PupilRecord& record);

} // namespace fw::detail
