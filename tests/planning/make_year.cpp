// Writes a test year for the planning as the CSV files a coordinator would write:
//
//   make_planning_year KIND SEED FOLDER [PUPILS]
//
// KIND: "geplant" (a planted year: 11 bands, the first 3 for advanced courses; 200 pupils unless given),
// "jahrgang" (a real-sized year: 150 pupils with 12 choices, 12 bands, a few courses fixed to their
// planted band), "gross" (a large year: 15 choices each, 15 bands, the first 3 for advanced courses; 1000
// pupils unless given), "echt" (a real-shaped year, tests/planning/real_years.h: 12 bands, subjects of very
// different popularity, two kinds of basic course merged, 4 courses fixed; 180 pupils unless given), "gezogen"
// (a year drawn as pupils choose, tests/planning/drawn_years.h: no planted plan, skewed popularity, 11 to 14
// bands, courses as proposed; 200 pupils unless given), "ring" (five single courses chosen pairwise around a
// ring with 2 bands: only a proof shows it cannot be planned). Writes wahlen.csv, kurse.csv, regeln.csv and schienen.txt (the bands).
#include "drawn_years.h"
#include "real_years.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

using namespace fw;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: make_planning_year geplant|jahrgang|echt|gezogen|gross|ring SEED FOLDER [PUPILS]\n");
        return 2;
    }
    const unsigned seed = args[2].toUInt();
    planning::Problem problem;
    std::vector<planning::Rule> rules;
    if (args[1] == QLatin1String("ring")) {
        problem = test::oddRingYear();
    } else if (args[1] == QLatin1String("jahrgang")) {
        const test::PlantedYear year = test::plantedYear(args.size() > 4 ? args[4].toInt() : 150, 12, 3, 8, 22, 24, seed);
        problem = year.problem;
        rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
        for (int c = 0; c < problem.courseCount() && !year.planted.empty(); c += problem.courseCount() / 4)
            rules.push_back({ planning::RuleKind::CourseInBand, problem.courseName(c),
                QString::number(year.planted.bandOfCourse[std::size_t(c)] + 1), {} });
    } else if (args[1] == QLatin1String("gross")) {
        problem = test::plantedYear(args.size() > 4 ? args[4].toInt() : 1000, 15, 3, 8, 22, 24, seed).problem;
        rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
    } else if (args[1] == QLatin1String("echt")) {
        test::RealYear year = test::realShapedYear(args.size() > 4 ? args[4].toInt() : 180, seed);
        problem = year.year.problem;
        rules = year.rules;
    } else if (args[1] == QLatin1String("gezogen")) {
        test::DrawnYear year = test::drawnYear(args.size() > 4 ? args[4].toInt() : 200, seed);
        problem = year.problem;
        rules = year.rules;
    } else if (args[1] == QLatin1String("geplant")) {
        problem = test::plantedYear(args.size() > 4 ? args[4].toInt() : 200, 11, 3, 8, 20, 22, seed).problem;
        rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
    } else {
        std::fprintf(stderr, "make_planning_year: unknown kind %s\n", qPrintable(args[1]));
        return 2;
    }
    QDir().mkpath(args[3]);
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(args[3]).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "make_planning_year: cannot write %s\n", qPrintable(file.fileName()));
            std::exit(1);
        }
    };
    write(QStringLiteral("wahlen.csv"), test::choicesCsv(problem));
    write(QStringLiteral("kurse.csv"), test::coursesCsv(problem));
    write(QStringLiteral("regeln.csv"), test::rulesCsv(rules));
    write(QStringLiteral("schienen.txt"), QByteArray::number(problem.bands) + "\n");
    return 0;
}
