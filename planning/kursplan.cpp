/*
 * Turns a Kursplan into semicolon-separated text and back, and saves and opens it on disk. Writing
 * goes from the problem to the plan shown and then the variants. Reading takes two steps: the
 * first checks the problem and sets the plan lines aside with their line numbers, the second
 * resolves those lines once all courses and pupils are known. Both directions must agree on the
 * first word of a line, its number of fields, and bands that count from 1 in the file but from 0
 * in memory. A failed read leaves the caller's Kursplan untouched.
 */
#include "planning/kursplan.h"

#include "planning/csv.h"
#include "planning/input.h"

#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <limits>

namespace fw::planning {

using detail::csvCells;
using detail::csvField;

namespace {
    // Version 2 is written only for a file with variants, so that a file without them stays as it was.
    const QString Magic = QStringLiteral("Kursplan;1");
    const QString MagicWithVariants = QStringLiteral("Kursplan;2");
    // Has no zone and no fraction, so a time read back is taken as local and is cut to the second.
    // Writer and reader share it.
    const QString TimeFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss");

    // Callers hand over raw text: csvField is applied here, once per field.
    QString line(const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields)
            out.append(csvField(f));
        return out.join(QLatin1Char(';')) + QLatin1Char('\n');
    }

    // Gives one Schiene line per course and one Platz line per pupil. Courses go out by name, not
    // by number, so the reader needs the offers to find them again.
    QString planLines(const Problem& p, const Plan& plan)
    {
        QString text;
        for (int c = 0; c < int(plan.bandOfCourse.size()); ++c)
            text += line({ QStringLiteral("Schiene"), p.courseName(c), QString::number(plan.bandOfCourse[std::size_t(c)] + 1) });
        // Stops at the shorter of the two lists. readKursplan wants a Platz line for each pupil,
        // so a plan meant to be read back has to cover them all.
        for (std::size_t i = 0; i < p.pupils.size() && i < plan.courseOfChoice.size(); ++i) {
            QStringList fields { QStringLiteral("Platz"), p.pupils[i].name };
            // An unplaced choice (-1) becomes an empty field instead of being dropped, because the
            // reader matches fields to choices by position.
            for (int c : plan.courseOfChoice[i])
                fields << (c >= 0 ? p.courseName(c) : QString());
            text += line(fields);
        }
        return text;
    }

    // The lines "Schiene" and "Platz" of one plan, kept until the year is known.
    struct PlanLines {
        int line = 0; // of its "Variante" line; 0 for the plan shown
        Variant variant;
        // Each pair is the line number in the file, from 1, and the cells of that line, so that a
        // fault found later can still name it.
        std::vector<std::pair<int, QStringList>> bands, placements;
    };
} // namespace

// The order matters to the reader: Fach lines must stand before the Schüler lines that name them,
// and a Variante line claims the Schiene and Platz lines after it. The origins of offers and rules
// are not written; reading sets them anew from file name and line.
QByteArray kursplanBytes(const Kursplan& k)
{
    const Problem& p = k.problem;
    // A file with nothing beyond the first form keeps its first line, so that it reads as it always did.
    QString text = (k.variants.empty() && p.largestSize == 0 ? Magic : MagicWithVariants) + QLatin1Char('\n');
    text += line({ QStringLiteral("Schienen"), QString::number(p.bands) });
    // 0 means no limit and is left out, since the reader accepts only 1 and up.
    if (p.largestSize > 0)
        text += line({ QStringLiteral("Größte Kursgröße"), QString::number(p.largestSize) });
    for (const Offer& o : p.offers)
        text += line({ QStringLiteral("Fach"), o.subject, o.kursart, QString::number(o.courses), QString::number(o.least),
            QString::number(o.most) });
    for (const Rule& r : p.rules)
        text += line({ QStringLiteral("Regel"), ruleKindName(r.kind), r.a, r.b });
    for (const Pupil& pupil : p.pupils) {
        QStringList fields { QStringLiteral("Schüler"), pupil.name };
        // An index would mean nothing in the file, so each choice takes two fields: a pupil with 3
        // choices makes a line of 2 + 6 = 8.
        for (int o : pupil.choices)
            fields << p.offers[std::size_t(o)].subject << p.offers[std::size_t(o)].kursart;
        text += line(fields);
    }
    if (!k.plan.empty())
        text += planLines(p, k.plan);
    for (const Variant& v : k.variants) {
        text += line({ QStringLiteral("Variante"), v.name, v.made.toString(TimeFormat), QString::number(v.seed) });
        text += planLines(p, v.plan);
    }
    return text.toUtf8();
}

// Fills a local Kursplan and moves it to out only after the last check. The first fault found ends
// the read and sets error.
bool readKursplan(const QByteArray& bytes, const QString& fileName, Kursplan& out, QString& error)
{
    // n counts lines from 1; 0 is for faults that belong to no single line, such as a missing
    // Schienen line. The result is false, so that a caller can report and leave in one statement.
    const auto fail = [&](int n, const QString& why) {
        error = n > 0 ? QStringLiteral("%1, Zeile %2: %3").arg(fileName).arg(n).arg(why) : QStringLiteral("%1: %2").arg(fileName, why);
        return false;
    };
    const detail::TextLines text = detail::textLines(bytes, false);
    if (text.badLine > 0)
        return fail(text.badLine, QStringLiteral("Die Zeile ist nicht in UTF-8 geschrieben; ein Kursplan ist es durchweg."));
    const QStringList& lines = text.lines;
    if (lines.isEmpty() || (lines[0] != Magic && lines[0] != MagicWithVariants))
        return fail(1, QStringLiteral("Die Datei ist kein Kursplan (erste Zeile „%1“ oder „%2“ erwartet).").arg(Magic, MagicWithVariants));

    // The year first (bands, offers, rules, pupils), checked as a whole; then the plan, checked as a plan
    // the search made is: every course in one band that exists, every pupil once, each of his courses one
    // of the subject he chose and no two of them in one band.
    Kursplan k;
    Problem& p = k.problem;
    // v is written even when the answer is false, so callers must give up then, as those here do.
    // Text that is no number, or too large for an int, clears ok.
    const auto integer = [](const QString& t, int least, int most, int& v) {
        bool ok = false;
        v = t.toInt(&ok);
        return ok && v >= least && v <= most;
    };
    // The zero character keeps the two parts apart: without it "AB" with "C" and "A" with "BC"
    // would share a key. Case folding makes "lk" and "LK" the same Kursart.
    const auto key = [](const QString& a, const QString& b) { return a.toCaseFolded() + QChar(0) + b.toCaseFolded(); };
    // The line where each was read, 0 while not seen: one number serves both the test for a repeat
    // and its message.
    int bandsLine = 0, largestLine = 0;
    QHash<QString, int> offerIndex;
    QHash<QString, int> pupilLine; // case-folded name -> line
    std::vector<int> offerLine;
    int courses = 0, choices = 0;
    // The plan shown, then one per variant; a line "Variante" begins the next.
    std::vector<PlanLines> plans(1);
    for (int i = 1; i < int(lines.size()); ++i) {
        const QString& raw = lines[i];
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList f = csvCells(raw);
        const QString& kind = f[0];
        const int n = i + 1;
        if (kind == QLatin1String("Schienen")) {
            if (bandsLine > 0)
                return fail(n, QStringLiteral("Die Zahl der Schienen steht schon in Zeile %1.").arg(bandsLine));
            if (f.size() != 2 || !integer(f[1], 1, MostBands, p.bands))
                return fail(n, QStringLiteral("Die Zahl der Schienen ist keine Zahl von 1 bis %1.").arg(MostBands));
            bandsLine = n;
        } else if (kind == QStringLiteral("Größte Kursgröße")) {
            if (largestLine > 0)
                return fail(n, QStringLiteral("Die größte Kursgröße steht schon in Zeile %1.").arg(largestLine));
            // A file that begins with the first form may not carry this line, so the header is
            // tested along with the number.
            if (lines[0] != MagicWithVariants || f.size() != 2 || !integer(f[1], 1, MostPupils, p.largestSize))
                return fail(n, QStringLiteral("„Größte Kursgröße;N“ erwartet, N von 1 bis %1, in einer Datei der Form „%2“.")
                                   .arg(MostPupils)
                                   .arg(MagicWithVariants));
            largestLine = n;
        } else if (kind == QLatin1String("Fach")) {
            Offer o;
            // The number of fields is tested first, so that f[1] to f[5] exist when they are read.
            // 0 courses are allowed, as proposeCourses() gives them to an offer nobody chose.
            if (f.size() != 6 || f[1].isEmpty() || f[2].isEmpty() || !integer(f[3], 0, MostCourses, o.courses)
                || !integer(f[4], 0, std::numeric_limits<int>::max(), o.least) || !integer(f[5], 0, std::numeric_limits<int>::max(), o.most))
                return fail(n, QStringLiteral("„Fach;FACH;KURSART;KURSE;MINDESTENS;HÖCHSTENS“ erwartet, Kurse bis %1.").arg(MostCourses));
            if (const int earlier = offerIndex.value(key(f[1], f[2]), -1); earlier >= 0)
                return fail(n, QStringLiteral("%1 (%2) steht schon in Zeile %3.").arg(f[1], f[2]).arg(offerLine[std::size_t(earlier)]));
            // Tested after each line, and one line adds at most 2000, so the sum cannot pass 4000
            // before it is refused.
            courses += o.courses;
            if (courses > MostCourses)
                return fail(n, QStringLiteral("Mehr als %1 Kurse: mehr, als ein Jahrgang nutzen kann.").arg(MostCourses));
            o.subject = f[1];
            o.kursart = f[2];
            o.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(n);
            // Taken before push_back, so the size is the index the offer is about to get.
            // offerLine grows in step with p.offers.
            offerIndex.insert(key(f[1], f[2]), int(p.offers.size()));
            offerLine.push_back(n);
            p.offers.push_back(o);
        } else if (kind == QLatin1String("Regel")) {
            Rule r;
            if (int(p.rules.size()) == MostRules)
                return fail(n, QStringLiteral("Mehr als %1 Regeln: mehr, als ein Jahrgang braucht.").arg(MostRules));
            // Only the kind is resolved here. The two texts stay as written, because the courses
            // and pupils they name may still follow.
            if (f.size() != 4 || !ruleKindFromName(f[1], r.kind))
                return fail(n, QStringLiteral("„Regel;ART;A;B“ mit einer bekannten Regel erwartet."));
            r.a = f[2];
            r.b = f[3];
            r.origin = QStringLiteral("%1, Zeile %2").arg(fileName).arg(n);
            p.rules.push_back(r);
        } else if (kind == QStringLiteral("Schüler")) {
            // An odd number of fields would leave a subject without its Kursart. Two fields, a
            // pupil without choices, are accepted.
            if (f.size() < 2 || f[1].isEmpty() || f.size() % 2 != 0)
                return fail(n, QStringLiteral("„Schüler;NAME;FACH;KURSART;…“ erwartet."));
            // value() gives 0 for a name not seen yet, and no line has that number.
            if (const int earlier = pupilLine.value(f[1].toCaseFolded()); earlier > 0)
                return fail(n, QStringLiteral("„%1“ steht schon in Zeile %2.").arg(f[1]).arg(earlier));
            if (int(p.pupils.size()) == MostPupils)
                return fail(n, QStringLiteral("Mehr als %1 Schüler: Die Planung ist für einen Jahrgang gemacht.").arg(MostPupils));
            // A pupil has at most one course per band, so 64 bands allow 2 + 2 * 64 = 130 fields.
            // Tested before the loop, so that an overlong line costs no lookups.
            if (int(f.size()) > 2 + 2 * MostBands)
                return fail(n, QStringLiteral("„%1“ hat mehr als %2 Wahlen; mehr Schienen gibt es nicht.").arg(f[1]).arg(MostBands));
            choices += (int(f.size()) - 2) / 2;
            if (choices > MostChoices)
                return fail(n, QStringLiteral("Mehr als %1 Wahlen: Die Planung ist für einen Jahrgang gemacht.").arg(MostChoices));
            Pupil pupil { f[1], {} };
            for (int j = 2; j + 1 < int(f.size()); j += 2) {
                // Finds only offers read so far, which is why Fach lines must come first.
                const int o = offerIndex.value(key(f[j], f[j + 1]), -1);
                if (o < 0)
                    return fail(n, QStringLiteral("%1 (%2) steht in keiner Zeile „Fach“ davor.").arg(f[j], f[j + 1]));
                if (std::find(pupil.choices.begin(), pupil.choices.end(), o) != pupil.choices.end())
                    return fail(n, QStringLiteral("%1 (%2) ist zweimal gewählt.").arg(f[j], f[j + 1]));
                pupil.choices.push_back(o);
            }
            pupilLine.insert(f[1].toCaseFolded(), n);
            p.pupils.push_back(pupil);
        } else if (kind == QLatin1String("Schiene")) {
            // Kept until every course is known; no more than a year has courses, so a huge file is not kept.
            if (int(plans.back().bands.size()) == MostCourses)
                return fail(n, QStringLiteral("Mehr als %1 Zeilen „Schiene“: mehr, als ein Jahrgang Kurse hat.").arg(MostCourses));
            plans.back().bands.push_back({ n, f });
        } else if (kind == QLatin1String("Platz")) {
            if (int(plans.back().placements.size()) == MostPupils)
                return fail(n, QStringLiteral("Mehr als %1 Zeilen „Platz“: mehr, als ein Jahrgang Schüler hat.").arg(MostPupils));
            plans.back().placements.push_back({ n, f });
        } else if (kind == QLatin1String("Variante")) {
            // plans also holds the plan shown, so its size is one more than the variants read:
            // after 100 variants it is 101, and the next one is refused.
            if (int(plans.size()) > MostVariants)
                return fail(n, QStringLiteral("Mehr als %1 Varianten.").arg(MostVariants));
            PlanLines next;
            next.line = n;
            // Stays false when the number of fields is wrong, so the one test below covers that as
            // well as a bad seed.
            bool ok = false;
            if (f.size() == 4) {
                next.variant.name = f[1];
                next.variant.made = QDateTime::fromString(f[2], TimeFormat);
                next.variant.seed = f[3].toULongLong(&ok);
            }
            if (!ok || next.variant.name.trimmed().isEmpty() || !next.variant.made.isValid())
                return fail(n, QStringLiteral("„Variante;NAME;JJJJ-MM-TTTHH:MM:SS;STARTWERT“ erwartet."));
            // From here on Schiene and Platz lines belong to this variant, as they are added to
            // plans.back().
            plans.push_back(std::move(next));
        } else {
            return fail(n, QStringLiteral("Unbekannte Zeile „%1“.").arg(kind.left(40)));
        }
    }
    // Problem::bands starts at 12, so without this test a file that lacks the line would pass as
    // one with 12 bands.
    if (bandsLine == 0)
        return fail(0, QStringLiteral("Die Zeile „Schienen“ fehlt."));
    // Must come before courseIndex is built: of two names that differ only in case, the later
    // would replace the earlier there, and the earlier course could no longer be found.
    if (const QString clash = courseNameClash(p); !clash.isEmpty())
        return fail(0, clash);
    QHash<QString, int> courseIndex;
    for (int c = 0; c < p.courseCount(); ++c)
        courseIndex.insert(p.courseName(c).toCaseFolded(), c);
    const auto course = [&](const QString& name) { return courseIndex.value(name.trimmed().toCaseFolded(), -1); };
    QHash<QString, int> pupilIndex;
    for (int i = 0; i < int(p.pupils.size()); ++i)
        pupilIndex.insert(p.pupils[std::size_t(i)].name.toCaseFolded(), i);

    // One plan from its lines, checked as a plan the search made.
    const auto readPlan = [&](const PlanLines& lines, Plan& plan) {
        const auto& bandLines = lines.bands;
        const auto& placements = lines.placements;
        // The plan shown may be absent and then stays empty; a variant without a plan is refused.
        // Platz lines alone would seat pupils in courses that have no band.
        if (bandLines.empty()) {
            if (!placements.empty())
                return fail(placements.front().first, QStringLiteral("Eine Zeile „Platz“ ohne Zeilen „Schiene“."));
            if (lines.line > 0)
                return fail(lines.line, QStringLiteral("Eine Variante ohne Zeilen „Schiene“."));
            return true;
        }
        // A line that is absent has no number to report, so for a variant its name and line go
        // into the text instead.
        const auto missing = [&](const QString& what) {
            return lines.line > 0 ? QStringLiteral("Variante „%1“ (Zeile %2): %3").arg(lines.variant.name).arg(lines.line).arg(what) : what;
        };
        // -1 marks a course whose Schiene line has not come yet.
        plan.bandOfCourse.assign(std::size_t(p.courseCount()), -1);
        std::vector<int> bandLineOf(std::size_t(p.courseCount()), 0);
        for (const auto& [n, f] : bandLines) {
            int band = 0;
            const int c = f.size() == 3 ? course(f[1]) : -1;
            if (c < 0 || !integer(f[2], 1, p.bands, band))
                return fail(n, QStringLiteral("„Schiene;KURS;N“ mit einem Kurs und einer Schiene von 1 bis %1 erwartet.").arg(p.bands));
            if (bandLineOf[std::size_t(c)] > 0)
                return fail(n, QStringLiteral("Der Kurs %1 steht schon in Zeile %2.").arg(p.courseName(c)).arg(bandLineOf[std::size_t(c)]));
            bandLineOf[std::size_t(c)] = n;
            plan.bandOfCourse[std::size_t(c)] = band - 1;
        }
        // Must be done before the Platz lines: the band of a course is used as an index into
        // courseInBand below, where -1 would lie before the start.
        for (int c = 0; c < int(plan.bandOfCourse.size()); ++c)
            if (plan.bandOfCourse[std::size_t(c)] < 0)
                return fail(0, missing(QStringLiteral("Für den Kurs %1 fehlt die Zeile „Schiene“.").arg(p.courseName(c))));
        // Filled by pupil index, so the Platz lines may stand in another order than the Schüler
        // lines.
        plan.courseOfChoice.resize(p.pupils.size());
        std::vector<int> placedLine(p.pupils.size(), 0);
        for (const auto& [n, f] : placements) {
            // value(1) gives an empty string for a line without a name. Pupil names are not empty,
            // so that ends as not found, and f[1] exists after the test.
            const int i = pupilIndex.value(f.value(1).toCaseFolded(), -1);
            if (i < 0)
                return fail(n, QStringLiteral("„%1“ steht in keiner Zeile „Schüler“.").arg(f.value(1)));
            if (placedLine[std::size_t(i)] > 0)
                return fail(n, QStringLiteral("Die Kurse von „%1“ stehen schon in Zeile %2.").arg(f[1]).arg(placedLine[std::size_t(i)]));
            placedLine[std::size_t(i)] = n;
            const Pupil& pupil = p.pupils[std::size_t(i)];
            // Empty fields count as well: 3 choices need 5 fields.
            if (int(f.size()) != 2 + int(pupil.choices.size()))
                return fail(n, QStringLiteral("Für jede der %1 Wahlen ein Kurs oder ein leeres Feld erwartet.").arg(pupil.choices.size()));
            // The pupil's course in each band, -1 while the band is free; made anew for each Platz
            // line.
            std::vector<int> courseInBand(std::size_t(p.bands), -1);
            for (std::size_t j = 0; j < pupil.choices.size(); ++j) {
                const QString& name = f[int(j) + 2];
                const int c = name.isEmpty() ? -1 : course(name);
                // A known course is not enough, it must belong to the choice at the same position:
                // with Mathematik LK first and Deutsch GK second, Deutsch-GK1 in the first course
                // field is refused.
                if (!name.isEmpty() && (c < 0 || p.offerOfCourse(c) != pupil.choices[j]))
                    return fail(n, QStringLiteral("„%1“ ist kein Kurs der %2. Wahl.").arg(name).arg(j + 1));
                if (c >= 0) {
                    // A reference, so that the assignment below marks the band as taken. If two of
                    // his courses lie in band 4, the first fills courseInBand[3] and the second
                    // finds it there.
                    int& there = courseInBand[std::size_t(plan.bandOfCourse[std::size_t(c)])];
                    if (there >= 0)
                        return fail(n, QStringLiteral("„%1“ sitzt in Schiene %2 in %3 und in %4; ein Schüler hat je Schiene einen Kurs.")
                                           .arg(pupil.name)
                                           .arg(plan.bandOfCourse[std::size_t(c)] + 1)
                                           .arg(p.courseName(there), p.courseName(c)));
                    there = c;
                }
                plan.courseOfChoice[std::size_t(i)].push_back(c);
            }
        }
        // A pupil without choices needs his Platz line too, with just the name.
        for (std::size_t i = 0; i < p.pupils.size(); ++i)
            if (placedLine[i] == 0)
                return fail(0, missing(QStringLiteral("Für „%1“ fehlt die Zeile „Platz“.").arg(p.pupils[i].name)));
        return true;
    };
    if (!readPlan(plans.front(), k.plan))
        return false;
    // plans[0] is the plan shown, read above. One bad variant refuses the whole file.
    for (std::size_t v = 1; v < plans.size(); ++v) {
        Plan plan;
        if (!readPlan(plans[v], plan))
            return false;
        k.variants.push_back(std::move(plans[v].variant));
        k.variants.back().plan = std::move(plan);
    }
    out = std::move(k);
    return true;
}

QString saveKursplan(const Kursplan& kursplan, const QString& path)
{
    // Nothing changes at path before commit(); leaving earlier drops the temporary file and keeps
    // a file already there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString());
    const QByteArray bytes = kursplanBytes(kursplan);
    // The order counts: a short count or -1 from write() ends the test before commit(), so half a
    // file is not put in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return QStringLiteral("%1 kann nicht geschrieben werden: %2").arg(path, file.errorString());
    return {};
}

// The path also serves as the file name in messages and in the origins of offers and rules.
bool openKursplan(const QString& path, Kursplan& kursplan, QString& error)
{
    QByteArray bytes;
    if (!readInputFile(path, bytes, error))
        return false;
    return readKursplan(bytes, path, kursplan, error);
}

} // namespace fw::planning
