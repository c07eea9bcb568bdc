/*
 * Rebuilds a plan from its written files in memory and collects every contradiction as a text
 * instead of stopping at the first. checkPlan takes the band plan first, since it defines the
 * courses, then seats the pupils from the course lists; the pupils' plan, the choices, the rules
 * and the figures are all compared with those maps, so that order must stay. checkSizes is a
 * separate pass over two of the files and looks only at course sizes. Both read through fileBytes
 * and readCsv and address cells by column position, with row 0 as the header.
 */
#pragma once
// An independent checker of the files the planning writes: it reads the CSVs back with its own small
// reader (none of the planner's code), confirms every hard constraint against the choices and rules given
// as plain text, and recomputes the figures of kennzahlen.csv.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace fw::test {

// The rows of a ";" CSV (quotes as a spreadsheet writes them), header included; a byte order mark dropped.
inline std::vector<QStringList> readCsv(const QByteArray& raw)
{
    QByteArray bytes = raw.startsWith("\xEF\xBB\xBF") ? raw.mid(3) : raw;
    std::vector<QStringList> rows;
    // Lines are cut before quotes are looked at, so a cell must not contain a line break, not even
    // a quoted one. Empty lines, such as the one after the last line feed, give no row.
    for (QString line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QStringList cells;
        QString cell;
        bool quoted = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            // Inside quotes a doubled quote stands for one quote character, and the extra ++i
            // skips its second half. This test must come before the plain quote test, which would
            // close the cell. The cell "a;""b""" in its outer quotes is read as a;"b".
            if (quoted && c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = !quoted;
            } else if (c == u';' && !quoted) {
                cells << cell;
                cell.clear();
            } else {
                cell += c;
            }
        }
        // The last cell has no semicolon after it and is added here; a line that ends in a
        // semicolon therefore gets an empty last cell.
        cells << cell;
        rows.push_back(cells);
    }
    return rows;
}

inline QByteArray fileBytes(const QString& path)
{
    // A file that cannot be opened reads as empty bytes, the same as an empty file. In checkPlan
    // both then show up through the absent byte order mark.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct CheckedPlan {
    QStringList faults; // empty when the plan is sound
    QMap<QString, QString> figures; // kennzahlen.csv
    // Data rows of nichtwahlen.csv, without the header.
    int unplaced = 0;
    // One for each broken rule row, plus one for each further course of a teacher in a band where
    // that teacher is already taken.
    int rulesBroken = 0;
};

// `choices`: "Schüler;Fach;Kursart" rows (empty: the choices are not known, e.g. from a collection file);
// `rules`: "Regel;A;B" rows.
inline CheckedPlan checkPlan(const QString& folder, const std::vector<QStringList>& choices, const std::vector<QStringList>& rules)
{
    CheckedPlan result;
    QStringList& faults = result.faults;
    const auto fault = [&](const QString& text) { faults << text; };
    const auto table = [&](const char* name) {
        const QByteArray bytes = fileBytes(folder + QLatin1Char('/') + QLatin1String(name));
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            fault(QStringLiteral("%1 fehlt oder hat keine BOM").arg(QLatin1String(name)));
        return readCsv(bytes);
    };
    const auto bandPlan = table("schienenplan.csv");
    const auto lists = table("kurslisten.csv");
    const auto pupilsPlan = table("schuelerplan.csv");
    const auto missing = table("nichtwahlen.csv");
    const auto figureRows = table("kennzahlen.csv");
    // Each table needs at least its header row: the code below reads bandPlan[0] and subtracts one
    // header from the size of missing. This is the only fault that ends the check early.
    if (bandPlan.empty() || lists.empty() || pupilsPlan.empty() || missing.empty() || figureRows.empty()) {
        fault(QStringLiteral("leere Ausgabe"));
        return result;
    }
    for (std::size_t i = 1; i < figureRows.size(); ++i)
        result.figures[figureRows[i][0]] = figureRows[i].value(1);
    // A missing or unreadable figure becomes 0, and then each course in the band plan is reported
    // as outside the bands.
    const int bands = result.figures.value(QStringLiteral("Schienen")).toInt();

    // Each course in exactly one band; its offer.
    struct Course {
        int band;
        // Subject and course type joined as "Fach;Kursart". The same form is the key of
        // placedOffers, demand and the sizes, and the rules take it apart again at the semicolon.
        QString offer;
        // The size as written in schienenplan.csv; counted is raised once per row of
        // kurslisten.csv, and the two must agree in the end.
        int size;
        int counted = 0;
    };
    QMap<QString, Course> courses;
    if (bandPlan[0].mid(0, 5) != QStringList { "Schiene", "Kurs", "Fach", "Kursart", "Schüler" })
        fault(QStringLiteral("Kopf von schienenplan.csv: %1").arg(bandPlan[0].join(';')));
    for (std::size_t i = 1; i < bandPlan.size(); ++i) {
        const QStringList& r = bandPlan[i];
        const int band = r[0].toInt();
        if (band < 1 || band > bands)
            fault(QStringLiteral("%1 in Schiene %2").arg(r[1], r[0]));
        if (courses.contains(r[1]))
            fault(QStringLiteral("%1 zweimal im Schienenplan").arg(r[1]));
        // A course name must begin with its subject and type: for "Physik" and "GK" it has to
        // start with "Physik-GK", and whatever follows is free.
        if (!r[1].startsWith(r[2] + QLatin1Char('-') + r[3]))
            fault(QStringLiteral("%1 heißt nicht nach %2-%3").arg(r[1], r[2], r[3]));
        courses[r[1]] = Course { band, r[2] + QLatin1Char(';') + r[3], r[4].toInt() };
    }
    // Each pupil in a course at most once per band, and only in courses of offers he chose.
    QMap<QString, QMap<int, QString>> seat; // pupil -> band -> course
    QMap<QString, QSet<QString>> placedOffers; // pupil -> offers placed
    QMap<QString, QSet<QString>> inCourse; // pupil -> courses
    for (std::size_t i = 1; i < lists.size(); ++i) {
        const QString& name = lists[i][0];
        const QString& pupil = lists[i][2];
        // An unknown course is reported and skipped, because courses[name] would otherwise add it
        // to the map and it would count in the figures further down.
        if (!courses.contains(name)) {
            fault(QStringLiteral("Kursliste nennt unbekannten Kurs %1").arg(name));
            continue;
        }
        Course& c = courses[name];
        ++c.counted;
        if (lists[i][1].toInt() != c.band)
            fault(QStringLiteral("%1: Schiene der Kursliste %2 statt %3").arg(name, lists[i][1]).arg(c.band));
        // Tested before the assignment below, which replaces the earlier course. After a clash the
        // pupils' plan is compared with the later course of the two.
        if (seat[pupil].contains(c.band))
            fault(QStringLiteral("%1 sitzt in Schiene %2 in %3 und %4").arg(pupil).arg(c.band).arg(seat[pupil][c.band], name));
        seat[pupil][c.band] = name;
        if (placedOffers[pupil].contains(c.offer))
            fault(QStringLiteral("%1 hat zwei Kurse von %2").arg(pupil, c.offer));
        placedOffers[pupil].insert(c.offer);
        inCourse[pupil].insert(name);
    }
    // Runs only after all course lists are counted. A course that no list names has counted 0 and
    // fails here unless the band plan gives it size 0 too.
    for (auto it = courses.begin(); it != courses.end(); ++it)
        if (it->size != it->counted)
            fault(QStringLiteral("%1: Größe %2 im Schienenplan, %3 in den Kurslisten").arg(it.key()).arg(it->size).arg(it->counted));
    // The pupils' plan says the same.
    for (std::size_t i = 1; i < pupilsPlan.size(); ++i)
        for (int b = 1; b < pupilsPlan[i].size(); ++b)
            if (pupilsPlan[i][b] != seat.value(pupilsPlan[i][0]).value(b))
                fault(QStringLiteral("Schülerplan von %1, Schiene %2: %3").arg(pupilsPlan[i][0]).arg(b).arg(pupilsPlan[i][b]));
    // Every choice placed in exactly one course of its offer, or listed as a Nichtwahl.
    QSet<QString> listedMissing;
    for (std::size_t i = 1; i < missing.size(); ++i)
        listedMissing.insert(missing[i][0] + QLatin1Char(';') + missing[i][1] + QLatin1Char(';') + missing[i][2]);
    result.unplaced = int(missing.size()) - 1;
    QMap<QString, int> demand;
    QSet<QString> chosen;
    for (const QStringList& r : choices) {
        const QString offer = r[1] + QLatin1Char(';') + r[2];
        chosen.insert(r[0] + QLatin1Char(';') + offer);
        // Counts how many pupils chose each offer; the bound for the course differences is derived
        // from it below.
        ++demand[offer];
        const bool placed = placedOffers.value(r[0]).contains(offer);
        const bool listed = listedMissing.contains(r[0] + QLatin1Char(';') + offer);
        // Exactly one of the two must hold. Equal values are wrong both ways: true and true is a
        // choice that is placed and still listed, false and false one that was lost.
        if (placed == listed)
            fault(QStringLiteral("Wahl %1 %2").arg(r.join(';'), placed ? "gesetzt und als Nichtwahl gelistet" : "weder gesetzt noch gelistet"));
    }
    // The opposite direction: no pupil may sit in an offer without having chosen it. With no
    // choices known, chosen is empty and every placement would be reported, hence the condition.
    if (!choices.empty())
        for (auto it = placedOffers.begin(); it != placedOffers.end(); ++it)
            for (const QString& offer : it.value())
                if (!chosen.contains(it.key() + QLatin1Char(';') + offer))
                    fault(QStringLiteral("%1 sitzt in %2, ohne es gewählt zu haben").arg(it.key(), offer));

    // Rules.
    const auto bandOf = [&](const QString& course) { return courses.value(course.trimmed()).band; };
    // Teacher rows are only gathered in the loop and judged after it, since a clash can be seen
    // only when all courses of a teacher are known.
    QMap<QString, QStringList> teacherCourses;
    for (const QStringList& r : rules) {
        const QString kind = r[0];
        bool broken = false;
        // bandOf gives 0 for a course that is not in the plan. No valid band has that number, so a
        // rule that ties an unknown course to band 1 or higher counts as broken.
        if (kind == QStringLiteral("Kurs in Schiene"))
            broken = bandOf(r[1]) != r[2].toInt();
        else if (kind == QStringLiteral("Kurs nicht in Schiene"))
            broken = bandOf(r[1]) == r[2].toInt();
        else if (kind == QStringLiteral("Kursart in Schienen")) {
            // Takes the first and the last part around the hyphen: "2-4" gives 2 and 4, while a
            // single "3" gives 3 for both ends.
            const int from = r[2].section('-', 0, 0).toInt(), to = r[2].section('-', -1).toInt();
            for (auto it = courses.begin(); it != courses.end(); ++it)
                if (it->offer.section(';', 1) == r[1] && (it->band < from || it->band > to))
                    broken = true;
        } else if (kind == QStringLiteral("Kurse in einer Schiene"))
            broken = bandOf(r[1]) != bandOf(r[2]);
        else if (kind == QStringLiteral("Kurse nicht in einer Schiene"))
            broken = bandOf(r[1]) == bandOf(r[2]);
        else if (kind == QStringLiteral("Schüler in Kurs"))
            broken = !inCourse.value(r[1]).contains(r[2]);
        else if (kind == QStringLiteral("Schüler nicht in Kurs"))
            broken = inCourse.value(r[1]).contains(r[2]);
        else if (kind == QStringLiteral("Höchstens je Schiene")) {
            // Counts the subject's courses per band across all its types. The counter rises only
            // when the subject matches, because && stops before it otherwise; with a limit of 2
            // the third course in a band breaks the rule. However many bands are too full, the
            // rule counts once.
            QMap<int, int> perBand;
            for (auto it = courses.begin(); it != courses.end(); ++it)
                if (it->offer.section(';', 0, 0) == r[1] && ++perBand[it->band] > r[2].toInt())
                    broken = true;
        } else if (kind == QStringLiteral("Lehrkraft")) {
            teacherCourses[r[2]] << r[1];
        } else {
            fault(QStringLiteral("unbekannte Regel %1").arg(kind));
        }
        if (broken) {
            ++result.rulesBroken;
            fault(QStringLiteral("Regel verletzt: %1").arg(r.join(';')));
        }
    }
    // Three courses of one teacher in the same band count as two breaches, since the first only
    // marks the band as used.
    for (auto it = teacherCourses.begin(); it != teacherCourses.end(); ++it) {
        QSet<int> used;
        for (const QString& course : it.value())
            if (used.contains(bandOf(course))) {
                ++result.rulesBroken;
                fault(QStringLiteral("Lehrkraft %1 zweimal in Schiene %2").arg(it.key()).arg(bandOf(course)));
            } else {
                used.insert(bandOf(course));
            }
    }

    // The figures, recomputed.
    QMap<QString, std::vector<int>> sizes;
    QMap<QString, std::vector<int>> bandsOfOffer;
    for (auto it = courses.begin(); it != courses.end(); ++it) {
        // Uses the pupils counted from the course lists, not the size written in the band plan, so
        // the figures do not rest on what the plan says of itself.
        sizes[it->offer].push_back(it->counted);
        bandsOfOffer[it->offer].push_back(it->band);
    }
    std::vector<int> differences, boundDifferences;
    int sameBand = 0;
    for (auto it = sizes.begin(); it != sizes.end(); ++it) {
        // An offer with one course has no difference and no parallel course, so it adds nothing to
        // either list or to sameBand.
        if (it->size() < 2)
            continue;
        differences.push_back(*std::max_element(it->begin(), it->end()) - *std::min_element(it->begin(), it->end()));
        // The least possible gap between the largest and smallest course of an offer: 48 pupils in
        // 3 courses can sit 16 each, so 0; 50 split at best into 17, 17 and 16, so 1.
        if (!choices.empty())
            boundDifferences.push_back(demand.value(it.key()) % int(it->size()) == 0 ? 0 : 1);
        const std::vector<int>& b = bandsOfOffer[it.key()];
        // Counts pairs, not courses: three courses of one offer in the same band add 3.
        for (std::size_t i = 0; i < b.size(); ++i)
            for (std::size_t j = i + 1; j < b.size(); ++j)
                sameBand += b[i] == b[j];
    }
    // Largest first, so that front() is the largest difference and both lists can be compared with
    // each other and, joined by spaces, with the text in the file.
    std::sort(differences.begin(), differences.end(), std::greater<>());
    std::sort(boundDifferences.begin(), boundDifferences.end(), std::greater<>());
    // Compares text, not numbers, so the file must use exactly this form. A missing figure reads
    // as an empty string and is reported.
    const auto expect = [&](const char* name, const QString& value) {
        if (result.figures.value(QString::fromUtf8(name)) != value)
            fault(QStringLiteral("Kennzahl %1: %2 statt %3").arg(QString::fromUtf8(name), result.figures.value(QString::fromUtf8(name)), value));
    };
    const auto join = [](const std::vector<int>& v) {
        QStringList t;
        for (int x : v)
            t << QString::number(x);
        return t.join(' ');
    };
    expect("Nichtwahlen", QString::number(result.unplaced));
    expect("Größte Kursdifferenz", QString::number(differences.empty() ? 0 : differences.front()));
    expect("Kursdifferenzen", join(differences));
    expect("Kurse eines Fachs in einer Schiene", QString::number(sameBand));
    expect("Kurse", QString::number(courses.size()));
    if (!choices.empty()) {
        expect("Wahlen", QString::number(choices.size()));
        expect("Schranke Kursdifferenzen", join(boundDifferences));
    }
    // Compares only whether there are breaches, not how many; the file may count them in another
    // way as long as both sides agree on zero.
    if ((result.rulesBroken == 0) != (result.figures.value(QStringLiteral("Regelverstöße")) == QStringLiteral("0")))
        fault(QStringLiteral("Regelverstöße: %1, gefunden %2").arg(result.figures.value(QStringLiteral("Regelverstöße"))).arg(result.rulesBroken));
    const QString verdict = result.figures.value(QStringLiteral("Ergebnis"));
    if (verdict == QStringLiteral("optimal")
        && (result.unplaced != 0 || result.rulesBroken != 0 || (!choices.empty() && differences != boundDifferences)))
        fault(QStringLiteral("„optimal“, aber die Schranken sind nicht erreicht"));
    if (verdict != QStringLiteral("optimal") && verdict != QStringLiteral("offen") && verdict != QStringLiteral("unlösbar"))
        fault(QStringLiteral("Ergebnis „%1“").arg(verdict));
    if (verdict == QStringLiteral("unlösbar") && result.unplaced == 0 && result.rulesBroken == 0)
        fault(QStringLiteral("„unlösbar“, aber jede Wahl ist gesetzt"));

    // Each criterion's verdict, from the figures recomputed here and the bounds as written: "optimal" where the
    // figure reaches its bound, "unlösbar" only where the bound shows no plan reaches 0, and the whole result
    // "optimal" exactly when every criterion is.
    // The verdict's word; an open one stands with its bound ("offen (Schranke 1 0)").
    const auto urteil = [&](const char* criterion) {
        return result.figures.value(QStringLiteral("Urteil ") + QString::fromUtf8(criterion)).section(QLatin1Char(' '), 0, 0);
    };
    const auto number = [&](const char* key) { return result.figures.value(QString::fromUtf8(key)).toInt(); };
    // impossible takes precedence over atBound: a figure that sits on a bound above 0 is expected
    // to read "unlösbar", not "optimal".
    const auto judge = [&](const char* criterion, bool atBound, bool impossible) {
        const QString expected = impossible ? QStringLiteral("unlösbar") : atBound ? QStringLiteral("optimal") : QStringLiteral("offen");
        if (urteil(criterion) != expected)
            fault(QStringLiteral("Urteil %1: „%2“, nachgerechnet „%3“").arg(QString::fromUtf8(criterion), urteil(criterion), expected));
    };
    judge("Regelverstöße", result.rulesBroken == 0, false);
    // Both numbers are taken as written in kennzahlen.csv, since the size limits are not known
    // here. Recounting the excess needs them and is done by checkSizes.
    const int excess = number("Schüler außerhalb der Kursgrößen"), excessBound = number("Schranke Schüler außerhalb der Kursgrößen");
    judge("Schüler außerhalb der Kursgrößen", excess <= excessBound, excessBound > 0);
    // Not passed to judge, because no bound for unplaced choices is worked out here. Only
    // contradictions are reported: "optimal" with choices left over, or "unlösbar" while the whole
    // result says something else.
    const QString unplacedVerdict = urteil("Nichtwahlen");
    if (unplacedVerdict == QStringLiteral("optimal") && result.unplaced != 0)
        fault(QStringLiteral("Urteil Nichtwahlen „optimal“ bei %1 Nichtwahlen").arg(result.unplaced));
    if (unplacedVerdict == QStringLiteral("unlösbar") && verdict != QStringLiteral("unlösbar"))
        fault(QStringLiteral("Urteil Nichtwahlen „unlösbar“, das Ergebnis aber „%1“").arg(verdict));
    if (!choices.empty())
        judge("Kursdifferenzen", differences == boundDifferences, false);
    bool allOptimal = true;
    // Covers all five criteria for the wording of their verdicts. For the parallel courses this is
    // the only check of the verdict itself.
    for (const char* criterion : { "Regelverstöße", "Schüler außerhalb der Kursgrößen", "Nichtwahlen", "Kursdifferenzen", "Parallele Kurse in einer Schiene" }) {
        const QString v = urteil(criterion);
        if (v != QStringLiteral("optimal") && v != QStringLiteral("offen") && v != QStringLiteral("unlösbar"))
            fault(QStringLiteral("Urteil %1: „%2“").arg(QString::fromUtf8(criterion), v));
        allOptimal &= v == QStringLiteral("optimal");
    }
    // "unlösbar" is left out of this comparison; for the other results, "optimal" must hold
    // exactly when all five verdicts say so.
    if (verdict != QStringLiteral("unlösbar") && allOptimal != (verdict == QStringLiteral("optimal")))
        fault(QStringLiteral("Ergebnis „%1“, aber die Urteile der Kennzahlen sagen anderes").arg(verdict));
    return result;
}

// The size limits of a written plan, recomputed from its band plan and course lists: per course beyond its
// limits "KURS: N Schüler, höchstens M" (or "mindestens M"), and the pupils beyond them in all. `limits`:
// per "Fach;Kursart" its least and largest size (0: none); `largest`: the school-wide largest size for an
// offer without its own.
struct CheckedSizes {
    // Pupils above the largest size and pupils lacking to the least size, added up over all
    // courses.
    int excess = 0;
    QStringList faults;
    int largestOver = 0; // the most pupils any course has above its largest size
};
inline CheckedSizes checkSizes(const QString& folder, const QMap<QString, std::pair<int, int>>& limits, int largest = 0)
{
    CheckedSizes result;
    const auto bandPlan = readCsv(fileBytes(folder + QStringLiteral("/schienenplan.csv")));
    const auto lists = readCsv(fileBytes(folder + QStringLiteral("/kurslisten.csv")));
    // Counted from the course lists alone. A course without any row is absent here and reads as 0
    // below, so it still falls short of a least size.
    QMap<QString, int> size;
    for (std::size_t i = 1; i < lists.size(); ++i)
        ++size[lists[i][0]];
    for (std::size_t i = 1; i < bandPlan.size(); ++i) {
        const QString& course = bandPlan[i][1];
        // An offer without an entry gets 0 for both limits. Its largest size then falls back to
        // the school-wide one, and if that is 0 too, there is no upper limit; a least size of 0
        // can never be missed.
        const auto [least, own] = limits.value(bandPlan[i][2] + QLatin1Char(';') + bandPlan[i][3]);
        const int most = own > 0 ? own : largest;
        const int n = size.value(course);
        // With limits 10 and 20, a course of 23 adds 3 to the excess and one of 7 adds 3 as well,
        // but only the first counts for largestOver. The upper limit is tested first, so a course
        // is reported at most once.
        if (most > 0 && n > most) {
            result.excess += n - most;
            result.largestOver = std::max(result.largestOver, n - most);
            result.faults << QStringLiteral("%1: %2 Schüler, höchstens %3").arg(course).arg(n).arg(most);
        } else if (n < least) {
            result.excess += least - n;
            result.faults << QStringLiteral("%1: %2 Schüler, mindestens %3").arg(course).arg(n).arg(least);
        }
    }
    return result;
}

} // namespace fw::test
