#pragma once
// The coded answers of the school-career page, one table per question and one row per item: the text the
// page offers, the code the data record writes, and the texts of the summary and of the printed sheets.
// The record keeps an answer as the selected item's index plus 1, so code c is row c - 1. Every reader of
// a code goes through these tables; a text that differs between the places differs here, side by side.
//
// Every text is UTF-8. The record's codes are plain ASCII, so they are their own Windows-1252.
#include "base/PupilRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>

namespace fw {

struct SchoolRow {
    const char* item; // the page's item
    const char* recordType; // the record's school type ("G" Gymnasium, "R" Realschule)
    const char* record; // the record's school code
    const char* summary;
    const char* sheet;
};

struct ClassRow {
    const char* item;
    const char* record; // the summary shows the record's code
    const char* sheet;
};

struct RepeatedYearRow {
    const char* item;
    const char* record;
    const char* sheet;
};

struct LanguageSequenceRow {
    const char* item;
    const char* record; // four letters, one per language, "X" for none
    const char* summary;
    const char* sheet;
};

inline constexpr std::size_t SchoolCount = 5;
inline constexpr std::size_t ClassCount = 5;
inline constexpr std::size_t RepeatedYearCount = 3;
inline constexpr std::size_t LanguageSequenceCount = 6;

inline constexpr std::array<SchoolRow, SchoolCount> Schools { {
    { "Talbrunn-Gymnasium", "G", "TBG", "TBG", "TBG" },
    { "Realschule plus Kelm", "R", "RSK", "RSK", "RSK" },
    { "ein anderes Gymnasium", "G", "Gymnasium", "anderes Gymnasium", "Gymnasium" },
    { "eine andere Realschule (plus) ", "R", "Realschule", "andere Realschule", "Realschule" },
    { "eine regionale Schule", "R", "Reg.schule", "Reg.schule", "Reg.schule" },
} };

inline constexpr std::array<ClassRow, ClassCount> Classes { {
    { "Klasse 10a", "10a", "Klasse 10a" },
    { "Klasse 10b", "10b", "Klasse 10b" },
    { "Klasse 10c", "10c", "Klasse 10c" },
    { "Klasse 10d", "10d", "Klasse 10d" },
    { "keine", "??", "Klasse ??" },
} };

inline constexpr std::array<RepeatedYearRow, RepeatedYearCount> RepeatedYears { {
    { "weder die 10-te noch die 11-te Klasse", " ", "weder Klasse 10 noch 11!" },
    { "die 10-te Klasse", "Z", "Klasse 10" },
    { "die Jahrgangsstufe 11", "E", "Klasse 11" },
} };

inline constexpr std::array<LanguageSequenceRow, LanguageSequenceCount> LanguageSequences { {
    { "1. Fs: Französisch ; 2. Fs: Englisch; keine 3. Fremdsprache bis Ende 10", "F, E, X, X ", "F, E ",
        "Französisch, dann Englisch" },
    { "1. Fs: Französisch ; 2. Fs: Englisch; 9. bis Ende 10. Klasse Latein", "F, E, L, X ", "F, E, L ",
        "Französisch, Englisch, Latein" },
    { "1. Fs: Latein; 2. Fs: Englisch; keine 3. Fremdsprache bis Ende 10", "L, E, X, X ", "L, E ",
        "Latein, dann Englisch" },
    { "1. Fs: Latein; 2. Fs: Englisch; 9. bis Ende 10. Klasse Französisch", "L, E, F, X ", "L, E, F ",
        "Latein, Englisch, Französisch" },
    { "1. Fs: Englisch; 2. Fs: Französisch; keine 3. Fremdsprache bis Ende 10", "E, F, X, X ", "E, F ",
        "Englisch, Französisch" },
    { "Nur eine Fremdsprache (Englisch) von 5 bis 10", "E, X, X, X ", "E ", "nur Englisch" },
} };

namespace career {

    // Every text of every row is given: a row left short would leave a null pointer, which std::array
    // fills in without a word.
    template <typename Row, std::size_t N, typename... Fields>
    constexpr bool complete(const std::array<Row, N>& table, Fields... fields)
    {
        for (const Row& row : table)
            if (((row.*fields == nullptr) || ...))
                return false;
        return true;
    }

} // namespace career

static_assert(career::complete(
    Schools, &SchoolRow::item, &SchoolRow::recordType, &SchoolRow::record, &SchoolRow::summary, &SchoolRow::sheet));
static_assert(career::complete(Classes, &ClassRow::item, &ClassRow::record, &ClassRow::sheet));
static_assert(
    career::complete(RepeatedYears, &RepeatedYearRow::item, &RepeatedYearRow::record, &RepeatedYearRow::sheet));
static_assert(career::complete(LanguageSequences, &LanguageSequenceRow::item, &LanguageSequenceRow::record,
    &LanguageSequenceRow::summary, &LanguageSequenceRow::sheet));
// The last sequence is the one with Englisch alone.
static_assert(OnlyEnglishSequence == int(LanguageSequenceCount));

// The row of code `code` (1-based), nullptr for a code outside the table.
template <typename Row, std::size_t N> constexpr const Row* careerRow(const std::array<Row, N>& table, int code)
{
    return code >= 1 && code <= int(N) ? &table[std::size_t(code - 1)] : nullptr;
}

// One text of the row of code `code`, empty for a code outside the table.
template <typename Row, std::size_t N>
QString careerText(const std::array<Row, N>& table, int code, const char* Row::*field)
{
    const Row* row = careerRow(table, code);
    return row ? QString::fromUtf8(row->*field) : QString();
}

// One text of every row, in the table's order: a group's items.
template <typename Row, std::size_t N> QStringList careerTexts(const std::array<Row, N>& table, const char* Row::*field)
{
    QStringList texts;
    texts.reserve(qsizetype(N));
    for (const Row& row : table)
        texts.append(QString::fromUtf8(row.*field));
    return texts;
}

} // namespace fw
