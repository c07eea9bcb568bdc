#pragma once
// The planning without a window:
//
//   faecherwahl-auswertung (DATEI | --wahlen WAHLEN.csv) --blockung --schienen N [--kurse KURSE.csv]
//       [--regeln REGELN.csv] [--sekunden S] [--startwert Z] --csv ORDNER [--xlsx DATEI] [--pdf DATEI]
//       [--entscheidungen DATEI] [--untis ORDNER]
//   faecherwahl-auswertung --kursplan DATEI (--untis ORDNER | --csv ORDNER | --xlsx DATEI | --pdf DATEI)…
//
// A collection file is read as the evaluation reads it, with the same decisions about pupils saved more than
// once, and exactly the pupils it counts are planned. The second form writes the exports of a saved Kursplan
// file's plan without searching again; DATEI may also be the ZUORDNUNG.CSV of the files for the timetable
// program, which are then read back. --untis writes those files (planning/untis.h).
//
// Exit status: 0 when every choice is placed and every rule holds, 1 when not (the best plan found is still
// written), while a pupil saved with different choices waits for a decision, or when the workbook had to be
// cut; 2 on a usage error or a file that cannot be read or written.
#include <QStringList>

namespace fw::planning {

// True when the command line asks for the planning ("--blockung") or a saved plan's exports ("--kursplan").
bool isPlanningCommand(const QStringList& args);

// Runs it; args[0] is the program. Needs a QGuiApplication (for the PDF). Prints German to stdout/stderr.
int runPlanningCommand(const QStringList& args);

// The German usage lines of the planning, for the program's help.
QString planningUsage();

} // namespace fw::planning
