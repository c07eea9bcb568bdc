// How many rounds of the planner a year takes, which depends on the seed alone and not on how busy the
// machine is: the round at which every choice was first placed, at which the largest Kursdifferenz first met
// its bound, and at which every criterion did; the figures after the last round and the CPU time.
//
//   planning_rounds FOLDER BANDS SEED ROUNDS [LARGEST]
//
// FOLDER holds wahlen.csv, kurse.csv and regeln.csv as make_planning_year writes them; LARGEST is the
// school's largest course size (--hoechstens). "-" where a round was not reached.
#include "planning/input.h"
#include "planning/planner.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <ctime>

using namespace fw;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: planning_rounds FOLDER BANDS SEED ROUNDS [LARGEST]\n");
        return 2;
    }
    const QDir folder(args[1]);
    planning::Problem problem;
    problem.bands = args[2].toInt();
    problem.largestSize = args.size() > 5 ? args[5].toInt() : 0;
    QString error;
    const auto read = [&](const char* name, auto reader) {
        QByteArray bytes;
        const QString path = folder.filePath(QString::fromLatin1(name));
        return planning::readInputFile(path, bytes, error) && reader(bytes, path, problem, error);
    };
    if (!read("wahlen.csv", planning::readChoices) || !read("kurse.csv", planning::readCourses) || !read("regeln.csv", planning::readRules)) {
        std::fprintf(stderr, "planning_rounds: %s\n", qPrintable(error));
        return 1;
    }
    planning::Settings settings;
    settings.seconds = 1e9; // the rounds end the run, never the clock
    settings.seed = args[3].toULongLong();
    settings.rounds = args[4].toLongLong();
    planning::Planner planner(planning::CompiledProblem(problem), settings);
    long long placed = -1, atBound = -1, optimal = -1;
    const std::clock_t cpu = std::clock();
    const planning::Snapshot result = planner.run([&](const planning::Snapshot& s) {
        const planning::Figures& f = s.figures;
        if (placed < 0 && f.rulesBroken == 0 && f.unplaced == 0)
            placed = s.rounds;
        if (atBound < 0 && f.rulesBroken == 0 && f.unplaced <= s.bounds.unplaced && f.largestDifference() <= s.bounds.largestDifference())
            atBound = s.rounds;
        if (optimal < 0 && planning::meetsBounds(f, s.bounds))
            optimal = s.rounds;
    });
    const auto round = [](long long r) { return r < 0 ? QStringLiteral("-") : QString::number(r); };
    const planning::Figures& f = result.figures;
    std::printf("placed %s | at bound %s | optimal %s | rounds %lld | unplaced %d (%d) | largest difference %d (%d) | "
                "same-band pairs %d (%d) | %s | CPU %.2f s\n",
        qPrintable(round(placed)), qPrintable(round(atBound)), qPrintable(round(optimal)), result.rounds, f.unplaced,
        result.bounds.unplaced, f.largestDifference(), result.bounds.largestDifference(), f.sameBand, result.bounds.sameBand,
        qPrintable(planning::verdictText(result.verdict)), double(std::clock() - cpu) / CLOCKS_PER_SEC);
    return 0;
}
