#pragma once
// A plan explained for its coordinator: what the figures stand for, named by subject and Kursart, as data
// for a window and as German text for the printed plan and the command line. Every function here reads a
// Problem and a Plan that fits it (as measure() does) and changes nothing.
#include "planning/model.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace fw::planning {

// "Mathematik GK": an offer as a person reads it.
QString offerName(const Problem& problem, int offer);

// "BI-GK": an offer in a list of many. The subject is abbreviated only where the collection file has a code
// of its own for it ("Biologie" is "bi" there), else it stands in full ("Astronomie-GK"); two subjects that
// would share a short name both keep their full names.
QString offerShortName(const Problem& problem, int offer);

// The three groups the differences are shown in: advanced courses (Kursart "LK"), basic courses ("GK"),
// and whatever other Kursart a school's CSV names.
enum class KursartGroup { Advanced, Basic, Other };
KursartGroup kursartGroup(const QString& kursart);
QString kursartGroupName(KursartGroup group); // "Leistungskurse", "Grundkurse", "Andere Kursarten"

// An offer with two or more parallel courses and their sizes, in course order (course 1, 2, …).
struct OfferSizes {
    int offer = -1;
    std::vector<int> sizes;
    int difference = 0; // largest minus smallest size
};

// The differences of one size, with the offers that have it.
struct DifferenceCount {
    int difference = 0;
    std::vector<int> offers; // in the order of offerSizes()
};
struct DifferenceGroup {
    KursartGroup group = KursartGroup::Basic;
    std::vector<DifferenceCount> counts; // largest difference first; only differences that occur
};

// A choice the plan leaves out ("Nichtwahl"), with what stands in its way.
struct Nichtwahl {
    int pupil = -1;
    int choice = -1; // index into the pupil's choices
    int offer = -1;
    QString reason; // unplacedReason()
    std::vector<int> blockedBy; // the offers of the pupil's courses in the bands of this offer's courses
};

// The Nichtwahlen of one offer, and the offers they collide with, how often.
struct Collision {
    int offer = -1;
    std::vector<Nichtwahl> nichtwahlen; // in pupil order
    std::vector<std::pair<int, int>> with; // (offer, Nichtwahlen it blocks), most first
};

// One band ("Schiene"): its courses, the pupils who sit in one of them, and the offers with more than one
// course in it (a pupil of such an offer can take only one of them).
struct BandSummary {
    int band = 0; // from 0
    std::vector<int> courses; // in course order
    int pupils = 0;
    std::vector<std::pair<int, int>> repeated; // (offer, its courses in this band) where 2 or more
};

// One pupil's plan: his course in each band, his Nichtwahlen.
struct PupilPlan {
    int pupil = -1;
    std::vector<int> courseInBand; // per band the course he sits in, -1 where he has none
    std::vector<Nichtwahl> nichtwahlen;
};

struct PlanReport {
    std::vector<OfferSizes> sizes; // largest difference first, as Figures::differences; a tie in offer order
    std::vector<DifferenceGroup> histogram; // advanced, basic, other; a group without parallel courses left out
    std::vector<Collision> collisions; // most Nichtwahlen first; a tie in offer order
    int nichtwahlen = 0;
    QStringList brokenRules; // brokenRules()
    std::vector<BandSummary> bands; // every band, an empty one too
};

PlanReport planReport(const CompiledProblem& problem, const Plan& plan);
PupilPlan pupilPlan(const CompiledProblem& problem, const Plan& plan, int pupil);

// The German lines of each part. A name list longer than `names` offers is cut with "…" (0: never).
QString offerSizesText(const Problem& problem, const OfferSizes& sizes); // "Mathematik GK: 24, 23, 21"
QString differenceText(const Problem& problem, const DifferenceCount& count, int names = 0); // "Differenz 2: 10x (BI-GK, …)"
QString collisionText(const Problem& problem, const Collision& collision); // "Physik LK: 2 Nichtwahlen, kollidiert mit …"
QString nichtwahlText(const Problem& problem, const Nichtwahl& nichtwahl); // "Muster, Max: Physik LK – kein Kurs …"
QString bandText(const Problem& problem, const BandSummary& band, const std::vector<int>& courseSizes);

// The whole report as text, one section after another with a heading line each; `withPupils` lists every
// Nichtwahl under its collision (else only the collisions' counts).
QStringList reportText(const Problem& problem, const Plan& plan, const PlanReport& report, bool withPupils = true);

} // namespace fw::planning
