#pragma once
// The data record: one line per pupil in "daten.agn", read by the school's own evaluation, which cuts the
// personal data at fixed byte columns and the rest at the "#" marks. Everything here works on bytes in
// Windows-1252, so a field's width in the file is its width in characters as the readers count them.
#include "base/PupilRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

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

// "#", the first `width` bytes of `text`, then blanks up to width + 1 bytes in all.
QByteArray PadField(const QByteArray& text, int width);
QByteArray PadField(QStringView text, int width); // converted with toWindows1252 first

// The subject codes by the subject's Name; an empty result writes nothing. The language sequence decides
// between a language continued from class 5 or 6 and one begun in class 9.
QByteArray advancedSubjectCode(const QString& name); // advanced subjects
QByteArray basicSubjectCode(const QString& name, int languageSequence); // basic subjects 1 to 7
QByteArray additionalSubjectCode(const QString& name, int languageSequence); // the voluntary additional subject

// The whole record line without its line end. Date and time are the texts of the moment of saving in
// the regional short-date and long-time formats.
QByteArray recordLine(
    const PupilRecord& record, const PersonalData& personal, const QString& date, const QString& time);

} // namespace fw
