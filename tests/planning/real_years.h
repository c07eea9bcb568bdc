#pragma once
// Test years shaped like a real Oberstufe, unlike the even years of years.h: German, maths and English for
// everyone, subjects of very different popularity (one to a dozen courses), a few rare subjects with a
// single small course, basic courses of two kinds taught together in one course, a few courses fixed to
// their band, 12 bands with the first 3 for advanced courses. A plan that places every choice with parallel
// courses within one pupil of each other exists by construction: the bands and their courses are made
// first, then every pupil takes one course in every band.
#include "years.h"

#include <cmath>
#include <map>

namespace fw::test {

struct RealYear {
    PlantedYear year;
    std::vector<planning::Rule> rules;
};

inline RealYear realShapedYear(int pupils, unsigned seed)
{
    std::mt19937 rng(seed);
    const auto below = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    constexpr int Bands = 12, LkBands = 3;
    const int perBand = std::max(4, int(std::lround(pupils / 21.0))); // courses in every band
    struct Slot {
        QString subject;
        QString kursart;
    };
    std::vector<std::vector<Slot>> grid(Bands);
    // The three subjects everyone takes: as many courses as a band has, some of them advanced.
    const QStringList core { "Deutsch", "Mathematik", "Englisch" };
    const int coreLk[] = { 1, 2, 1 };
    for (int s = 0; s < 3; ++s) {
        std::vector<int> lkBands { 0, 1, 2 };
        std::shuffle(lkBands.begin(), lkBands.end(), rng);
        for (int i = 0; i < coreLk[s]; ++i)
            grid[std::size_t(lkBands[std::size_t(i)])].push_back({ core[s], QStringLiteral("LK") });
        // The basic courses in distinct bands as far as there are bands, least filled bands first.
        std::vector<int> gk;
        for (int b = LkBands; b < Bands; ++b)
            gk.push_back(b);
        for (int i = 0; i < perBand - coreLk[s]; ++i) {
            if (i % int(gk.size()) == 0)
                std::shuffle(gk.begin(), gk.end(), rng);
            int best = gk[std::size_t(i % int(gk.size()))];
            grid[std::size_t(best)].push_back({ core[s], QStringLiteral("GK") });
        }
    }
    // The other subjects by popularity: a weight, and whether it has advanced courses.
    struct Popular {
        const char* subject;
        int weight;
        bool lk;
    };
    const Popular others[] = { { "Biologie", 12, true }, { "Geschichte", 9, true }, { "Sport", 8, false }, { "Erdkunde", 6, true },
        { "Sozialkunde", 6, false }, { "Chemie", 5, true }, { "Physik", 4, true }, { "Religion", 4, false }, { "Kunst", 3, true },
        { "Französisch", 3, true }, { "Ethik", 2, false }, { "Spanisch", 2, false }, { "Informatik", 2, true }, { "Musik", 2, false },
        { "Latein", 1, false }, { "Philosophie", 1, false }, { "Psychologie", 1, false }, { "Darstellendes Spiel", 1, false },
        { "Astronomie", 1, false } };
    for (int b = 0; b < Bands; ++b) {
        const bool lk = b < LkBands;
        while (int(grid[std::size_t(b)].size()) < perBand) {
            int total = 0;
            // No subject twice in a band, and none with more courses than a band has (no pupil takes one twice).
            const auto eligible = [&](const Popular& p) {
                if (lk && !p.lk)
                    return false;
                int courses = 0;
                for (const auto& band : grid)
                    for (const Slot& s : band)
                        courses += s.subject == QLatin1String(p.subject);
                for (const Slot& s : grid[std::size_t(b)])
                    if (s.subject == QLatin1String(p.subject))
                        return false;
                return courses < perBand - 1;
            };
            for (const Popular& p : others)
                total += eligible(p) ? p.weight * p.weight : 0;
            int pick = below(total);
            for (const Popular& p : others) {
                if (!eligible(p))
                    continue;
                pick -= p.weight * p.weight;
                if (pick < 0) {
                    grid[std::size_t(b)].push_back({ QString::fromUtf8(p.subject), lk ? QStringLiteral("LK") : QStringLiteral("GK") });
                    break;
                }
            }
        }
    }
    // Seats: each band's pupils split evenly among its courses, then swapped until no pupil has a subject
    // twice (as far as swaps reach; a subject left twice is dropped from the pupil's choices).
    std::vector<std::vector<std::pair<int, int>>> taken(static_cast<std::size_t>(pupils)); // per pupil: band, slot
    for (int b = 0; b < Bands; ++b) {
        const int k = int(grid[std::size_t(b)].size());
        std::vector<int> seat(static_cast<std::size_t>(pupils));
        for (int p = 0; p < pupils; ++p)
            seat[std::size_t(p)] = p % k;
        std::shuffle(seat.begin(), seat.end(), rng);
        const auto clashes = [&](int p, int slot) {
            for (const auto& [band, s] : taken[std::size_t(p)])
                if (grid[std::size_t(band)][std::size_t(s)].subject == grid[std::size_t(b)][std::size_t(slot)].subject)
                    return true;
            return false;
        };
        for (int round = 0; round < 400; ++round) {
            bool any = false;
            for (int p = 0; p < pupils; ++p) {
                if (!clashes(p, seat[std::size_t(p)]))
                    continue;
                any = true;
                const int q = below(pupils);
                if (!clashes(p, seat[std::size_t(q)]) && !clashes(q, seat[std::size_t(p)]))
                    std::swap(seat[std::size_t(p)], seat[std::size_t(q)]);
            }
            if (!any)
                break;
        }
        for (int p = 0; p < pupils; ++p)
            if (!clashes(p, seat[std::size_t(p)]))
                taken[std::size_t(p)].push_back({ b, seat[std::size_t(p)] });
    }
    // Basic courses of two kinds taught together: in two rare subjects' single basic course, some pupils
    // take it as an additional course ("ZK"), a Kursart of its own whose course shares the band.
    std::map<QString, int> count;
    for (const auto& band : grid)
        for (const Slot& s : band)
            ++count[s.subject + QLatin1Char(';') + s.kursart];
    std::vector<std::pair<int, int>> mergeable; // band, slot
    for (int b = LkBands; b < Bands; ++b)
        for (int s = 0; s < int(grid[std::size_t(b)].size()); ++s)
            if (count[grid[std::size_t(b)][std::size_t(s)].subject + QStringLiteral(";GK")] == 1)
                mergeable.push_back({ b, s });
    std::shuffle(mergeable.begin(), mergeable.end(), rng);
    mergeable.resize(std::min<std::size_t>(2, mergeable.size()));

    RealYear real;
    planning::Problem& problem = real.year.problem;
    problem.bands = Bands;
    const auto offerOf = [&](const QString& subject, const QString& kursart) {
        int o = problem.offerByName(subject, kursart);
        if (o < 0) {
            problem.offers.push_back({ subject, kursart, 0, 0, 0, {} });
            o = int(problem.offers.size()) - 1;
        }
        return o;
    };
    // Offers and their courses in a stable order: by band and slot.
    std::vector<std::vector<int>> offerOfSlot(Bands), zkOfSlot(Bands);
    for (int b = 0; b < Bands; ++b)
        for (const Slot& s : grid[std::size_t(b)]) {
            const int o = offerOf(s.subject, s.kursart);
            ++problem.offers[std::size_t(o)].courses;
            offerOfSlot[std::size_t(b)].push_back(o);
            zkOfSlot[std::size_t(b)].push_back(-1);
        }
    for (const auto& [b, s] : mergeable) {
        const int o = offerOf(grid[std::size_t(b)][std::size_t(s)].subject, QStringLiteral("ZK"));
        problem.offers[std::size_t(o)].courses = 1;
        zkOfSlot[std::size_t(b)][std::size_t(s)] = o;
    }
    std::vector<int> next(problem.offers.size(), 0);
    std::vector<std::vector<int>> courseOfSlot(Bands);
    real.year.planted.bandOfCourse.assign(std::size_t(problem.courseCount()), 0);
    for (int b = 0; b < Bands; ++b)
        for (int o : offerOfSlot[std::size_t(b)]) {
            const int course = problem.firstCourse(o) + next[std::size_t(o)]++;
            courseOfSlot[std::size_t(b)].push_back(course);
            real.year.planted.bandOfCourse[std::size_t(course)] = b;
        }
    for (const auto& [b, s] : mergeable) {
        const int zk = problem.firstCourse(zkOfSlot[std::size_t(b)][std::size_t(s)]);
        real.year.planted.bandOfCourse[std::size_t(zk)] = b;
        real.rules.push_back({ planning::RuleKind::CoursesTogether, problem.courseName(courseOfSlot[std::size_t(b)][std::size_t(s)]),
            problem.courseName(zk), {} });
    }
    std::vector<int> zkTaken(problem.offers.size(), 0);
    for (int p = 0; p < pupils; ++p) {
        planning::Pupil pupil { QStringLiteral("Schüler %1").arg(p + 1, 3, 10, QLatin1Char('0')), {} };
        std::vector<int> courses;
        for (const auto& [b, s] : taken[std::size_t(p)]) {
            int o = offerOfSlot[std::size_t(b)][std::size_t(s)];
            int course = courseOfSlot[std::size_t(b)][std::size_t(s)];
            // Every third pupil of a merged course takes it as the additional kind, so that neither stays empty.
            const int zk = zkOfSlot[std::size_t(b)][std::size_t(s)];
            if (zk >= 0 && zkTaken[std::size_t(zk)]++ % 3 == 1) {
                o = zk;
                course = problem.firstCourse(zk);
            }
            pupil.choices.push_back(o);
            courses.push_back(course);
        }
        problem.pupils.push_back(pupil);
        real.year.planted.courseOfChoice.push_back(courses);
    }
    // A few courses fixed to their planted band, as timetables and shared teachers demand.
    real.rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
    for (int i = 0; i < 4; ++i) {
        const int course = below(problem.courseCount());
        real.rules.push_back({ planning::RuleKind::CourseInBand, problem.courseName(course),
            QString::number(real.year.planted.bandOfCourse[std::size_t(course)] + 1), {} });
    }
    return real;
}

} // namespace fw::test
