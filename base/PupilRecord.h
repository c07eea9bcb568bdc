#pragma once
// The pupil record: the program-wide values that the pages hand to each other, and the state of the
// course choice that the summary, the sheets and the data record read. One instance lives for the whole
// run (fw::Pupil, declared with the pages); the core functions take a record by reference so that
// tests and tools can hold as many as they like.
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace fw {

// A fixed-width bit set of small non-negative integers. Numbers outside 0..Bits-1 are never members:
// adding one has no effect and testing one finds it absent.
template <typename Word, int Bits> class BitSet {
public:
    constexpr BitSet() = default;
    constexpr BitSet(std::initializer_list<int> members)
    {
        for (int m : members)
            add(m);
    }
    constexpr void add(int i)
    {
        if (i >= 0 && i < Bits)
            m_bits = Word(m_bits | (Word(1) << i));
    }
    constexpr void remove(int i)
    {
        if (i >= 0 && i < Bits)
            m_bits = Word(m_bits & ~(Word(1) << i));
    }
    constexpr bool contains(int i) const { return i >= 0 && i < Bits && (m_bits >> i) & 1u; }
    constexpr void clear() { m_bits = 0; }
    constexpr bool isEmpty() const { return m_bits == 0; }
    // Every member of this set is also a member of other.
    constexpr bool within(BitSet other) const { return (m_bits & ~other.m_bits) == 0; }
    constexpr Word bits() const { return m_bits; }
    constexpr bool operator==(const BitSet&) const = default;

private:
    Word m_bits = 0;
};

using IndexSet32 = BitSet<std::uint32_t, 32>; // subject indices, kind codes
using PositionSet16 = BitSet<std::uint16_t, 16>; // positions of BasicSubjects

// One subject of the per-pupil catalogue; 255 and an empty name mark an unset entry.
struct TSubjectEntry {
    std::uint8_t Area = 255;
    std::uint8_t Kind = 255;
    std::uint8_t Usage = 255; // 0 basic only, 1 advanced only, 2 both
    QString Name;
    bool operator==(const TSubjectEntry&) const = default;
};

// Codes of TSubjectEntry::Kind.
namespace Kind {
    enum : std::uint8_t {
        Sport = 0,
        ContinuedLanguage = 1, // first or second foreign language, learned from class 5 or 6
        ThirdLanguage = 2, // foreign language begun in class 9
        NaturalScience = 3,
        SocialScience = 4,
        Religion = 5, // religion or ethics
        Arts = 6,
        German = 7,
        Mathematics = 8,
        Informatics = 9,
        Spanish = 10, // begun in the upper level
        Latin5 = 11, // "Latein (5-stündig)", begun in the upper level
    };
}

// Codes of TSubjectEntry::Area.
namespace Area {
    enum : std::uint8_t { None = 0, LanguagesArts = 1, SocialSciences = 2, MathsSciences = 3 };
}

// Codes of TSubjectEntry::Usage.
namespace Usage {
    enum : std::uint8_t { BasicOnly = 0, AdvancedOnly = 1, Both = 2 };
}

// The language sequence of a pupil with one foreign language only (Englisch from class 5): the special
// conditions of the regulation apply, and Englisch and "Latein (5-stündig)" are compulsory.
constexpr int OnlyEnglishSequence = 6;

constexpr int SubjectTableSize = 26; // entries 0..25; entry 0 is never filled
constexpr int OfferedNamesSize = 26; // positions 1..25 are used
inline const QString NoOralExamSubject = QStringLiteral(" - - - - ");

struct PupilRecord {
    // School career: the selected item's index plus 1; 0 or below means not answered.
    std::int32_t SchoolInClass10 = 0;
    std::int32_t RepeatedYear = 0;
    std::int32_t CurrentClass = 0;
    std::int32_t LanguageSequence = 0;

    // Written by the course-choice page from the personal-data page's groups.
    QString ConfessionText;
    QString SexText;

    // The course choice.
    std::array<TSubjectEntry, SubjectTableSize> SubjectTable {};
    std::int32_t SubjectCount = 0;
    IndexSet32 AdvancedEligibleSet;
    IndexSet32 BasicEligibleSet;
    std::array<QString, OfferedNamesSize> OfferedNames {}; // positions 1..25
    std::array<std::uint8_t, 4> AdvancedSubjects {}; // positions 1..3, 0 = none
    std::array<std::uint8_t, 10> BasicSubjects {}; // positions 1..9, 0 = none
    std::int32_t BasicCount = 0;
    std::int32_t NaturalScienceCount = 0;
    std::int32_t ForeignLanguageCount = 0;
    std::int32_t InformaticsCount = 0;
    IndexSet32 AdvancedKindSet;
    std::int32_t CombinationNumber = 0;

    // Completion.
    PositionSet16 OralExamNw4Set, OralExamNw5Set, OralExamSp4Set, OralExamSp5Set;
    QString OralExamNw4, OralExamNw5, OralExamSp4, OralExamSp5;
    std::int32_t WeeklyHours = 0;
    std::int32_t WeeklyHours12 = 0;

    // The entry at index i; an index outside the table reads as the empty entry 0.
    const TSubjectEntry& subject(int index) const
    {
        return (index > 0 && index < SubjectTableSize) ? SubjectTable[std::size_t(index)] : SubjectTable[0];
    }
    const TSubjectEntry& basic(int position) const { return subject(BasicSubjects[std::size_t(position)]); }
    const TSubjectEntry& advanced(int position) const { return subject(AdvancedSubjects[std::size_t(position)]); }
};

// Position 8 holds an arts subject taken in year 12 only (the pupil had no arts subject among the seven).
inline bool artsInYearTwelve(const PupilRecord& record)
{
    return record.basic(8).Kind == Kind::Arts;
}

// The index of the additional voluntary subject, 0 for none. After an arts subject as seventh basic
// subject, position 8 holds it; otherwise position 8 holds the arts subject of year 12 and position 9 it.
inline int additionalSubjectIndex(const PupilRecord& record)
{
    return record.BasicSubjects[artsInYearTwelve(record) ? 9 : 8];
}

// What the personal-data page holds in its controls and other pages read there.
struct PersonalData {
    std::array<QString, 11> rows {}; // grid value rows 1..10; index 0 unused
    int confessionIndex = -1; // "Konfession": 0 katholisch, 1 evangelisch, 2 andere, 3 keine
    int sexIndex = -1; // "Geschlecht": 0 weiblich, 1 männlich
};

// The start page's two hidden settings (selected item index of "speichern?" and "drucken?").
struct RunSettings {
    int save = 2; // 0 nein, 1 C:\daten.agn, 2 H:\daten.agn
    int print = 2; // 0 nein, 1 one sheet, 2 three sheets
};

} // namespace fw
