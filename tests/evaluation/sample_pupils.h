/*
 * Draws the pupils in two passes from one seeded random generator. samplePupils first gives each
 * pupil a walk, a pair of language sequence and confession, then lets sampleChoices run each walk
 * that occurs and deals its records out to that walk's pupils. Personal items and the moment of
 * saving are added last, and collectionFile joins the finished lines. Since all draws share the
 * generator, adding or reordering one changes the data that follows for the same seed.
 */
#pragma once
// Random pupils whose choices are complete choices of the course-choice walk, with awkward personal
// items, and their record lines as the writer makes them.
#include "choice/ChoiceWalk.h"
#include "output/record.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <map>
#include <random>
#include <vector>

namespace fw::test {

struct SampledPupil {
    PupilRecord record;
    PersonalData personal;
    QDateTime moment;
    // Date and time are formatted from moment at each call, so a copy with a later moment yields a
    // later saving of the same pupil.
    QByteArray line() const
    {
        return recordLine(record, personal, moment.date().toString(QStringLiteral("dd.MM.yyyy")),
            moment.time().toString(QStringLiteral("HH:mm:ss")));
    }
};

// `count` random choices of one walk, each complete choice equally likely (reservoir sampling).
inline std::vector<PupilRecord> sampleChoices(int sequence, int confession, int count, std::mt19937& rng)
{
    // Holds fewer than count records if the walk reports fewer complete choices; the caller must
    // allow for that.
    std::vector<PupilRecord> chosen;
    if (count <= 0)
        return chosen;
    PersonalData personal;
    personal.confessionIndex = confession;
    personal.sexIndex = 0;
    long long seen = 0;
    ChoiceWalkVisitor visitor;
    visitor.onComplete = [&](const PupilRecord& r, const CourseChoicePage&, const ChoicePath&) {
        ++seen;
        if (int(chosen.size()) < count) {
            chosen.push_back(r);
            return;
        }
        // Choice number seen is kept with probability count/seen. With count 2, the third choice
        // draws a slot from 0 to 2: 0 or 1 replaces that record, 2 drops the new one.
        const long long slot = std::uniform_int_distribution<long long>(0, seen - 1)(rng);
        if (slot < count)
            chosen[std::size_t(slot)] = r;
    };
    WalkChoices(sequence, personal, visitor);
    return chosen;
}

// Personal items with umlauts, letters outside Windows-1252, "#" and values longer than their fields.
inline QString pick(const QStringList& list, std::mt19937& rng)
{
    // Both bounds are inclusive, hence the -1; the list must not be empty.
    return list[std::uniform_int_distribution<int>(0, int(list.size()) - 1)(rng)];
}

// `count` pupils spread over every language sequence and confession; pupil i has the first name
// "<name> <i>", so that no two are the same pupil.
inline std::vector<SampledPupil> samplePupils(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    const QStringList surnames { QStringLiteral("Müller"), QStringLiteral("Schäfer"), QStringLiteral("Özdemir"),
        QStringLiteral("Weiß"), QStringLiteral("Nguyễn"), QStringLiteral("Łukasiewicz"), QStringLiteral("Grün#hof"),
        QStringLiteral("Hohenzollern-Sigmaringen-Württemberg"), QStringLiteral("Meier"), QStringLiteral("Żurek") };
    const QStringList firstNames { QStringLiteral("Jürgen"), QStringLiteral("Zoë"), QStringLiteral("Anaïs"),
        QStringLiteral("Ştefan"), QStringLiteral("Ørjan"), QStringLiteral("Lea#Marie"), QStringLiteral("Sören"),
        QStringLiteral("李 Wei"), QStringLiteral("Maximilian") };
    const QStringList places { QStringLiteral("Kelm"), QStringLiteral("Saarbrücken"), QStringLiteral("Łódź"),
        QStringLiteral("Bad Münstereifel-Iversheim"), QStringLiteral("İstanbul") };

    // Counting the pupils of each pair first means a walk runs once per pair, at most 6 * 4 = 24
    // times, however many pupils are wanted.
    std::map<std::pair<int, int>, int> perWalk;
    std::vector<std::pair<int, int>> walkOf(static_cast<std::size_t>(count));
    for (auto& w : walkOf) {
        // Braces evaluate left to right, so the sequence is always drawn before the confession and
        // a seed stays repeatable.
        w = { std::uniform_int_distribution<int>(1, 6)(rng), std::uniform_int_distribution<int>(0, 3)(rng) };
        ++perWalk[w];
    }
    std::map<std::pair<int, int>, std::vector<PupilRecord>> choices;
    for (const auto& [walk, n] : perWalk) {
        // Fewer complete choices than asked for: repeat them.
        std::vector<PupilRecord> sampled = sampleChoices(walk.first, walk.second, n, rng);
        for (std::size_t i = sampled.size(); i < std::size_t(n); ++i)
            sampled.push_back(sampled[i % sampled.size()]);
        choices[walk] = std::move(sampled);
    }
    std::vector<SampledPupil> pupils;
    for (int i = 0; i < count; ++i) {
        const auto walk = walkOf[std::size_t(i)];
        SampledPupil p;
        // Each list was filled for exactly the pupils counted in perWalk, so back() finds a record
        // for each of them.
        p.record = choices[walk].back();
        choices[walk].pop_back();
        p.record.SchoolInClass10 = std::uniform_int_distribution<int>(1, 5)(rng);
        p.record.RepeatedYear = std::uniform_int_distribution<int>(1, 3)(rng);
        p.record.CurrentClass = std::uniform_int_distribution<int>(1, 5)(rng);
        p.personal.confessionIndex = walk.second;
        p.personal.sexIndex = std::uniform_int_distribution<int>(0, 1)(rng);
        p.personal.rows[1] = pick(surnames, rng);
        p.personal.rows[2] = pick(firstNames, rng) + QStringLiteral(" %1").arg(i);
        p.personal.rows[3] = QDate(2010, 1, 1)
                                 .addDays(std::uniform_int_distribution<int>(0, 700)(rng))
                                 .toString(QStringLiteral("dd.MM.yyyy"));
        p.personal.rows[4] = pick(places, rng);
        p.personal.rows[5] = QString::number(std::uniform_int_distribution<int>(10000, 99999)(rng));
        p.personal.rows[6] = pick(places, rng);
        p.personal.rows[7] = QStringLiteral("Hauptstraße %1 # Hinterhaus, 3. Stock links").arg(i % 200);
        p.personal.rows[8] = i % 3 == 0 ? QStringLiteral("türkisch") : QStringLiteral("deutsch");
        p.personal.rows[9] = QStringLiteral("0651 %1").arg(100000 + i);
        // Reads the surname, so it must come after rows[1] is set.
        p.personal.rows[10] = QStringLiteral("Familie ") + p.personal.rows[1];
        // Fifty pupils share a day, and times stay within 30000 seconds of 08:00. Pupil 120 gets 4
        // February and 120 * 37 = 4440 seconds, which is 09:14:00.
        p.moment = QDateTime(QDate(2026, 2, 2).addDays(i / 50), QTime(8, 0).addSecs((i * 37) % 30000));
        pupils.push_back(std::move(p));
    }
    return pupils;
}

// The last line ends in CR LF too, so further lines can simply be appended; no pupils give an
// empty array.
inline QByteArray collectionFile(const std::vector<SampledPupil>& pupils)
{
    QByteArray bytes;
    for (const SampledPupil& p : pupils)
        bytes += p.line() + "\r\n";
    return bytes;
}

} // namespace fw::test
