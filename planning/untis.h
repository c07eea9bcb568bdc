#pragma once
// The plan handed to the school's timetable program (Untis) as its documented text import ("DIF" files), and
// read back from the same files (format, field sources and the import there: docs/stundenplan.md).
//
//   GPU002.TXT   the lessons: one lesson number per band, each course of the band one coupling line
//   GPU010.TXT   the pupils
//   GPU015.TXT   each pupil's courses (a choice left unplaced: no lesson number, the subject and Kursart only)
//   ZUORDNUNG.CSV our names beside the short names the timetable program gets (its names are limited in length
//                and characters), the number of bands and the course sizes: the key that reads the files back
//
// The DIF files are comma-separated, text in double quotes, UTF-8, CRLF; ZUORDNUNG.CSV is ";"-separated
// UTF-8 with a byte order mark, as the other CSV exports.
#include "planning/kursplan.h"

#include <QByteArray>
#include <QString>

namespace fw::planning {

struct UntisFiles {
    QByteArray lessons; // GPU002.TXT
    QByteArray pupils; // GPU010.TXT
    QByteArray choices; // GPU015.TXT
    QByteArray mapping; // ZUORDNUNG.CSV
};

// The names of the four files in a folder, in the order of UntisFiles.
QStringList untisFileNames();

// The files of a plan (the plan must fit the problem and not be empty).
UntisFiles untisFiles(const Problem& problem, const Plan& plan);

// Writes the four files into `folder` (made when missing), all or none: "" or the German reason.
QString writeUntis(const Problem& problem, const Plan& plan, const QString& folder);

// Reads the files back into the plan they were made from: the bands, the courses (with the rules "Lehrkraft"
// the lessons name), the pupils and their courses. A band or a course the timetable program moved comes back
// moved. False with the German reason naming the file and the line (a file of another plan, a cut file, a
// header, a course not in the plan, a pupil twice). `folder` only names the files in messages.
bool readUntis(const UntisFiles& files, const QString& folder, Kursplan& kursplan, QString& error);
bool openUntis(const QString& folder, Kursplan& kursplan, QString& error);

// A Kursplan file, or the files for the timetable program when `path` names their ZUORDNUNG.CSV: how the
// coordinator opens a plan that comes back from the timetable program.
bool openPlan(const QString& path, Kursplan& kursplan, QString& error);

} // namespace fw::planning
