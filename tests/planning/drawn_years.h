#pragma once
// Test years drawn the way pupils choose, not planted: unlike years.h and real_years.h no plan is made first,
// so nothing in the year's shape follows the bands. Each pupil takes three advanced subjects and the basic
// courses an Oberstufe asks of him (German, maths and a language unless advanced, religion or ethics, history,
// a science, an art, sport for most) and a few of his own; the subjects' popularity is skewed (a few subjects
// draw most pupils) and shuffled anew for every seed, the number of bands is 11 to 14, most pupils leave a
// band or two free. The courses are what "Kurse vorschlagen" would open for a largest size drawn from 21 to
// 26 (a subject too few pupils chose is not offered and its choices are dropped, as a school does); two rare
// basic courses also take an additional course of their subject taught together with them; a few courses are
// fixed to a band at random. Whether every choice can be placed is not known in advance: some of these years
// can be planned whole, some cannot, which is what a coordinator meets.
#include "years.h"

#include <cmath>
#include <map>
#include <set>

namespace fw::test {

struct DrawnYear {
    planning::Problem problem;
    std::vector<planning::Rule> rules;
};

// `bands` 0: drawn from 11 to 14.
inline DrawnYear drawnYear(int pupils, unsigned seed, int bands = 0)
{
    std::mt19937 rng(seed * 7919u + 17u);
    const auto below = [&](int n) { return int(rng() % unsigned(std::max(1, n))); };
    const auto chance = [&](int percent) { return below(100) < percent; };
    if (bands <= 0)
        bands = 11 + below(4);
    // Skewed popularity: weights falling as 1/rank^1.3 over a shuffled order of the subjects.
    const auto skewed = [&](QStringList names) {
        std::shuffle(names.begin(), names.end(), rng);
        std::vector<std::pair<QString, double>> weights;
        for (int i = 0; i < names.size(); ++i)
            weights.push_back({ names[i], 1.0 / std::pow(double(i + 1), 1.3) });
        return weights;
    };
    const auto pick = [&](const std::vector<std::pair<QString, double>>& weights, const std::set<QString>& taken) {
        double total = 0;
        for (const auto& [name, w] : weights)
            total += taken.count(name) ? 0.0 : w;
        if (total <= 0)
            return QString();
        double at = double(rng() % 1000000u) / 1000000.0 * total;
        for (const auto& [name, w] : weights) {
            if (taken.count(name))
                continue;
            at -= w;
            if (at < 0)
                return name;
        }
        for (const auto& [name, w] : weights)
            if (!taken.count(name))
                return name;
        return QString();
    };
    const QStringList languages { "Englisch", "Französisch", "Latein", "Spanisch", "Russisch" };
    const QStringList sciences { "Biologie", "Chemie", "Physik", "Informatik" };
    const QStringList society { "Geschichte", "Erdkunde", "Sozialkunde", "Wirtschaft" };
    const QStringList arts { "Kunst", "Musik", "Darstellendes Spiel" };
    const auto lkWeights = skewed({ "Deutsch", "Mathematik", "Englisch", "Biologie", "Geschichte", "Chemie", "Physik",
        "Erdkunde", "Kunst", "Französisch", "Sozialkunde", "Informatik", "Sport", "Musik", "Latein", "Spanisch" });
    const auto languageWeights = skewed(languages);
    const auto scienceWeights = skewed(sciences);
    const auto societyWeights = skewed(society);
    const auto artWeights = skewed(arts);
    const auto electiveWeights = skewed({ "Philosophie", "Psychologie", "Astronomie", "Literatur", "Informatik", "Wirtschaft",
        "Spanisch", "Erdkunde", "Sozialkunde", "Musik", "Chemie", "Physik" });
    const int religion = 50 + below(40); // percent of pupils in religion rather than ethics

    // Each pupil's subjects with their Kursart.
    std::vector<std::vector<std::pair<QString, QString>>> chosen(static_cast<std::size_t>(pupils));
    for (auto& mine : chosen) {
        std::set<QString> taken;
        const auto take = [&](const QString& subject, const char* kursart) {
            if (subject.isEmpty() || taken.count(subject))
                return;
            taken.insert(subject);
            mine.push_back({ subject, QString::fromLatin1(kursart) });
        };
        // At least one of German, maths, a language among the advanced subjects, as the rules of the upper
        // level ask; the other two as the pupil likes.
        const QString first = pick({ { "Deutsch", 1.0 }, { "Mathematik", 1.2 }, { "Englisch", 0.9 }, { "Französisch", 0.15 } }, taken);
        take(first, "LK");
        while (int(taken.size()) < 3) {
            const QString s = pick(lkWeights, taken);
            if (s.isEmpty())
                break;
            take(s, "LK");
        }
        take(QStringLiteral("Deutsch"), "GK");
        take(QStringLiteral("Mathematik"), "GK");
        if (!std::any_of(languages.begin(), languages.end(), [&](const QString& l) { return taken.count(l); }))
            take(chance(85) ? QStringLiteral("Englisch") : pick(languageWeights, taken), "GK");
        if (chance(25))
            take(pick(languageWeights, taken), "GK"); // a second language
        take(chance(religion) ? QStringLiteral("Religion") : QStringLiteral("Ethik"), "GK");
        take(QStringLiteral("Geschichte"), "GK");
        take(pick(societyWeights, taken), "GK");
        if (!std::any_of(sciences.begin(), sciences.end(), [&](const QString& s) { return taken.count(s); }))
            take(pick(scienceWeights, taken), "GK");
        if (chance(55))
            take(pick(scienceWeights, taken), "GK");
        take(pick(artWeights, taken), "GK");
        if (chance(90))
            take(QStringLiteral("Sport"), "GK");
        for (int extra = below(3); extra > 0 && int(mine.size()) < bands - 1; --extra)
            take(pick(electiveWeights, taken), "GK");
        while (int(mine.size()) > bands - 1) // a free band for everyone but the fullest timetables
            mine.pop_back();
    }
    // The offers a school opens: a subject and Kursart chosen by at least 6 pupils (an advanced course by 8).
    std::map<std::pair<QString, QString>, int> demand;
    for (const auto& mine : chosen)
        for (const auto& c : mine)
            ++demand[c];
    DrawnYear year;
    planning::Problem& problem = year.problem;
    problem.bands = bands;
    const int largest = 21 + below(6);
    for (const auto& [offer, n] : demand) {
        if (n < (offer.second == QLatin1String("LK") ? 8 : 6))
            continue;
        problem.offers.push_back({ offer.first, offer.second, std::max(1, (n + largest - 1) / largest), 0, 0, {} });
    }
    for (int p = 0; p < pupils; ++p) {
        planning::Pupil pupil { QStringLiteral("Schüler %1").arg(p + 1, 3, 10, QLatin1Char('0')), {} };
        for (const auto& [subject, kursart] : chosen[std::size_t(p)]) {
            const int o = problem.offerByName(subject, kursart);
            if (o >= 0)
                pupil.choices.push_back(o);
        }
        problem.pupils.push_back(pupil);
    }
    // Two single basic courses of a small subject also teach it as an additional course ("ZK"): a third of
    // their pupils take it so, in a course of its own that shares the band.
    std::vector<int> singles;
    for (int o = 0; o < int(problem.offers.size()); ++o)
        if (problem.offers[std::size_t(o)].kursart == QLatin1String("GK") && problem.offers[std::size_t(o)].courses == 1)
            singles.push_back(o);
    std::shuffle(singles.begin(), singles.end(), rng);
    singles.resize(std::min<std::size_t>(2, singles.size()));
    for (int gk : singles) {
        problem.offers.push_back({ problem.offers[std::size_t(gk)].subject, QStringLiteral("ZK"), 1, 0, 0, {} });
        const int zk = int(problem.offers.size()) - 1;
        int seen = 0;
        for (planning::Pupil& pupil : problem.pupils)
            for (int& o : pupil.choices)
                if (o == gk && seen++ % 3 == 1)
                    o = zk;
        year.rules.push_back({ planning::RuleKind::CoursesTogether, problem.courseName(problem.firstCourse(gk)),
            problem.courseName(problem.firstCourse(zk)), {} });
    }
    year.rules.push_back({ planning::RuleKind::KursartInBands, QStringLiteral("LK"), QStringLiteral("1-3"), {} });
    // A few basic courses fixed to a band, as a shared teacher or a sports hall demands.
    std::set<int> fixed;
    for (int i = 0; i < 50 && fixed.size() < 3; ++i) {
        const int course = below(problem.courseCount());
        const planning::Offer& offer = problem.offers[std::size_t(problem.offerOfCourse(course))];
        if (offer.kursart != QLatin1String("GK") || fixed.count(course)
            || std::count(singles.begin(), singles.end(), problem.offerOfCourse(course)))
            continue;
        year.rules.push_back({ planning::RuleKind::CourseInBand, problem.courseName(course), QString::number(4 + below(bands - 3)), {} });
        fixed.insert(course);
    }
    return year;
}

} // namespace fw::test
