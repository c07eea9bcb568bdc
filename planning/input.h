#pragma once
// Reading a year's choices, its course plan and its rules from the CSV files a coordinator writes in a
// spreadsheet (";" between cells, UTF-8 with or without a byte order mark, or Windows-1252; a header line).
// Every fault is reported in German with the file's name and the line.
#include "planning/model.h"

#include <QByteArray>
#include <QString>

namespace fw::planning {

// WAHLEN.csv: "Schüler;Fach;Kursart", one row per choice. Fills offers (one course each, to be planned
// by proposeCourses or a KURSE.csv) and pupils; false with the reason in `error`.
bool readChoices(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error);

// KURSE.csv: "Fach;Kursart;Kurse", optionally ";Mindestens;Höchstens". Sets the courses of the offers it
// names; every offer that pupils chose must have a row.
bool readCourses(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error);

// REGELN.csv: "Regel;A;B". Appends to problem.rules; the texts are checked against the problem by validate().
bool readRules(const QByteArray& bytes, const QString& fileName, Problem& problem, QString& error);

// A file's bytes; false with the German reason when it cannot be read or is no regular file.
bool readInputFile(const QString& path, QByteArray& bytes, QString& error);

} // namespace fw::planning
