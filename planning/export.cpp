#include "planning/export.h"

#include "evaluation/pdf.h"
#include "planning/report.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <numeric>

namespace fw::planning {

using evaluation::Cell;
using evaluation::Table;

namespace {
    Cell text(const QString& value)
    {
        return Cell { value, false, false, {} };
    }
    Cell number(double value)
    {
        return Cell { QString::number(value), true, false, {} };
    }
    QString seconds(double s)
    {
        return s < 0 ? QString() : QString::number(s, 'f', 2);
    }

    QStringList teachers(const Problem& problem)
    {
        QStringList who(problem.courseCount());
        for (const Rule& rule : problem.rules)
            if (rule.kind == RuleKind::Teacher)
                if (const int c = problem.courseByName(rule.a); c >= 0)
                    who[c] = rule.b.trimmed();
        return who;
    }

    // Courses in band order, within a band in course order.
    std::vector<int> coursesByBand(const Problem& problem, const Plan& plan)
    {
        std::vector<int> order(std::size_t(problem.courseCount()));
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return plan.bandOfCourse[std::size_t(a)] < plan.bandOfCourse[std::size_t(b)]; });
        return order;
    }
} // namespace

std::vector<Table> planTables(const CompiledProblem& model, const Snapshot& result, quint64 seed)
{
    const Problem& problem = model.problem();
    const Plan& plan = result.plan;
    const bool withTeachers = std::any_of(problem.rules.begin(), problem.rules.end(), [](const Rule& r) { return r.kind == RuleKind::Teacher; });
    const QStringList teacher = teachers(problem);
    const std::vector<int> size = plan.empty() ? std::vector<int>() : courseSizes(problem, plan);
    const std::vector<int> order = plan.empty() ? std::vector<int>() : coursesByBand(problem, plan);

    Table bands { QStringLiteral("schienenplan"), QStringLiteral("Schienenplan"),
        { QStringLiteral("Schiene"), QStringLiteral("Kurs"), QStringLiteral("Fach"), QStringLiteral("Kursart"), QStringLiteral("Schüler") }, {} };
    Table lists { QStringLiteral("kurslisten"), QStringLiteral("Kurslisten"),
        { QStringLiteral("Kurs"), QStringLiteral("Schiene"), QStringLiteral("Schüler") }, {} };
    if (withTeachers) {
        bands.header.append(QStringLiteral("Lehrkraft"));
        lists.header.append(QStringLiteral("Lehrkraft"));
    }
    for (int c : order) {
        const Offer& offer = problem.offers[std::size_t(problem.offerOfCourse(c))];
        std::vector<Cell> row { number(plan.bandOfCourse[std::size_t(c)] + 1), text(problem.courseName(c)), text(offer.subject),
            text(offer.kursart), number(size[std::size_t(c)]) };
        if (withTeachers)
            row.push_back(text(teacher[c]));
        bands.rows.push_back(std::move(row));
        for (std::size_t p = 0; p < problem.pupils.size(); ++p) {
            const std::vector<int>& in = plan.courseOfChoice[p];
            if (std::find(in.begin(), in.end(), c) == in.end())
                continue;
            std::vector<Cell> entry { text(problem.courseName(c)), number(plan.bandOfCourse[std::size_t(c)] + 1), text(problem.pupils[p].name) };
            if (withTeachers)
                entry.push_back(text(teacher[c]));
            lists.rows.push_back(std::move(entry));
        }
    }

    Table pupils { QStringLiteral("schuelerplan"), QStringLiteral("Schülerplan"), { QStringLiteral("Schüler") }, {} };
    for (int b = 1; b <= problem.bands; ++b)
        pupils.header.append(QStringLiteral("Schiene %1").arg(b));
    Table missing { QStringLiteral("nichtwahlen"), QStringLiteral("Nichtwahlen"),
        { QStringLiteral("Schüler"), QStringLiteral("Fach"), QStringLiteral("Kursart"), QStringLiteral("Grund") }, {} };
    for (std::size_t p = 0; p < problem.pupils.size() && !plan.empty(); ++p) {
        std::vector<Cell> row { text(problem.pupils[p].name) };
        row.resize(std::size_t(problem.bands) + 1, text(QString()));
        const std::vector<int>& in = plan.courseOfChoice[p];
        for (std::size_t j = 0; j < in.size(); ++j) {
            if (in[j] >= 0) {
                row[std::size_t(plan.bandOfCourse[std::size_t(in[j])]) + 1] = text(problem.courseName(in[j]));
                continue;
            }
            const Offer& offer = problem.offers[std::size_t(problem.pupils[p].choices[j])];
            missing.rows.push_back({ text(problem.pupils[p].name), text(offer.subject), text(offer.kursart),
                text(unplacedReason(model, plan, int(p), int(j))) });
        }
        pupils.rows.push_back(std::move(row));
    }

    Table figures { QStringLiteral("kennzahlen"), QStringLiteral("Kennzahlen"), { QStringLiteral("Kennzahl"), QStringLiteral("Wert") }, {} };
    const auto figure = [&](const char* name, const Cell& value) { figures.rows.push_back({ text(QString::fromUtf8(name)), value }); };
    int choices = 0;
    for (const Pupil& p : problem.pupils)
        choices += int(p.choices.size());
    const Figures& f = result.figures;
    const Bounds& bound = result.bounds;
    QStringList differences, boundDifferences;
    for (int d : f.differences)
        differences.append(QString::number(d));
    for (int d : bound.differences)
        boundDifferences.append(QString::number(d));
    figure("Schüler", number(double(problem.pupils.size())));
    figure("Wahlen", number(choices));
    figure("Kurse", number(problem.courseCount()));
    figure("Schienen", number(problem.bands));
    figure("Nichtwahlen", number(f.unplaced));
    figure("Regelverstöße", number(f.rulesBroken));
    figure("Größte Kursdifferenz", number(f.largestDifference()));
    figure("Schranke Kursdifferenz", number(bound.largestDifference()));
    figure("Kursdifferenzen", text(differences.join(QLatin1Char(' '))));
    figure("Schranke Kursdifferenzen", text(boundDifferences.join(QLatin1Char(' '))));
    figure("Kurse eines Fachs in einer Schiene", number(f.sameBand));
    figure("Untere Schranke Schienen", number(bound.bands));
    figure("Grund der Schranke", text(bound.bandsReason));
    figure("Ergebnis", text(verdictText(result.verdict)));
    figure("Grund", text(result.reason));
    figure("Sekunden", text(seconds(result.seconds)));
    figure("Sekunden bis zum ersten Plan", text(seconds(result.secondsToFirstPlan)));
    figure("Sekunden bis alle Wahlen gesetzt", text(seconds(result.secondsToAllPlaced)));
    figure("Runden", number(double(result.rounds)));
    figure("Startwert", text(QString::number(seed)));
    // Added after the rows above, so that a sheet that reads them by position keeps reading them.
    figure("Schüler außerhalb der Kursgrößen", number(f.sizeExcess));
    figure("Schranke Schüler außerhalb der Kursgrößen", number(bound.sizeExcess));
    figure("Kursgrößen verfehlt", text(f.sizeFaults.join(QStringLiteral("; "))));
    for (const CriterionVerdict& c : criterionVerdicts(f, bound))
        figures.rows.push_back({ text(QStringLiteral("Urteil %1").arg(c.name)), text(criterionVerdictText(c)) });
    return { bands, lists, pupils, missing, figures };
}

QString writePlanPdf(const CompiledProblem& model, const Snapshot& result, const QString& source, const QString& path)
{
    const Problem& problem = model.problem();
    evaluation::PdfDocument page(QStringLiteral("Kursplanung"));
    const double width = page.width();
    const auto write = [&](const QString& value, double x, double w, bool newLine, Qt::Alignment align = Qt::AlignLeft) {
        page.text(value, x, newLine, align, w);
    };
    const auto heading = [&](const QString& title) {
        page.skip(0.6);
        page.setFont(12, true);
        page.need(page.lineHeight() * 3);
        write(title, 0, width, true);
        page.rule(3);
        page.setFont(10, false);
    };
    const std::vector<Table> tables = planTables(model, result, 0);
    page.setFont(16, true);
    write(QStringLiteral("Kursplanung: Schienenplan"), 0, width, true);
    page.setFont(9, false);
    write(QStringLiteral("Datei: %1; %2 Schüler, %3 Kurse, %4 Schienen; erstellt am %5")
              .arg(QFileInfo(source).fileName())
              .arg(problem.pupils.size())
              .arg(problem.courseCount())
              .arg(problem.bands)
              .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
        0, width, true);
    const Figures& f = result.figures;
    const Bounds& bound = result.bounds;
    page.paragraph(QStringLiteral("Ergebnis: %1%2. Nichtwahlen: %3; Regelverstöße: %4; größte Kursdifferenz: %5 (Schranke %6); "
                                  "untere Schranke Schienen: %7")
              .arg(verdictText(result.verdict), result.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.reason))
              .arg(f.unplaced)
              .arg(f.rulesBroken)
              .arg(f.largestDifference())
              .arg(bound.largestDifference())
              .arg(bound.bands));
    if (result.plan.empty())
        return page.finish(path);

    // The figures beside what no plan can beat, in the order plans are compared.
    heading(QStringLiteral("Kennzahlen und Schranken"));
    const auto figureRow = [&](const QString& name, const QString& value, const QString& limit) {
        write(name, 0, width * 0.45, false);
        write(value, width * 0.45, width * 0.25, false);
        write(limit, width * 0.7, width * 0.3, true);
    };
    QStringList differences, boundDifferences;
    for (int d : f.differences)
        differences.append(QString::number(d));
    for (int d : bound.differences)
        boundDifferences.append(QString::number(d));
    page.keepTogether([&] {
        page.setFont(10, true);
        figureRow(QStringLiteral("Kennzahl"), QStringLiteral("dieser Plan"), QStringLiteral("Schranke (kein Plan ist besser)"));
        page.setFont(10, false);
        // Where no plan can place every choice under every rule, the bound is on the two together.
        const QString none = bound.unsolvable ? QStringLiteral("nicht beide 0") : QStringLiteral("0");
        figureRow(QStringLiteral("Regelverstöße"), QString::number(f.rulesBroken), none);
        figureRow(QStringLiteral("Schüler außerhalb der Kursgrößen"), QString::number(f.sizeExcess), QString::number(bound.sizeExcess));
        figureRow(QStringLiteral("Nichtwahlen"), QString::number(f.unplaced), none);
        figureRow(QStringLiteral("Größte Kursdifferenz"), QString::number(f.largestDifference()), QString::number(bound.largestDifference()));
        figureRow(QStringLiteral("Kurse eines Fachs in einer Schiene"), QString::number(f.sameBand), QString::number(bound.sameBand));
        figureRow(QStringLiteral("Schienen"), QString::number(problem.bands), QStringLiteral("mindestens %1").arg(bound.bands));
        if (!bound.bandsReason.isEmpty())
            page.paragraph(QStringLiteral("Schranke der Schienen: %1").arg(bound.bandsReason), 0, width * 0.03);
        page.paragraph(QStringLiteral("Kursdifferenzen: %1").arg(differences.isEmpty() ? QStringLiteral("keine") : differences.join(QLatin1Char(' '))), 0, width * 0.03);
        page.paragraph(QStringLiteral("Schranke der Kursdifferenzen: %1").arg(boundDifferences.isEmpty() ? QStringLiteral("keine") : boundDifferences.join(QLatin1Char(' '))), 0, width * 0.03);
        if (f.unplaced > 0)
            page.paragraph(QStringLiteral("Die Schranken der Kursdifferenzen gelten für Pläne, die jede Wahl setzen."), 0, width * 0.03);
        page.paragraph(QStringLiteral("Ergebnis: %1").arg(verdictText(result.verdict)), 0, width * 0.03);
        QStringList verdicts;
        for (const CriterionVerdict& c : criterionVerdicts(f, bound))
            verdicts.append(QStringLiteral("%1 %2").arg(c.name, criterionVerdictText(c)));
        page.paragraph(QStringLiteral("Je Kennzahl: %1").arg(verdicts.join(QStringLiteral("; "))), 0, width * 0.03);
    });

    // What the figures stand for, named by subject: the sections of the plan's report.
    const PlanReport report = planReport(model, result.plan);
    const auto section = [&](const QString& title, const std::function<void()>& body) {
        page.keepTogether([&] {
            heading(title);
            body();
        });
    };
    const double indent = width * 0.04;
    if (!f.sizeFaults.isEmpty())
        section(QStringLiteral("Kursgrößen verfehlt: %1 Kurse").arg(f.sizeFaults.size()), [&] {
            for (const QString& fault : f.sizeFaults)
                page.paragraph(fault, indent, indent);
        });
    section(QStringLiteral("Kursgrößen der Fächer mit parallelen Kursen"), [&] {
        if (report.sizes.empty())
            page.text(QStringLiteral("keine"), indent);
        for (const OfferSizes& s : report.sizes)
            page.paragraph(offerSizesText(problem, s), indent, indent);
    });
    section(QStringLiteral("Verteilung der Kursdifferenzen"), [&] {
        if (report.histogram.empty())
            page.text(QStringLiteral("keine"), indent);
        for (const DifferenceGroup& g : report.histogram) {
            page.setFont(10, true);
            page.text(kursartGroupName(g.group), indent);
            page.setFont(10, false);
            for (const DifferenceCount& c : g.counts)
                page.paragraph(differenceText(problem, c), indent * 2, indent);
        }
    });
    section(QStringLiteral("Kollisionen: %1 Nichtwahlen").arg(report.nichtwahlen), [&] {
        if (report.collisions.empty())
            page.text(QStringLiteral("Jede Wahl ist gesetzt."), indent);
        for (const Collision& c : report.collisions) {
            page.setFont(10, true);
            page.paragraph(collisionText(problem, c), indent, indent);
            page.setFont(10, false);
            for (const Nichtwahl& n : c.nichtwahlen)
                page.paragraph(nichtwahlText(problem, n), indent * 2, indent);
        }
    });
    section(QStringLiteral("Regelverstöße: %1").arg(report.brokenRules.size()), [&] {
        if (report.brokenRules.isEmpty())
            page.text(QStringLiteral("Jede Regel ist eingehalten."), indent);
        for (const QString& rule : report.brokenRules)
            page.paragraph(rule, indent, indent);
    });

    // The band plan: one block per band, its courses with size (and a mark over the largest size).
    const std::vector<int> size = courseSizes(problem, result.plan);
    const QStringList teacher = teachers(problem);
    page.skip(0.6);
    for (const BandSummary& band : report.bands) {
        page.keepTogether([&] {
            page.setFont(11, true);
            page.need(page.lineHeight() * 3);
            write(QStringLiteral("Schiene %1").arg(band.band + 1), 0, width * 0.5, false);
            page.setFont(10, false);
            write(band.courses.empty() ? QStringLiteral("kein Kurs") : QStringLiteral("%1 Schüler").arg(band.pupils), width * 0.5, width * 0.5, true,
                Qt::AlignRight);
            page.rule(3);
            for (int c : band.courses) {
                const Offer& offer = problem.offers[std::size_t(problem.offerOfCourse(c))];
                const bool over = offer.most > 0 && size[std::size_t(c)] > offer.most;
                const bool under = offer.least > 0 && size[std::size_t(c)] < offer.least;
                write(problem.courseName(c), width * 0.03, width * 0.4, false);
                write(teacher[c], width * 0.45, width * 0.2, false);
                write(QStringLiteral("%1 Schüler%2").arg(size[std::size_t(c)]).arg(over ? QStringLiteral(" (über %1)").arg(offer.most)
                                                                           : under ? QStringLiteral(" (unter %1)").arg(offer.least)
                                                                                   : QString()),
                    width * 0.65, width * 0.35, true);
            }
            if (!band.repeated.empty()) {
                QStringList repeated;
                for (const auto& [offer, n] : band.repeated)
                    repeated.append(QStringLiteral("%1 (%2 Kurse)").arg(offerName(problem, offer)).arg(n));
                page.paragraph(QStringLiteral("Mehrere Kurse eines Fachs: %1").arg(repeated.join(QStringLiteral(", "))), width * 0.03, indent);
            }
            page.skip(0.3);
        });
    }

    // One list per course, for its teacher, on one page where it fits on one.
    const Table& lists = tables[1];
    for (std::size_t first = 0; first < lists.rows.size();) {
        std::size_t last = first;
        while (last < lists.rows.size() && lists.rows[last][0].text == lists.rows[first][0].text)
            ++last;
        page.keepTogether([&] {
            heading(QStringLiteral("%1 (Schiene %2)").arg(lists.rows[first][0].text, lists.rows[first][1].text));
            for (std::size_t r = first; r < last; ++r) {
                write(QString::number(r - first + 1), 0, width * 0.05, false, Qt::AlignRight);
                write(lists.rows[r][2].text, width * 0.08, width * 0.9, true);
            }
        });
        first = last;
    }

    // One section per pupil to hand out: several to a page, each whole on one page, a cut line between.
    page.newPage();
    page.setFont(14, true);
    write(QStringLiteral("Kurse je Schüler"), 0, width, true);
    const int rows = (problem.bands + 1) / 2;
    for (int p = 0; p < int(problem.pupils.size()); ++p) {
        const PupilPlan plan = pupilPlan(model, result.plan, p);
        page.keepTogether([&] {
            page.skip(0.5);
            page.cutLine();
            page.skip(0.5);
            page.setFont(11, true);
            write(problem.pupils[std::size_t(p)].name, 0, width, true);
            page.setFont(10, false);
            // The bands in two columns: 1 to half on the left, the rest on the right.
            for (int r = 0; r < rows; ++r)
                for (int b : { r, r + rows }) {
                    if (b >= problem.bands)
                        continue;
                    const bool left = b == r;
                    const double x = left ? 0 : width * 0.5;
                    const int course = plan.courseInBand[std::size_t(b)];
                    write(QStringLiteral("Schiene %1").arg(b + 1), x + width * 0.03, width * 0.13, false);
                    write(course < 0 ? QStringLiteral("–") : problem.courseName(course), x + width * 0.16, width * 0.33,
                        !left || r + rows >= problem.bands);
                }
            for (const Nichtwahl& n : plan.nichtwahlen)
                page.paragraph(QStringLiteral("Nichtwahl: %1 – %2").arg(offerName(problem, n.offer), n.reason), width * 0.03, indent);
        });
    }
    return page.finish(path);
}

} // namespace fw::planning
