#pragma once
// The exports of a plan: CSV (as the evaluation's other views), XLSX and a PDF for printing.
#include "evaluation/collection.h"
#include "planning/planner.h"

#include <QString>
#include <vector>

namespace fw::planning {

// The five views in the order of the exports: "schienenplan" (Schiene;Kurs;Fach;Kursart;Schüler),
// "kurslisten" (Kurs;Schiene;Schüler), "schuelerplan" (Schüler;Schiene 1;…), "nichtwahlen"
// (Schüler;Fach;Kursart;Grund), "kennzahlen" (Kennzahl;Wert). Where a rule names teachers, the band plan
// and the course lists get a column "Lehrkraft" at the end.
std::vector<evaluation::Table> planTables(const CompiledProblem& problem, const Snapshot& result, quint64 seed);

// The band plan, the figures and one list per course on A4. Needs a QGuiApplication.
QString writePlanPdf(const CompiledProblem& problem, const Snapshot& result, const QString& source, const QString& path);

} // namespace fw::planning
