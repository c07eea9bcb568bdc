// What the search's stop check costs: the same engine steps on a real-shaped year, once asking a stop
// signal with a deadline (the clock read at every step, as the planner runs them) and once with no stop
// signal at all (the floor), alternated; prints the medians of wall and CPU time and the ratio.
//
//   planning_engine_steps [PUPILS] [SEED] [STEPS] [SAMPLES]
#include "planning/search.h"
#include "real_years.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

using namespace fw;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int pupils = args.size() > 1 ? args[1].toInt() : 200;
    const unsigned seed = args.size() > 2 ? args[2].toUInt() : 1;
    const long long steps = args.size() > 3 ? args[3].toLongLong() : 3000;
    const int samples = args.size() > 4 ? args[4].toInt() : 7;
    test::RealYear real = test::realShapedYear(pupils, seed);
    planning::Problem problem = real.year.problem;
    problem.rules = real.rules;
    planning::detail::Compiled compiled;
    QString error;
    if (!planning::detail::compile(problem, compiled, error)) {
        std::fprintf(stderr, "planning_engine_steps: %s\n", qPrintable(error));
        return 1;
    }
    planning::detail::StopSignal stop;
    stop.deadline = std::chrono::steady_clock::now() + std::chrono::hours(24);
    // Wall and CPU seconds of `steps` steps from the same start, with or without the stop signal.
    const auto sample = [&](bool checked) {
        planning::detail::Engine engine(problem, compiled, seed);
        if (checked)
            engine.stopOn(stop);
        engine.startRandom();
        engine.polish();
        const auto wall = std::chrono::steady_clock::now();
        const std::clock_t cpu = std::clock();
        engine.run(steps);
        return std::make_pair(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            double(std::clock() - cpu) / CLOCKS_PER_SEC);
    };
    std::vector<double> wall[2], cpu[2];
    for (int i = 0; i < samples; ++i)
        for (int checked : { i % 2, 1 - i % 2 }) {
            const auto [w, c] = sample(checked != 0);
            wall[checked].push_back(w);
            cpu[checked].push_back(c);
        }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::printf("real-shaped year, %d pupils, seed %u: %lld steps, %d samples each, medians\n", pupils, seed, steps, samples);
    std::printf("no stop check (floor): %.3f s wall, %.3f s CPU, %.0f steps/s\n", median(wall[0]), median(cpu[0]), steps / median(wall[0]));
    std::printf("stop signal with deadline: %.3f s wall, %.3f s CPU, %.0f steps/s\n", median(wall[1]), median(cpu[1]), steps / median(wall[1]));
    std::printf("ratio to the floor: %.3f wall, %.3f CPU\n", median(wall[1]) / median(wall[0]), median(cpu[1]) / median(cpu[0]));
    return 0;
}
