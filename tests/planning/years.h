#pragma once
// Test years for the planning: years with a planted perfect plan (the bands and their courses are made
// first, then each pupil takes one course in every band), and years that no plan can place.
#include "planning/model.h"

#include <QTextStream>
#include <algorithm>
#include <numeric>
#include <random>

namespace fw::test {

struct PlantedYear {
    planning::Problem problem;
    planning::Plan planted; // places every choice
};

inline const QStringList& subjectNames()
{
    static const QStringList names { "Deutsch", "Mathematik", "Englisch", "Französisch", "Latein", "Spanisch", "Biologie",
        "Chemie", "Physik", "Informatik", "Geschichte", "Erdkunde", "Sozialkunde", "Religion", "Ethik", "Kunst", "Musik",
        "Sport", "Philosophie", "Psychologie", "Wirtschaft", "Darstellendes Spiel", "Astronomie", "Literatur", "Russisch" };
    return names;
}

// `bands` bands, the first `lkBands` for advanced courses ("LK") of `lkSubjects` subjects, the rest for
// basic courses ("GK") of `gkSubjects` subjects; about `courseSize` pupils a course.
inline PlantedYear plantedYear(int pupils, int bands, int lkBands, int lkSubjects, int gkSubjects, int courseSize, unsigned seed)
{
    std::mt19937 rng(seed);
    struct Made {
        int offer;
        int band;
        int size = 0; // pupils seated
    };
    planning::Problem problem;
    problem.bands = bands;
    std::vector<std::vector<int>> bandCourses(static_cast<std::size_t>(bands));
    std::vector<Made> made;
    std::vector<int> perOffer;
    const auto offerIndex = [&](const QString& subject, const QString& kursart) {
        int o = problem.offerByName(subject, kursart);
        if (o < 0) {
            problem.offers.push_back({ subject, kursart, 0, 0, 0, {} });
            perOffer.push_back(0);
            o = int(problem.offers.size()) - 1;
        }
        return o;
    };
    const int perBand = std::max(2, (pupils + courseSize - 1) / courseSize);
    for (int b = 0; b < bands; ++b) {
        const bool lk = b < lkBands;
        const int pool = lk ? lkSubjects : gkSubjects;
        std::vector<int> subjects(static_cast<std::size_t>(pool));
        for (int i = 0; i < pool; ++i)
            subjects[std::size_t(i)] = lk ? i : (i + 3) % int(subjectNames().size());
        std::shuffle(subjects.begin(), subjects.end(), rng);
        for (int i = 0; i < perBand && i < pool; ++i) {
            const int o = offerIndex(subjectNames()[subjects[std::size_t(i)]], lk ? QStringLiteral("LK") : QStringLiteral("GK"));
            bandCourses[std::size_t(b)].push_back(int(made.size()));
            made.push_back({ o, b });
            ++perOffer[std::size_t(o)];
        }
    }
    // Course numbers: the offers' courses one after the other, in the order they were made.
    std::vector<int> courseOf(made.size());
    std::vector<int> used(problem.offers.size(), 0);
    for (std::size_t o = 0; o < problem.offers.size(); ++o)
        problem.offers[o].courses = perOffer[o];
    for (std::size_t m = 0; m < made.size(); ++m)
        courseOf[m] = problem.firstCourse(made[m].offer) + used[std::size_t(made[m].offer)]++;
    PlantedYear year;
    year.planted.bandOfCourse.assign(made.size(), 0);
    for (std::size_t m = 0; m < made.size(); ++m)
        year.planted.bandOfCourse[std::size_t(courseOf[m])] = made[m].band;
    // Each band's courses share its pupils evenly, so parallel courses in any bands differ by at most 1:
    // seats dealt at random, then pupils who got a subject twice swap seats with others until none does.
    std::vector<std::vector<int>> taken(static_cast<std::size_t>(pupils)); // made courses per pupil
    for (int b = 0; b < bands; ++b) {
        const std::vector<int>& here = bandCourses[std::size_t(b)];
        std::vector<int> seat(static_cast<std::size_t>(pupils));
        for (int p = 0; p < pupils; ++p)
            seat[std::size_t(p)] = here[std::size_t(p) % here.size()];
        std::shuffle(seat.begin(), seat.end(), rng);
        const auto clashes = [&](int p, int m) {
            return std::any_of(taken[std::size_t(p)].begin(), taken[std::size_t(p)].end(),
                [&](int t) { return made[std::size_t(t)].offer == made[std::size_t(m)].offer; });
        };
        for (int round = 0; round < 200; ++round) {
            bool any = false;
            for (int p = 0; p < pupils; ++p) {
                if (!clashes(p, seat[std::size_t(p)]))
                    continue;
                any = true;
                const int q = int(rng() % unsigned(pupils));
                if (!clashes(p, seat[std::size_t(q)]) && !clashes(q, seat[std::size_t(p)]))
                    std::swap(seat[std::size_t(p)], seat[std::size_t(q)]);
            }
            if (!any)
                break;
        }
        for (int p = 0; p < pupils; ++p) {
            taken[std::size_t(p)].push_back(seat[std::size_t(p)]);
            ++made[std::size_t(seat[std::size_t(p)])].size;
        }
    }
    for (int p = 0; p < pupils; ++p) {
        planning::Pupil pupil { QStringLiteral("Schüler %1").arg(p + 1, 3, 10, QLatin1Char('0')), {} };
        std::vector<int> courses;
        std::vector<int>& mine = taken[std::size_t(p)];
        std::sort(mine.begin(), mine.end(), [&](int a, int b) { return made[std::size_t(a)].offer < made[std::size_t(b)].offer; });
        mine.erase(std::unique(mine.begin(), mine.end(), [&](int a, int b) { return made[std::size_t(a)].offer == made[std::size_t(b)].offer; }), mine.end());
        for (int m : mine) {
            pupil.choices.push_back(made[std::size_t(m)].offer);
            courses.push_back(courseOf[std::size_t(m)]);
        }
        problem.pupils.push_back(pupil);
        year.planted.courseOfChoice.push_back(courses);
    }
    year.problem = problem;
    return year;
}

// The CSV files of a year, as a coordinator would write them.
inline QByteArray choicesCsv(const planning::Problem& problem)
{
    QString text = QStringLiteral("Schüler;Fach;Kursart\n");
    for (const planning::Pupil& p : problem.pupils)
        for (int o : p.choices)
            text += QStringLiteral("%1;%2;%3\n").arg(p.name, problem.offers[std::size_t(o)].subject, problem.offers[std::size_t(o)].kursart);
    return text.toUtf8();
}

inline QByteArray coursesCsv(const planning::Problem& problem)
{
    QString text = QStringLiteral("Fach;Kursart;Kurse\n");
    for (const planning::Offer& o : problem.offers)
        text += QStringLiteral("%1;%2;%3\n").arg(o.subject, o.kursart).arg(o.courses);
    return text.toUtf8();
}

inline QByteArray rulesCsv(const std::vector<planning::Rule>& rules)
{
    QString text = QStringLiteral("Regel;A;B\n");
    for (const planning::Rule& r : rules)
        text += QStringLiteral("%1;%2;%3\n").arg(planning::ruleKindName(r.kind), r.a, r.b);
    return text.toUtf8();
}

// Five subjects of one course each, chosen in pairs around a ring: no three share a pupil, yet two
// bands cannot hold them (an odd ring needs three). Only a proof shows it.
inline planning::Problem oddRingYear()
{
    planning::Problem problem;
    problem.bands = 2;
    for (int i = 0; i < 5; ++i)
        problem.offers.push_back({ subjectNames()[i], QStringLiteral("GK"), 1, 0, 0, {} });
    for (int i = 0; i < 5; ++i)
        for (int n = 0; n < 3; ++n)
            problem.pupils.push_back({ QStringLiteral("Ring %1-%2").arg(i + 1).arg(n + 1), { i, (i + 1) % 5 } });
    return problem;
}

} // namespace fw::test
