#pragma once
// The data record: one line per pupil in "daten.agn", read by the school's own evaluation, which cuts the
// personal data at fixed byte columns and the rest at the "#" marks. Everything here works on bytes in
// Windows-1252, so a field's width in the file is its width in characters as the readers count them.
#include "base/PupilRecord.h"
#include "base/SchoolCareer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <array>

namespace fw {

// Text for the data file in Windows-1252, one byte per code point (after composing, so that a letter
// typed as base letter plus accent is one letter). A character that Windows-1252 cannot hold becomes its
// base letter (from its canonical decomposition, or our own table for letters like "Ł" that have none),
// else "?"; a character outside the Basic Multilingual Plane is one "?", and so is a lone surrogate.
// Line breaks, tabs and other control characters become blanks: the file must keep one record per line.
QByteArray toWindows1252(QStringView text);

// The text with every control character (C0, DEL, C1) and every line or paragraph separator turned into a
// blank, as the data file writes them: what the pupil typed stays on one line and prints no boxes.
QString controlsAsBlanks(QString text);

// The inverse for reading the file back: every byte is one character; the five bytes that Windows-1252
// leaves undefined read as U+FFFD.
QString fromWindows1252(QByteArrayView bytes);

// The coded school-career fields write the record codes of base/SchoolCareer.h; a code outside its table
// writes nothing.
// Widths of the padded fields: the nine personal items before the confession, then the parent, then the
// coded school-career fields in the order above.
inline constexpr std::array<int, 9> PersonalItemWidths { 20, 20, 10, 16, 6, 15, 29, 10, 15 };
inline constexpr int ParentWidth = 20;
inline constexpr std::array<int, 5> CareerFieldWidths { 1, 12, 1, 4, 12 };
// Confession codes by the index of the "Konfession" group, sex codes by the index of "Geschlecht".
inline constexpr std::array<const char*, 4> ConfessionCodes { "#K", "#E", "#S", "#O" };
inline constexpr std::array<const char*, 2> SexCodes { "#W", "#M" };

// "#", the first `width` bytes of `text`, then blanks up to width + 1 bytes in all.
QByteArray PadField(const QByteArray& text, int width);
QByteArray PadField(QStringView text, int width); // converted with toWindows1252 first

// The subject codes by the subject's Name; an empty result writes nothing. The language sequence decides
// between a language continued from class 5 or 6 and one begun in class 9.
QByteArray advancedSubjectCode(const QString& name); // advanced subjects
QByteArray basicSubjectCode(const QString& name, int languageSequence); // basic subjects 1 to 7
QByteArray additionalSubjectCode(const QString& name, int languageSequence); // the voluntary additional subject

// The part of the line that the course choice decides: "#", the combination number, the subject codes,
// the closing mark and the four oral-exam lists.
QByteArray choicePart(const PupilRecord& record);
// The same with the four oral-exam lists (NW4, NW5, SP4, SP5) given, where the record has not joined them.
QByteArray choicePart(const PupilRecord& record, const std::array<QString, 4>& oralExams);

// The whole record line without its line end. Date and time are the texts of the moment of saving in
// the regional short-date and long-time formats.
QByteArray recordLine(
    const PupilRecord& record, const PersonalData& personal, const QString& date, const QString& time);

} // namespace fw
