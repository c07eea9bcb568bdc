#pragma once
// The "Kursplan" file: the choices, the course plan, the bands, the rules and (when there is one) the plan,
// as a text file the coordinator saves and opens again (format: docs/kursplan.md).
#include "planning/model.h"

#include <QByteArray>
#include <QString>

namespace fw::planning {

struct Kursplan {
    Problem problem;
    Plan plan; // may be empty
};

// The file's bytes (UTF-8, LF).
QByteArray kursplanBytes(const Kursplan& kursplan);
// Reads a Kursplan; false with the German reason (naming the line) when the text is not one.
bool readKursplan(const QByteArray& bytes, const QString& fileName, Kursplan& kursplan, QString& error);

// Written to a temporary file beside it and renamed into place; "" or the German reason it failed.
QString saveKursplan(const Kursplan& kursplan, const QString& path);
bool openKursplan(const QString& path, Kursplan& kursplan, QString& error);

} // namespace fw::planning
