// The files for the timetable program: a plan goes out and comes back as it was, short names fit and stay
// apart, and files that are not this plan's are refused with file and line.
#include "untis_roundtrip.h"
#include "years.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace fw;
using namespace fw::planning;

namespace {

// A failed ASSERT only leaves this helper, not the test that called it, so the caller runs on with
// the file missing. The macro also needs a void return type here.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile destructor closes and flushes the file on return, so a program started afterwards
    // reads all the bytes.
    file.write(bytes);
}

// A small planted year with what the files must carry besides the plan: teachers, a choice left unplaced,
// and pupils named as the collection file names them (umlauts, two of one name).
Kursplan smallYear()
{
    // 14 pupils at about 5 a course give (14 + 4) / 5 = 3 courses in each of the 5 bands, 15 in
    // all. The seed is fixed, so each test starts from the same year.
    test::PlantedYear year = test::plantedYear(14, 5, 2, 3, 6, 5, 7);
    Kursplan k { year.problem, year.planted, {} };
    // The first two names are chosen to collide: same family name, same first letter of the first
    // name. The later checks on MuellerJ and MuellerJ2 depend on these pupils staying at positions
    // 0 and 1.
    k.problem.pupils[0].name = QStringLiteral("Müller, Jürgen (03.02.2009)");
    k.problem.pupils[1].name = QStringLiteral("Müller, Jana (17.11.2008)");
    k.problem.pupils[2].name = QStringLiteral("Öztürk, Ayşe Nur (29.02.2008)");
    // The generator leaves both limits at 0 for its offers. Values other than 0 on one offer show
    // that the limits survive the round trip too.
    k.problem.offers[0].least = 3;
    k.problem.offers[0].most = 9;
    // The planted plan places every choice, so this is the one unplaced choice of the year. The
    // first test counts on exactly one.
    k.plan.courseOfChoice[3][1] = -1;
    // Every second course gets a teacher, so courses with and without one both go through the
    // files. The number in the teacher's name is the course index, which makes a teacher given to
    // the wrong course show up as a difference.
    for (int c = 0; c < k.problem.courseCount(); c += 2)
        k.problem.rules.push_back({ RuleKind::Teacher, k.problem.courseName(c), QStringLiteral("Lk%1").arg(c), {} });
    return k;
}

// Turns a plan into bytes that do not depend on the order of its rules, so two plans can be
// compared with one equality. The plan is taken by value, so sorting leaves the caller's copy
// alone.
QByteArray comparable(Kursplan k)
{
    // Sorting by the course name alone is enough because smallYear gives a course at most one
    // teacher rule. With two rules of the same name their order would be open and the bytes could
    // differ.
    std::sort(k.problem.rules.begin(), k.problem.rules.end(), [](const Rule& a, const Rule& b) { return a.a < b.a; });
    return kursplanBytes(k);
}

// Splits a file into its lines and drops the empty piece after the last line ending. Only one such
// piece goes, so an empty line before it stays and list index n remains file line n + 1.
QStringList lines(const QByteArray& bytes)
{
    QStringList out = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

// The inverse of lines(): it puts the ending back after the last line as well. Files edited
// through the pair therefore differ from the export only in the lines that were changed.
QByteArray joined(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

} // namespace

TEST(Untis, APlanComesBackAsItWasWithItsTeachersAndUnplacedChoice)
{
    const Kursplan k = smallYear();
    const UntisFiles files = untisFiles(k.problem, k.plan);
    Kursplan read;
    QString error;
    ASSERT_TRUE(readUntis(files, {}, read, error)) << error.toStdString();
    EXPECT_EQ(comparable(read), comparable(k));

    // One lesson number per band, the band's courses its coupling lines; the record fields where the
    // documentation puts them: pupils with family name, first name and YYYYMMDD birth date.
    const QStringList lessons = lines(files.lessons);
    // The file has one line per course, not per band: 15 lines here, sharing the lesson numbers 1
    // to 5.
    EXPECT_EQ(int(lessons.size()), k.problem.courseCount());
    // A plain split at commas is enough as long as no quoted text contains one. A comma inside a
    // text would raise the field count checked next.
    QStringList f = lessons.front().split(QLatin1Char(','));
    EXPECT_EQ(f.size(), 39);
    EXPECT_EQ(f[0], QStringLiteral("1"));
    EXPECT_TRUE(f[6].startsWith(QLatin1Char('"')));
    const QStringList pupil = lines(files.pupils).front().split(QLatin1Char(','));
    // The short name spells ü as ue and adds the first letter of the first name. The full name
    // keeps its umlaut in the fields after it. The second pupil of that short name gets a 2 at the
    // end.
    EXPECT_EQ(pupil[0], QStringLiteral("\"MuellerJ\""));
    EXPECT_EQ(pupil[1], QStringLiteral("\"Müller\""));
    EXPECT_EQ(pupil[7], QStringLiteral("\"Jürgen\""));
    EXPECT_EQ(pupil[12], QStringLiteral("20090203"));
    EXPECT_EQ(lines(files.pupils)[1].section(QLatin1Char(','), 0, 0), QStringLiteral("\"MuellerJ2\""));
    // The unplaced choice: no lesson number, the subject's short name.
    const QString unplaced = lines(files.choices).filter(QRegularExpression(QStringLiteral("^\"[^\"]+\",,"))).join(QLatin1Char('|'));
    // The matching lines were joined with a bar, so no bar means at most one match and a text that
    // is not empty means at least one. Together they demand exactly the one choice smallYear left
    // unplaced.
    EXPECT_EQ(unplaced.count(QLatin1Char('|')), 0) << unplaced.toStdString();
    EXPECT_FALSE(unplaced.isEmpty());
}

// Plays the part of a user who moves one course to another lesson. Both files have to be changed
// alike, because choices that name another lesson than their course are refused, as the bad cases
// below show.
TEST(Untis, ACourseMovedInTheTimetableProgramComesBackMoved)
{
    const Kursplan k = smallYear();
    UntisFiles files = untisFiles(k.problem, k.plan);
    // The timetable program put the first lesson's first coupling line into lesson 5: its line in GPU002 and
    // its pupils' lines in GPU015 say so.
    QStringList lessons = lines(files.lessons);
    // The quotes stay on the short name, so it can be compared with the raw third field of the
    // choice lines and written back unchanged.
    const QString course = lessons[0].section(QLatin1Char(','), 6, 6);
    // Cutting one character replaces the whole lesson number only because the first lesson is the
    // single digit 1.
    lessons[0] = QStringLiteral("5") + lessons[0].mid(1);
    files.lessons = joined(lessons);
    QStringList choices = lines(files.choices);
    for (QString& line : choices)
        if (line.section(QLatin1Char(','), 2, 2) == course)
            line = line.section(QLatin1Char(','), 0, 0) + QStringLiteral(",5,") + course;
    files.choices = joined(choices);
    Kursplan read;
    QString error;
    ASSERT_TRUE(readUntis(files, {}, read, error)) << error.toStdString();
    // Field 38, the last of the 39, carries the full course name. It is looked up in the plan that
    // was read, and the quotes must go first.
    const int c = read.problem.courseByName(lessons[0].section(QLatin1Char(','), 38, 38).remove(QLatin1Char('"')));
    ASSERT_GE(c, 0);
    // Lesson numbers count from 1 and bands from 0: lesson 5 is band 4, and the course came from
    // lesson 1, band 0.
    EXPECT_EQ(read.plan.bandOfCourse[std::size_t(c)], 4);
    EXPECT_EQ(k.plan.bandOfCourse[std::size_t(c)], 0);
    // Moving a course changes only its band. Which pupils sit in it must stay as it was.
    EXPECT_EQ(read.plan.courseOfChoice, k.plan.courseOfChoice);
}

TEST(Untis, ShortNamesFitTheirLimitsAndStayApart)
{
    // Built by hand instead of planted, since the names are the point: 7 offers with 6 × 1 + 12 =
    // 18 courses, and 31 pupils.
    Problem p;
    p.bands = 3;
    // Subjects alike in their first letters, umlauts, a Kursart with signs, and a course number of two digits.
    for (const char* subject : { "Deutsch", "Deutsch als Fremdsprache", "Deutsche Literatur", "Ökologie", "Ökonomie", "Σ-Kurs" })
        p.offers.push_back({ QString::fromUtf8(subject), QStringLiteral("GK/Profil"), 1, 0, 0, {} });
    p.offers.push_back({ QStringLiteral("Mathematik"), QStringLiteral("LK"), 12, 0, 0, {} });
    // Thirty pupils differ only in the birth date. Days run from 1 to 28 and then the month goes
    // up, so pupil 27 has 28.01. and pupil 28 has 01.02., and every date is a real one.
    for (int i = 0; i < 30; ++i)
        p.pupils.push_back({ QStringLiteral("Schmidt-Überall, Anna-Lena (%1.%2.2009)").arg(i % 28 + 1, 2, 10, QLatin1Char('0')).arg(i / 28 + 1, 2, 10, QLatin1Char('0')),
            { i % 6, 6 } });
    p.pupils.push_back({ QStringLiteral("Ein sehr langer Name ohne Komma und Datum, der nicht passt"), { 0 } });
    Plan plan;
    plan.bandOfCourse.assign(std::size_t(p.courseCount()), 0);
    // Courses are dealt to the 3 bands in turn without regard to clashes. Pupil 0 ends up in
    // courses 0 and 6, both in band 0, and the files must carry that plan back all the same.
    for (int c = 0; c < p.courseCount(); ++c)
        plan.bandOfCourse[std::size_t(c)] = c % 3;
    for (const Pupil& pupil : p.pupils) {
        std::vector<int> in;
        for (int o : pupil.choices)
            in.push_back(p.firstCourse(o));
        plan.courseOfChoice.push_back(in);
    }
    const UntisFiles files = untisFiles(p, plan);
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]+$"));
    QSet<QString> subjects, pupils;
    // The first two lines of the mapping are not entries. After them field 0 tells the kind and
    // field 1 holds the short name.
    for (const QString& line : lines(files.mapping).mid(2)) {
        const QStringList f = line.split(QLatin1Char(';'));
        const bool pupil = f[0] == QStringLiteral("Schüler");
        EXPECT_TRUE(allowed.match(f[1]).hasMatch()) << f[1].toStdString();
        EXPECT_LE(f[1].size(), pupil ? 20 : 10) << f[1].toStdString();
        // Pupils have their own set, while subjects and courses share one. A pupil may thus have
        // the same short name as a subject, but a course may not.
        QSet<QString>& used = pupil ? pupils : subjects;
        // Comparing in capitals makes two names that differ only in case count as the same.
        EXPECT_FALSE(used.contains(f[1].toUpper())) << f[1].toStdString();
        used.insert(f[1].toUpper());
    }
    // A set does not grow on a repeated name, so the sizes also prove that no entry is missing: 7
    // subjects and 18 courses make 25 names.
    EXPECT_EQ(subjects.size(), int(p.offers.size()) + p.courseCount());
    EXPECT_EQ(pupils.size(), int(p.pupils.size()));
    Kursplan read;
    QString error;
    ASSERT_TRUE(readUntis(files, {}, read, error)) << error.toStdString();
    // No sorting is needed here, as this plan has no rules whose order could change.
    EXPECT_EQ(kursplanBytes(read), kursplanBytes(Kursplan { p, plan, {} }));
}

// Files that are not this plan's, each refused with the German reason naming the file and the line.
struct BadCase {
    // Becomes the last part of the test's name, so GoogleTest accepts only ASCII letters, digits
    // and underscores, and no name twice.
    const char* name;
    // Damages the first argument in place. The second holds the files of a different plan, for the
    // cases that swap a whole file.
    std::function<void(UntisFiles&, const UntisFiles& other)> spoil;
    const char* where; // the start of the message
    const char* says; // a part of the reason
};

// GoogleTest finds this overload through the namespace of BadCase, so the two must stay in the
// same one. Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class UntisBadInput : public testing::TestWithParam<BadCase> { };

TEST_P(UntisBadInput, IsRefusedWithFileAndLine)
{
    const Kursplan k = smallYear();
    UntisFiles files = untisFiles(k.problem, k.plan);
    test::PlantedYear otherYear = test::plantedYear(10, 4, 1, 3, 5, 5, 99);
    // The generator draws every year from the same list of subjects. The prefix makes sure that no
    // subject of the other plan also exists in this one. The planted plan refers to courses by
    // number, so renaming does not disturb it.
    for (Offer& o : otherYear.problem.offers)
        o.subject.prepend(QStringLiteral("Astronomie "));
    const UntisFiles other = untisFiles(otherYear.problem, otherYear.planted);
    GetParam().spoil(files, other);
    Kursplan read;
    QString error;
    // The files are passed as bytes, so no such folder has to exist. Its name is given so that the
    // message can start with it.
    EXPECT_FALSE(readUntis(files, QStringLiteral("stundenplan"), read, error));
    // The place must open the message, while the reason may stand anywhere after it. Cases with no
    // line in their expected place check only the file name there.
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(QStringLiteral("stundenplan/")) + QString::fromUtf8(GetParam().where)))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf8(GetParam().says))) << error.toStdString();
}

// Changes a file line by line and closes it properly again, so that the reader's complaint comes
// from the change and not from a missing line ending. Cuts in the middle of a text work on the
// bytes instead.
const auto edit = [](QByteArray& bytes, const std::function<void(QStringList&)>& change) {
    QStringList l = lines(bytes);
    change(l);
    bytes = joined(l);
};

INSTANTIATE_TEST_SUITE_P(Untis, UntisBadInput,
    testing::Values(
        BadCase { "LessonsCutInAText", [](UntisFiles& f, const UntisFiles&) { f.lessons.chop(30); }, "GPU002.TXT, Zeile ",
            "abgeschnitten" },
        BadCase { "ChoicesCutAfterAField",
            [](UntisFiles& f, const UntisFiles&) { edit(f.choices, [](QStringList& l) { l.back() = l.back().section(QLatin1Char(','), 0, 0) + QLatin1Char(','); }); },
            "GPU015.TXT, Zeile ", "abgeschnitten: 2 Felder, mindestens 3" },
        BadCase { "PupilsCutShort", [](UntisFiles& f, const UntisFiles&) { edit(f.pupils, [](QStringList& l) { l.removeLast(); }); },
            "GPU010.TXT: ", "ZUORDNUNG.CSV, Zeile " },
        BadCase { "LessonsWithAHeader",
            [](UntisFiles& f, const UntisFiles&) { edit(f.lessons, [](QStringList& l) { l.prepend(QStringLiteral("Unt-Nr,Wst,,,Kl,Le,Fach")); }); },
            "GPU002.TXT, Zeile 1: ", "„Unt-Nr“ ist keine Unterrichtsnummer" },
        BadCase { "MappingWithAnotherHeader",
            [](UntisFiles& f, const UntisFiles&) { edit(f.mapping, [](QStringList& l) { l[0] = QStringLiteral("Kürzel;Name"); }); },
            "ZUORDNUNG.CSV, Zeile 1: ", "keine Zuordnung" },
        BadCase { "ACourseNotInThePlan",
            [](UntisFiles& f, const UntisFiles&) {
                edit(f.lessons, [](QStringList& l) {
                    QStringList fields = l[2].split(QLatin1Char(','));
                    fields[6] = QStringLiteral("\"Astro1\"");
                    l[2] = fields.join(QLatin1Char(','));
                });
            },
            "GPU002.TXT, Zeile 3: ", "„Astro1“ ist nicht in diesem Plan" },
        BadCase { "ACourseTwice", [](UntisFiles& f, const UntisFiles&) { edit(f.lessons, [](QStringList& l) { l.append(l[1]); }); },
            "GPU002.TXT, Zeile ", "zweimal in der Datei (zuerst in Zeile 2)" },
        BadCase { "APupilTwice", [](UntisFiles& f, const UntisFiles&) { edit(f.pupils, [](QStringList& l) { l.insert(4, l[0]); }); },
            "GPU010.TXT, Zeile 5: ", "„MuellerJ“ steht zweimal in der Datei (zuerst in Zeile 1)" },
        BadCase { "APupilsCourseTwice", [](UntisFiles& f, const UntisFiles&) { edit(f.choices, [](QStringList& l) { l.insert(1, l[0]); }); },
            "GPU015.TXT, Zeile 2: ", "zweimal" },
        BadCase { "ChoicesInAnotherLessonThanTheCourse",
            [](UntisFiles& f, const UntisFiles&) {
                edit(f.choices, [](QStringList& l) {
                    const QStringList p = l[0].split(QLatin1Char(','));
                    // Gives a different lesson that still exists: 1 becomes 2, and 5 becomes 5 % 5
                    // + 1 = 1. The line is well formed, so only its disagreement with GPU002.TXT
                    // is left to report.
                    l[0] = p[0] + QLatin1Char(',') + QString::number(p[1].toInt() % 5 + 1) + QLatin1Char(',') + p[2];
                });
            },
            "GPU015.TXT, Zeile 1: ", "im Unterricht" },
        BadCase { "LessonsOfAnotherPlan", [](UntisFiles& f, const UntisFiles& o) { f.lessons = o.lessons; }, "GPU002.TXT, Zeile 1: ",
            "gehört zu einem anderen Plan" },
        BadCase { "PupilsOfAnotherPlan", [](UntisFiles& f, const UntisFiles& o) { f.pupils = o.pupils; }, "GPU010.TXT, Zeile 1: ",
            "kein Schüler dieses Plans" },
        BadCase { "NotUtf8", [](UntisFiles& f, const UntisFiles&) { f.pupils.replace("Müller", "M\xFCller"); }, "GPU010.TXT: ", "UTF-8" }),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(Untis, WritingIsAllOrNothing)
{
    const Kursplan k = smallYear();
    QTemporaryDir dir;
    // An empty string means success; otherwise the result is the error text.
    ASSERT_EQ(writeUntis(k.problem, k.plan, dir.path()), QString());
    for (const QString& name : untisFileNames())
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
    // ZUORDNUNG.CSV cannot be made (a folder of that name is in the way): no file of the four changes.
    QTemporaryDir blocked;
    ASSERT_TRUE(QDir(blocked.path()).mkdir(QStringLiteral("ZUORDNUNG.CSV")));
    // An old file with known content shows whether the failed export touched it. GPU010.TXT is not
    // there beforehand, which covers the other half: a failed export must not leave new files
    // behind either.
    writeBytes(blocked.filePath(QStringLiteral("GPU002.TXT")), "alt\r\n");
    EXPECT_NE(writeUntis(k.problem, k.plan, blocked.path()), QString());
    EXPECT_EQ(test::fileBytes(blocked.filePath(QStringLiteral("GPU002.TXT"))), QByteArray("alt\r\n"));
    EXPECT_FALSE(QFileInfo::exists(blocked.filePath(QStringLiteral("GPU010.TXT"))));
}

// A planted year planned by the program with --untis, read back, exported again from the plan read, and the
// independent checker on it.
TEST(Untis, APlannedYearGoesOutAndComesBackThroughTheProgram)
{
    // 90 pupils at about 24 a course give (90 + 23) / 24 = 4 courses in each of the 9 bands, 36 in
    // all, and every third one gets a teacher.
    const test::PlantedYear year = test::plantedYear(90, 9, 3, 5, 12, 24, 5);
    std::vector<Rule> rules;
    for (int c = 0; c < year.problem.courseCount(); c += 3)
        rules.push_back({ RuleKind::Teacher, year.problem.courseName(c), QStringLiteral("L%1").arg(c / 3), {} });
    QTemporaryDir dir;
    writeBytes(dir.filePath("wahlen.csv"), test::choicesCsv(year.problem));
    writeBytes(dir.filePath("kurse.csv"), test::coursesCsv(year.problem));
    writeBytes(dir.filePath("regeln.csv"), test::rulesCsv(rules));
    // The program gets the choices and course counts but not the planted plan. Since it is given
    // the same 9 bands, a plan that places every choice is known to exist.
    const test::ProgramRun run = test::runProgram(QStringLiteral(FW_EVALUATION_PROGRAM),
        { "--wahlen", dir.filePath("wahlen.csv"), "--blockung", "--schienen", "9", "--kurse", dir.filePath("kurse.csv"), "--regeln",
            dir.filePath("regeln.csv"), "--sekunden", "10", "--csv", dir.filePath("aus"), "--untis", dir.filePath("untis") });
    // Both codes are accepted as a run that produced a plan. The later runs on the same plan must
    // end with the same code, whichever it was.
    ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
    std::vector<QStringList> choices = test::readCsv(test::choicesCsv(year.problem)), ruleRows = test::readCsv(test::rulesCsv(rules));
    // Row 0 of each table is the column header, which is no choice and no rule.
    choices.erase(choices.begin());
    ruleRows.erase(ruleRows.begin());
    const QStringList faults = test::untisRoundTripFaults(QStringLiteral(FW_EVALUATION_PROGRAM), dir.filePath("untis"), dir.filePath("aus"),
        choices, ruleRows, dir.path());
    EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 10).join(QLatin1Char('\n')).toStdString();

    // The coordinator opens the files that come back from the timetable program by their ZUORDNUNG.CSV.
    const test::ProgramRun back = test::runProgram(QStringLiteral(FW_EVALUATION_PROGRAM),
        { "--kursplan", dir.filePath("untis/ZUORDNUNG.CSV"), "--csv", dir.filePath("zurueck2") });
    EXPECT_EQ(back.exitCode, run.exitCode) << back.err.toStdString();
    EXPECT_EQ(test::fileBytes(dir.filePath("zurueck2/kurslisten.csv")), test::fileBytes(dir.filePath("aus/kurslisten.csv")));

    // A saved plan is exported without searching again, and never onto the file it reads.
    const QString saved = dir.filePath("zurueck.kursplan");
    const test::ProgramRun again = test::runProgram(QStringLiteral(FW_EVALUATION_PROGRAM), { "--kursplan", saved, "--untis", dir.filePath("wieder") });
    EXPECT_EQ(again.exitCode, run.exitCode) << again.err.toStdString();
    for (const QString& name : untisFileNames())
        EXPECT_EQ(test::fileBytes(dir.filePath("wieder/" + name)), test::fileBytes(dir.filePath("untis/" + name))) << name.toStdString();
    // The files read back from a folder are never overwritten by the export into it.
    const test::ProgramRun onto = test::runProgram(QStringLiteral(FW_EVALUATION_PROGRAM),
        { "--kursplan", dir.filePath("wieder/ZUORDNUNG.CSV"), "--untis", dir.filePath("wieder") });
    EXPECT_EQ(onto.exitCode, 2);
    EXPECT_TRUE(onto.err.contains(QStringLiteral("nie überschreiben"))) << onto.err.toStdString();
}
