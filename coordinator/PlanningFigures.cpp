/*
 * Turns a planning snapshot into the rich text shown beside the plan, without keeping any state.
 * The text grows in a fixed order: one status sentence, a table of criteria with their bounds and
 * verdicts, the search time, then sections on what lies behind the figures. The table appears even
 * without a plan, because the bounds hold for the problem itself; the sections need a plan and a
 * problem that can be planned. Names and reasons from the data are escaped before they enter the
 * markup.
 */
#include "coordinator/PlanningFigures.h"

#include "planning/report.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace fw::coordinator {

using planning::Verdict;

namespace {
    // The locale is fixed, so the text does not depend on the computer's settings: 12.34 becomes
    // "12,3".
    QString decimal(double value)
    {
        return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 1);
    }

    // "2, 1, 1, 0" with at most eight entries.
    QString differencesText(const std::vector<int>& differences)
    {
        if (differences.empty())
            return QStringLiteral("–");
        // Nine values give the first eight and an ellipsis; exactly eight are shown in full
        // without one.
        constexpr std::size_t Shown = 8;
        QStringList parts;
        for (std::size_t i = 0; i < std::min(Shown, differences.size()); ++i)
            parts.append(QString::number(differences[i]));
        if (differences.size() > Shown)
            parts.append(QStringLiteral("…"));
        return parts.join(QStringLiteral(", "));
    }
} // namespace

// The input holds references, which are read during the call and not kept. Nothing is changed, so
// the text can be built again whenever the plan or its state changes.
QString figuresHtml(const FiguresInput& in)
{
    const planning::Snapshot& r = in.result;
    const planning::Bounds& b = r.bounds;
    const bool planned = !r.plan.empty();
    QString html;
    // Subjects, names and reasons come from files and would be read as markup where they contain
    // "<" or "&".
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped(); };

    QString status;
    // The first case that fits wins, so the order is a ranking. A problem that cannot be planned
    // hides a running search, a running search hides the verdict, and a missing plan is dealt with
    // before the verdicts, whose sentences speak of a plan shown.
    if (in.model.problem().pupils.empty())
        status = QStringLiteral("Noch keine Wahlen: eine Sammeldatei, eine CSV-Datei der Wahlen oder einen Kursplan öffnen.");
    else if (!in.problemError.isEmpty())
        status = QStringLiteral("<span style='color:#b00000'><b>So nicht planbar:</b> %1</span>").arg(escaped(in.problemError));
    else if (in.running)
        status = QStringLiteral("<b>Blocken läuft</b> seit %1 s (Runde %2) – der beste Plan bisher:")
                     .arg(decimal(r.seconds))
                     .arg(r.rounds);
    else if (!planned)
        status = b.unsolvable
            ? QStringLiteral("<span style='color:#b00000'><b>unlösbar:</b> %1</span>").arg(escaped(b.unsolvableReason))
            : QStringLiteral("Noch kein Plan: „Blocken“ legt die Kurse auf die Schienen.");
    else if (r.verdict == Verdict::Optimal)
        status = QStringLiteral("<span style='color:#006000'><b>optimal</b></span>: kein Plan kann besser sein.");
    else if (r.verdict == Verdict::Unsolvable)
        status = QStringLiteral("<span style='color:#b00000'><b>unlösbar:</b> %1</span> Gezeigt ist der beste gefundene Plan.")
                     .arg(escaped(r.reason));
    else
        status = QStringLiteral("<b>offen</b>: der beste gefundene Plan; ob ein besserer möglich ist, ist nicht gezeigt.");
    html += QStringLiteral("<p>%1</p>").arg(status);

    // Each criterion beside what no plan can beat, and whether the plan is proven best in it; green where it
    // meets its bound.
    html += QStringLiteral("<table cellspacing='0' cellpadding='2'>"
                           "<tr><th align='left'>Kennzahl</th><th align='right'>Plan</th>"
                           "<th align='left'>&nbsp;&nbsp;Schranke</th><th align='left'>&nbsp;&nbsp;Urteil</th></tr>");
    // Two fixed spaces set these cells off from the right-aligned numbers next to them.
    const auto bound = [](const QString& text) { return QStringLiteral("&nbsp;&nbsp;") + text; };
    for (const planning::CriterionVerdict& c : planning::criterionVerdicts(r.figures, b)) {
        // The differences are a list and may be long, so both the plan's and the bound's are
        // shortened by differencesText; the other criteria arrive as finished text.
        const bool list = c.criterion == planning::Criterion::Differences;
        const QString value = list ? differencesText(r.figures.differences) : escaped(c.value);
        // Without a plan the value is a dash and the verdict stays empty, while the bound is still
        // shown.
        const QString shown = !planned ? QStringLiteral("–")
            : c.atBound                ? QStringLiteral("<span style='color:#006000'>%1</span>").arg(value)
                                       : QStringLiteral("<b>%1</b>").arg(value);
        const QString word = planning::criterionVerdictWord(c);
        // Impossible is tested before atBound, so a criterion for which both hold shows in red.
        const QString verdict = !planned ? QString()
            : c.impossible               ? QStringLiteral("<span style='color:#b00000'>%1</span>").arg(word)
            : c.atBound                  ? QStringLiteral("<span style='color:#006000'>%1</span>").arg(word)
                                         : word;
        html += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td>%3</td><td>%4</td></tr>")
                    .arg(escaped(c.name), shown, bound(list ? differencesText(b.differences) : escaped(c.bound)), bound(verdict));
    }
    // The bands are given by the problem, not found by the search, so this row shows the number
    // set beside the least possible, with the reason where there is one.
    html += QStringLiteral("<tr><td>Schienen</td><td align='right'>%1</td><td colspan='2'>%2</td></tr>")
                .arg(in.model.problem().bands)
                .arg(bound(QStringLiteral("mindestens %1%2")
                               .arg(b.bands)
                               .arg(b.bandsReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(escaped(b.bandsReason)))));
    // The time is left out before the first search, when there is neither a plan nor a running
    // one.
    if (planned || in.running) {
        QString time = QStringLiteral("%1 s").arg(decimal(r.seconds));
        // Only while the plan shown is the search's own: after a change by hand it would speak of another plan.
        if (r.secondsToAllPlaced >= 0 && r.figures.unplaced == 0)
            time += QStringLiteral(", alle Wahlen gesetzt nach %1 s").arg(decimal(r.secondsToAllPlaced));
        html += QStringLiteral("<tr><td>Gesucht</td><td colspan='3' align='left'>%1</td></tr>").arg(time);
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p><small>Schranke: was kein Plan unterbieten kann; ein Plan, der jede Schranke "
                           "erreicht, ist optimal.</small></p>");

    // A plan kept while its problem has an error gets no details: planReport is called only when
    // the problem can be planned.
    if (!planned || !in.problemError.isEmpty())
        return html;
    // What the figures stand for, by subject: the sizes behind the differences, how often each difference
    // occurs per kind of course, what keeps the Nichtwahlen out, and each broken rule.
    const planning::PlanReport report = planning::planReport(in.model, r.plan);
    // An empty list leaves no heading behind. The lines are escaped here, so callers pass plain
    // text; heading and colour go into the markup as they are and must be fixed texts.
    const auto section = [&](const QString& heading, const QStringList& lines, const char* colour = nullptr) {
        if (lines.isEmpty())
            return;
        QStringList escapedLines;
        for (const QString& line : lines)
            escapedLines.append(escaped(line));
        html += QStringLiteral("<p%1><b>%2</b><br>%3</p>")
                    .arg(colour ? QStringLiteral(" style='color:%1'").arg(QString::fromLatin1(colour)) : QString(), heading,
                        escapedLines.join(QStringLiteral("<br>")));
    };
    // Every course outside its Mindestens or Höchstens, first: a room too small is worse than uneven courses.
    section(QStringLiteral("Kursgrößen verfehlt"), r.figures.sizeFaults, "#b00000");
    QStringList sizes;
    // Offers whose courses are all the same size would only lengthen the list, so just those with
    // a difference above 0 are named.
    for (const planning::OfferSizes& s : report.sizes)
        if (s.difference > 0)
            sizes.append(planning::offerSizesText(in.model.problem(), s));
    section(QStringLiteral("Kursdifferenzen nach Fach"), sizes);
    QStringList histogram;
    // One line for each difference within each group, so a group with the differences 0, 1 and 2
    // takes three lines.
    for (const planning::DifferenceGroup& group : report.histogram)
        for (const planning::DifferenceCount& count : group.counts)
            histogram.append(QStringLiteral("%1: %2").arg(planning::kursartGroupName(group.group),
                planning::differenceText(in.model.problem(), count, 8)));
    section(QStringLiteral("Verteilung der Differenzen"), histogram);
    QStringList collisions;
    for (const planning::Collision& collision : report.collisions)
        collisions.append(planning::collisionText(in.model.problem(), collision));
    section(QStringLiteral("Nichtwahlen nach Fach"), collisions);
    section(QStringLiteral("Verletzte Regeln"), report.brokenRules, "#b00000");
    return html;
}

} // namespace fw::coordinator
