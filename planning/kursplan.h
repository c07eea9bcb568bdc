#pragma once
// The "Kursplan" file: the choices, the course plan, the bands, the rules, (when there is one) the plan and
// the variants kept from earlier searches, as a text file the coordinator saves and opens again (format:
// docs/kursplan.md).
#include "planning/model.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace fw::planning {

// More variants than a coordinator compares are refused when read; the tab keeps no more.
constexpr int MostVariants = 100;

// A plan kept to compare and choose from: the result of one "Blocken", or a plan the coordinator changed.
struct Variant {
    QString name; // "Blocken 3"
    QDateTime made; // local time, to the second
    quint64 seed = 0; // of the search that made it
    Plan plan; // never empty
};

struct Kursplan {
    Problem problem;
    Plan plan; // may be empty
    std::vector<Variant> variants; // in the order they were made
};

// The file's bytes (UTF-8, LF).
QByteArray kursplanBytes(const Kursplan& kursplan);
// Reads a Kursplan; false with the German reason (naming the line) when the text is not one.
bool readKursplan(const QByteArray& bytes, const QString& fileName, Kursplan& kursplan, QString& error);

// Written to a temporary file beside it and renamed into place; "" or the German reason it failed.
QString saveKursplan(const Kursplan& kursplan, const QString& path);
bool openKursplan(const QString& path, Kursplan& kursplan, QString& error);

} // namespace fw::planning
