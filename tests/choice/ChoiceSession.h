#pragma once
// A pupil in front of the course-choice page: activates it, then picks items by their text in whichever
// group is open, the way the page's clicks and "OK?" buttons drive the model.
#include "choice/CourseChoice.h"
#include "choice/catalogue.h"

#include <gtest/gtest.h>
#include <ostream>

// Readable failure messages for names and lists of names.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace fw::test {

// Names in a QStringList form for readable comparisons.
using Names = QStringList;

inline PersonalData personalData(int confessionIndex, int sexIndex = 0)
{
    PersonalData personal;
    personal.confessionIndex = confessionIndex;
    personal.sexIndex = sexIndex;
    return personal;
}

class ChoiceSession {
public:
    explicit ChoiceSession(int languageSequence, int confessionIndex = 0, int sexIndex = 0)
    {
        record.LanguageSequence = languageSequence;
        choice.FormActivate(personalData(confessionIndex, sexIndex));
    }
    ChoiceSession(const ChoiceSession&) = delete;
    ChoiceSession& operator=(const ChoiceSession&) = delete;

    int openGroup() const { return OpenGroup(page); }
    const ChoiceGroup& group(int number) const { return page.RadioGroup[std::size_t(number)]; }
    Names offer() const { return openGroup() == 0 ? Names() : group(openGroup()).items; }

    // Clicks the item with this text in the open group and presses its "OK?". Returns false (and records a
    // failure) when no group is open or the item is not offered.
    bool pick(const QString& item)
    {
        const int number = openGroup();
        const int index = number == 0 ? -1 : int(group(number).items.indexOf(item));
        if (index < 0) {
            ADD_FAILURE() << "not offered: " << item.toStdString() << " in group " << number << " ("
                          << offer().join(QStringLiteral(", ")).toStdString() << ")";
            return false;
        }
        choice.RadioGroupClick(number, index);
        choice.Confirm(number);
        return true;
    }
    bool pickAll(const Names& items)
    {
        for (const QString& item : items)
            if (!pick(item))
                return false;
        return true;
    }

    // Names at BasicSubjects positions 1..9, an empty position as the empty text.
    Names basicPositions() const
    {
        Names names;
        for (int p = 1; p <= 9; ++p)
            names.append(record.basic(p).Name);
        return names;
    }
    Names basicSubjects() const
    {
        Names names;
        for (int p = 1; p <= record.BasicCount && p <= 9; ++p)
            names.append(record.basic(p).Name);
        return names;
    }
    int indexOf(const QString& name) const
    {
        const IndexSet32 found = FindSubjects(record, name);
        return found.isEmpty() ? 0 : *ascending(found).begin();
    }

    PupilRecord record;
    CourseChoicePage page;
    CourseChoice choice { record, page };
};

} // namespace fw::test
