#pragma once
// The summary text of the last page: 25 labels of 24 characters each, padded with dots, so that in a
// fixed-pitch font every value starts in column 25; after them at most two extra lines for the arts
// subject of year 12 and the voluntary additional subject.
#include "base/PupilRecord.h"

#include <QString>
#include <QStringList>

namespace fw {

constexpr int SummaryLabelWidth = 24;
constexpr int SummaryTemplateLineCount = 25;

// The 25 template lines the text box holds before the summary is built.
QStringList summaryTemplate();

// The texts of the school career on the summary; empty for a code outside the table.
QString summarySchoolText(int schoolInClass10); // 1 "TBG" ... 5 "Reg.schule"
QString summaryClassText(int currentClass); // 1 "10a" ... 5 "??"
QString summaryLanguageSequenceText(int languageSequence); // 1 "F, E " ... 6 "E "

// Rebuilds the summary from the text box's current lines and returns the new lines. Lines 1 to 24 are cut
// back to their labels and line 25 is replaced; lines an earlier run added after line 25 stay as empty
// lines, and the new extra lines follow them.
QStringList BereiteMemo(const QStringList& memoLines, const PupilRecord& record, const PersonalData& personal);

} // namespace fw
