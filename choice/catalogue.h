#pragma once
// The per-pupil subject catalogue: which subjects exist for this pupil, in which order, with which codes,
// and which of them are still open as advanced or as basic subject. Every later choice step works on the
// indices of this table, so its order is part of the rules: offers list subjects in ascending index order.
#include "base/PupilRecord.h"

#include <QStringList>
#include <QStringView>
#include <bit>

namespace fw {

// Iterates the members of an IndexSet32 in ascending order: for (int i : ascending(set)).
class AscendingMembers {
public:
    class Iterator {
    public:
        explicit Iterator(std::uint32_t bits)
            : m_bits(bits)
        {
        }
        int operator*() const { return std::countr_zero(m_bits); }
        Iterator& operator++()
        {
            m_bits &= m_bits - 1;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_bits != other.m_bits; }

    private:
        std::uint32_t m_bits;
    };
    explicit AscendingMembers(IndexSet32 set)
        : m_bits(set.bits())
    {
    }
    Iterator begin() const { return Iterator(m_bits); }
    Iterator end() const { return Iterator(0); }

private:
    std::uint32_t m_bits;
};
inline AscendingMembers ascending(IndexSet32 set)
{
    return AscendingMembers(set);
}

// All 26 entries back to the unset state (codes 255, empty name). SubjectCount is left alone: the build sets it.
void ResetSubjectTable(PupilRecord& record);

// Appends the pupil's subjects from entry 1 on, for record.LanguageSequence and the personal-data page's
// confession and sex, sets SubjectCount, and assigns ConfessionText and SexText for the listed indices only.
void BuildSubjectTable(PupilRecord& record, const PersonalData& personal);

// Empties both selection sets and fills them from the Usage codes of entries 1..SubjectCount.
void FillEligibleSets(PupilRecord& record);

// The offer for the first advanced subject: appends the names to OfferedNames from position 1 and to items.
void OfferFirstAdvancedSubject(PupilRecord& record, QStringList& items);

// The whole build that the course-choice page runs on activation after the reset of the table.
void BuildCatalogue(PupilRecord& record, const PersonalData& personal, QStringList& firstOfferItems);

// Every entry 1..SubjectCount whose name equals name exactly (case-sensitive, whole string). "Geschichte"
// yields two entries; the caller treats every one as matching.
IndexSet32 FindSubjects(const PupilRecord& record, QStringView name);

} // namespace fw
