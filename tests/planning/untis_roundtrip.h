#pragma once
// The round trip through the files for the timetable program: the files a plan was exported to are read back
// (planning/untis.h), the plan read is saved as a Kursplan file and exported again by the program's own
// command line (--kursplan … --csv), and the CSVs must say what the planned plan's CSVs say; the independent
// checker (checker.h) then confirms the plan read.
#include "checker.h"
#include "planning/kursplan.h"
#include "planning/untis.h"

#include <QDir>
#include <QProcess>

namespace fw::test {

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

inline ProgramRun runProgram(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(300000);
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// The faults of the round trip; empty when the plan came back as it was planned. `plannedCsv` holds the CSVs
// of the planned plan, `work` is a folder for the files made on the way.
inline QStringList untisRoundTripFaults(const QString& program, const QString& untisFolder, const QString& plannedCsv,
    const std::vector<QStringList>& choices, const std::vector<QStringList>& rules, const QString& work)
{
    planning::Kursplan read;
    QString error;
    if (!planning::openUntis(untisFolder, read, error))
        return { QStringLiteral("nicht gelesen: ") + error };
    const QString saved = QDir(work).filePath(QStringLiteral("zurueck.kursplan"));
    if (const QString e = planning::saveKursplan(read, saved); !e.isEmpty())
        return { e };
    const QString again = QDir(work).filePath(QStringLiteral("zurueck"));
    const ProgramRun run = runProgram(program, { QStringLiteral("--kursplan"), saved, QStringLiteral("--csv"), again });
    if (run.exitCode != 0 && run.exitCode != 1)
        return { QStringLiteral("--kursplan: %1 %2").arg(run.exitCode).arg(run.err) };
    QStringList faults;
    for (const char* name : { "schienenplan.csv", "kurslisten.csv", "schuelerplan.csv", "nichtwahlen.csv" }) {
        const QByteArray before = fileBytes(QDir(plannedCsv).filePath(QLatin1String(name)));
        if (before.isEmpty() || before != fileBytes(QDir(again).filePath(QLatin1String(name))))
            faults << QStringLiteral("%1 sagt nach dem Rückweg etwas anderes").arg(QLatin1String(name));
    }
    faults << checkPlan(again, choices, rules).faults;
    return faults;
}

} // namespace fw::test
