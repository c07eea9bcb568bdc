#include "coordinator/PlanningFigures.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>

namespace fw::coordinator {

using planning::Verdict;

namespace {
    QString decimal(double value)
    {
        return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 1);
    }

    // "2, 1, 1, 0" with at most eight entries.
    QString differencesText(const std::vector<int>& differences)
    {
        if (differences.empty())
            return QStringLiteral("–");
        constexpr std::size_t Shown = 8;
        QStringList parts;
        for (std::size_t i = 0; i < std::min(Shown, differences.size()); ++i)
            parts.append(QString::number(differences[i]));
        if (differences.size() > Shown)
            parts.append(QStringLiteral("…"));
        return parts.join(QStringLiteral(", "));
    }
} // namespace

QString figuresHtml(const FiguresInput& in)
{
    const planning::Snapshot& r = in.result;
    const planning::Bounds& b = r.bounds;
    const bool planned = !r.plan.empty();
    QString html;
    const auto escaped = [](const QString& text) { return text.toHtmlEscaped(); };

    QString status;
    if (in.problem.pupils.empty())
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

    // Each figure beside what no plan can beat; green where it meets it.
    const auto row = [&](const QString& name, const QString& value, const QString& bound, bool met) {
        const QString shown = !planned ? QStringLiteral("–")
            : met                      ? QStringLiteral("<span style='color:#006000'>%1</span>").arg(value)
                                       : QStringLiteral("<b>%1</b>").arg(value);
        html += QStringLiteral("<tr><td>%1</td><td align='right'>%2</td><td>%3</td></tr>").arg(name, shown, bound);
    };
    html += QStringLiteral("<table cellspacing='0' cellpadding='2'>"
                           "<tr><th align='left'>Kennzahl</th><th align='right'>Plan</th>"
                           "<th align='left'>&nbsp;&nbsp;Schranke</th></tr>");
    const auto bound = [](const QString& text) { return QStringLiteral("&nbsp;&nbsp;") + text; };
    row(QStringLiteral("Regelverstöße"), QString::number(r.figures.rulesBroken), bound(QStringLiteral("0")),
        r.figures.rulesBroken == 0);
    row(QStringLiteral("Nichtwahlen"), QString::number(r.figures.unplaced), bound(QStringLiteral("0")), r.figures.unplaced == 0);
    row(QStringLiteral("Größte Kursdifferenz"), QString::number(r.figures.largestDifference()),
        bound(QString::number(b.largestDifference())), r.figures.largestDifference() <= b.largestDifference());
    row(QStringLiteral("Kursdifferenzen"), differencesText(r.figures.differences), bound(differencesText(b.differences)),
        r.figures.differences == b.differences);
    row(QStringLiteral("Parallele Kurse in einer Schiene"), QString::number(r.figures.sameBand),
        bound(QString::number(b.sameBand)), r.figures.sameBand <= b.sameBand);
    html += QStringLiteral("<tr><td>Schienen</td><td align='right'>%1</td><td>%2</td></tr>")
                .arg(in.problem.bands)
                .arg(bound(QStringLiteral("mindestens %1%2")
                               .arg(b.bands)
                               .arg(b.bandsReason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(escaped(b.bandsReason)))));
    if (planned || in.running) {
        QString time = QStringLiteral("%1 s").arg(decimal(r.seconds));
        // Only while the plan shown is the search's own: after a change by hand it would speak of another plan.
        if (r.secondsToAllPlaced >= 0 && r.figures.unplaced == 0)
            time += QStringLiteral(", alle Wahlen gesetzt nach %1 s").arg(decimal(r.secondsToAllPlaced));
        html += QStringLiteral("<tr><td>Gesucht</td><td colspan='2' align='left'>%1</td></tr>").arg(time);
    }
    html += QStringLiteral("</table>");
    html += QStringLiteral("<p><small>Schranke: was kein Plan unterbieten kann; ein Plan, der jede Schranke "
                           "erreicht, ist optimal.</small></p>");

    if (planned && r.figures.rulesBroken > 0 && in.problemError.isEmpty()) {
        const QStringList broken = planning::brokenRules(in.problem, r.plan);
        constexpr int Shown = 4;
        QStringList lines;
        for (int i = 0; i < std::min<int>(Shown, int(broken.size())); ++i)
            lines.append(escaped(broken[i]));
        if (broken.size() > Shown)
            lines.append(QStringLiteral("… und %1 weitere").arg(broken.size() - Shown));
        html += QStringLiteral("<p style='color:#b00000'>Verletzte Regeln: %1</p>").arg(lines.join(QStringLiteral("; ")));
    }
    return html;
}

} // namespace fw::coordinator
