// The printed plan read back with pdftotext: the report's sections beside the bounds, every page numbered,
// each course list and each pupil's section whole on one page, and a pupil's Nichtwahlen with their reason.
#include "planning/export.h"
#include "planning/report.h"
#include "small_year.h"
#include "years.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fw::planning;

namespace {

// The lines of each page of a PDF, as pdftotext lays them out, without empty lines.
std::vector<QStringList> pageLines(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
    // Standard output is read only after the process has ended or a minute has passed. Nothing
    // here looks at the exit code: when pdftotext prints nothing, the result is an empty vector
    // and the callers' page count assertions fail.
    process.waitForFinished(60000);
    std::vector<QStringList> pages;
    for (const QString& page : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'))) {
        QStringList lines;
        // The -layout option indents text to its place on the page, so each line is trimmed;
        // find() compares whole lines and would miss an indented one.
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        // pdftotext ends each page with a form feed, so the split leaves an empty piece after the
        // last one. A page without text is dropped too, which would shift the index of those after
        // it.
        if (!lines.isEmpty())
            pages.push_back(lines);
    }
    return pages;
}

// Builds the result to print from a given plan without running the planner, so the tests depend on
// neither time nor search.
Snapshot measured(const Problem& problem, const Plan& plan)
{
    Snapshot s;
    s.plan = plan;
    s.figures = measure(CompiledProblem(problem), plan);
    s.bounds = computeBounds(CompiledProblem(problem));
    s.finished = true;
    return s;
}

// The page and line where a line equal to `line` stands; page -1 when none.
std::pair<int, int> find(const std::vector<QStringList>& pages, const QString& line)
{
    // The whole line must match, so a pupil's bare name finds the section heading and not the
    // numbered entry in a course list. The first match wins.
    for (int p = 0; p < int(pages.size()); ++p)
        if (const int i = int(pages[std::size_t(p)].indexOf(line)); i >= 0)
            return { p, i };
    return { -1, -1 };
}

// Each test gets a fresh fixture, and with it an own temporary folder that is removed together
// with its PDF.
class PlanPdf : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            GTEST_SKIP() << "needs pdftotext";
    }
    QTemporaryDir dir;
    // Members are initialised in the order they are declared, so dir has to stand before path.
    QString path = dir.filePath(QStringLiteral("plan.pdf"));
};

} // namespace

TEST_F(PlanPdf, ReportSectionsAndAPupilWithTwoNichtwahlen)
{
    const fw::test::SmallYear y;
    ASSERT_EQ(writePlanPdf(CompiledProblem(y.problem), measured(y.problem, y.plan), QStringLiteral("wahlen.csv"), path), QString());
    const std::vector<QStringList> pages = pageLines(path);
    ASSERT_GE(pages.size(), 2u); // the pupils begin on a page of their own
    const QString all = [&] {
        QStringList lines;
        for (const QStringList& page : pages)
            lines += page;
        return lines.join(QLatin1Char('\n'));
    }();
    // Each text must stand within one printed line. The sizes 3 and 1 of Mathematik GK, for
    // example, give its difference of 2.
    for (const char* text : { "Kennzahlen und Schranken", "Kursgrößen der Fächer mit parallelen Kursen", "Mathematik GK: 3, 1",
             "Differenz 2: 2x (MA-GK, BI-GK)", "Differenz 0: 1x (Astronomie-Projekt)", "Kollisionen: 2 Nichtwahlen",
             "Physik LK: 1 Nichtwahl, kollidiert mit Astronomie Projekt (1x)", "Regelverstöße: 1",
             "Mehrere Kurse eines Fachs: Mathematik GK (2 Kurse)", "kein Kurs", "Kurse je Schüler" })
        EXPECT_TRUE(all.contains(QString::fromUtf8(text))) << text;
    // Pupil E: a course in bands 1 and 2, none in 3, and both Nichtwahlen with their reason.
    const auto [page, line] = find(pages, QStringLiteral("E"));
    ASSERT_GE(page, 1);
    const QStringList& lines = pages[std::size_t(page)];
    ASSERT_GT(lines.size(), line + 4);
    // Bands run down the left column first, then down the right: three bands take two rows, 1
    // beside 3, then 2 alone.
    EXPECT_TRUE(lines[line + 1].contains(QRegularExpression(QStringLiteral("^Schiene 1\\s+Chemie-GK1\\s+Schiene 3\\s+–$")))) << lines[line + 1].toStdString();
    EXPECT_TRUE(lines[line + 2].contains(QRegularExpression(QStringLiteral("^Schiene 2\\s+Astronomie-Projekt2$")))) << lines[line + 2].toStdString();
    EXPECT_TRUE(lines[line + 3].startsWith(QStringLiteral("Nichtwahl: Physik LK – kein Kurs in einer freien Schiene")));
    // The first reason may wrap onto further lines, so the second is sought in all the rest of the
    // page.
    EXPECT_TRUE(lines.mid(line + 4).join(QLatin1Char(' ')).contains(QStringLiteral("Nichtwahl: Mathematik GK – kein Kurs in einer freien Schiene")));
}

// A year of 120 pupils: its course lists and pupils' sections fall across many page ends, yet each stands
// whole on one page, and every page knows the last.
TEST_F(PlanPdf, CourseListsAndPupilsWholeOnOnePage)
{
    const Problem problem = fw::test::plantedYear(120, 8, 3, 6, 10, 20, 7).problem;
    std::vector<int> band(std::size_t(problem.courseCount()));
    // Courses are dealt to the bands in turn: with 8 bands, courses 0 and 8 both land in band
    // index 0.
    for (int c = 0; c < problem.courseCount(); ++c)
        band[std::size_t(c)] = c % problem.bands;
    const Snapshot result = measured(problem, placePupils(CompiledProblem(problem), band));
    ASSERT_EQ(writePlanPdf(CompiledProblem(problem), result, QStringLiteral("wahlen.csv"), path), QString());
    const std::vector<QStringList> pages = pageLines(path);
    ASSERT_GT(pages.size(), 10u);
    // The total is the number of pages read back, so a page lost in reading would show here as
    // well.
    for (int p = 0; p < int(pages.size()); ++p)
        EXPECT_EQ(pages[std::size_t(p)].back(), QStringLiteral("Seite %1 von %2").arg(p + 1).arg(pages.size()));

    const fw::evaluation::Table lists = planTables(CompiledProblem(problem), result, 0)[1];
    // The header has no step because the inner loop advances first past all rows of one course. It
    // takes at least one row each time, so the loop ends.
    for (std::size_t first = 0; first < lists.rows.size();) {
        const QString course = lists.rows[first][0].text;
        const auto [page, line] = find(pages, QStringLiteral("%1 (Schiene %2)").arg(course, lists.rows[first][1].text));
        ASSERT_GE(page, 0) << course.toStdString();
        int n = 0;
        for (; first < lists.rows.size() && lists.rows[first][0].text == course; ++first, ++n) {
            const QString expected = QStringLiteral("%1 %2").arg(n + 1).arg(lists.rows[first][2].text);
            const int at = line + 1 + n;
            // Entry n belongs n + 1 lines below the heading on the same page. A list that runs
            // over would meet the page's footer or its end instead.
            ASSERT_LT(at, pages[std::size_t(page)].size()) << course.toStdString() << " cut after " << n;
            EXPECT_EQ(pages[std::size_t(page)][at].simplified(), expected) << course.toStdString();
        }
    }

    for (int p = 0; p < int(problem.pupils.size()); ++p) {
        const PupilPlan plan = pupilPlan(CompiledProblem(problem), result.plan, p);
        const auto [page, line] = find(pages, problem.pupils[std::size_t(p)].name);
        ASSERT_GE(page, 0);
        const QStringList& lines = pages[std::size_t(page)];
        // Rounded up for an odd number of bands: 8 bands take 4 rows, 3 take 2.
        const int rows = (problem.bands + 1) / 2;
        ASSERT_LE(line + rows, lines.size() - 1) << "section of " << p << " cut";
        // Joining the rows and collapsing the gaps between columns puts each band's label directly
        // before its course, whichever column it is in.
        const QString section = lines.mid(line + 1, rows).join(QLatin1Char(' ')).simplified();
        for (int b = 0; b < problem.bands; ++b) {
            const int c = plan.courseInBand[std::size_t(b)];
            EXPECT_TRUE(section.contains(QStringLiteral("Schiene %1 %2").arg(b + 1).arg(c < 0 ? QStringLiteral("–") : problem.courseName(c))))
                << p << ' ' << b << section.toStdString();
        }
    }
}
