#include "planning/export.h"

#include "evaluation/pdf.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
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

std::vector<Table> planTables(const Problem& problem, const Snapshot& result, quint64 seed)
{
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
                text(unplacedReason(problem, plan, int(p), int(j))) });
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
    return { bands, lists, pupils, missing, figures };
}

QString writePlanPdf(const Problem& problem, const Snapshot& result, const QString& source, const QString& path)
{
    evaluation::PdfDocument page(QStringLiteral("Kursplanung"));
    const double width = page.width();
    const auto write = [&](const QString& value, double x, double w, bool newLine, Qt::Alignment align = Qt::AlignLeft) {
        page.text(value, x, newLine, align, w);
    };
    const std::vector<Table> tables = planTables(problem, result, 0);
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
    write(QStringLiteral("Ergebnis: %1%2. Nichtwahlen: %3; Regelverstöße: %4; größte Kursdifferenz: %5 (Schranke %6); "
                         "untere Schranke Schienen: %7")
              .arg(verdictText(result.verdict), result.reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(result.reason))
              .arg(f.unplaced)
              .arg(f.rulesBroken)
              .arg(f.largestDifference())
              .arg(result.bounds.largestDifference())
              .arg(result.bounds.bands),
        0, width, true);
    page.skip(0.5);
    if (result.plan.empty())
        return page.finish(path);
    // The band plan: one block per band, its courses with size (and a mark over the largest size).
    const std::vector<int> size = courseSizes(problem, result.plan);
    const QStringList teacher = teachers(problem);
    for (int b = 0; b < problem.bands; ++b) {
        page.setFont(11, true);
        page.need(page.lineHeight() * 3);
        write(QStringLiteral("Schiene %1").arg(b + 1), 0, width, true);
        page.rule(3);
        page.setFont(10, false);
        for (int c = 0; c < problem.courseCount(); ++c) {
            if (result.plan.bandOfCourse[std::size_t(c)] != b)
                continue;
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
        page.skip(0.3);
    }
    // One list per course, for its teacher.
    const Table& lists = tables[1];
    QString current;
    int n = 0;
    for (const auto& row : lists.rows) {
        if (row[0].text != current) {
            current = row[0].text;
            n = 0;
            page.skip(0.6);
            page.setFont(12, true);
            page.need(page.lineHeight() * 3);
            write(QStringLiteral("%1 (Schiene %2)").arg(current, row[1].text), 0, width, true);
            page.rule(3);
            page.setFont(10, false);
        }
        write(QString::number(++n), 0, width * 0.05, false, Qt::AlignRight);
        write(row[2].text, width * 0.08, width * 0.9, true);
    }
    const Table& missing = tables[3];
    if (!missing.rows.empty()) {
        page.skip(0.6);
        page.setFont(12, true);
        page.need(page.lineHeight() * 3);
        write(QStringLiteral("Nichtwahlen: %1").arg(missing.rows.size()), 0, width, true);
        page.setFont(10, false);
        for (const auto& row : missing.rows)
            write(QStringLiteral("%1: %2 (%3), %4").arg(row[0].text, row[1].text, row[2].text, row[3].text), 0, width, true);
    }
    return page.finish(path);
}

} // namespace fw::planning
