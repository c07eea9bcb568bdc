// The planning's command line under hostile use: exports written whole or not at all, never onto a file
// the run reads or another export of the same run, German errors, a cut workbook reported, and a
// collection file planned with the coordinator's decisions exactly as the evaluation counts it.
#include "checker.h"
#include "evaluation/collection.h"
#include "evaluation/export.h"
#include "years.h"
#include "../evaluation/sample_pupils.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace fw;

namespace {

struct Outcome {
    bool finished = false;
    int status = -1;
    QString out, err;
    std::string text() const { return (QStringLiteral("\nstdout: ") + out + QStringLiteral("\nstderr: ") + err).toStdString(); }
};

// The program with `args`, before it `prefix` (e.g. prlimit), with LC_ALL=`locale` when given.
Outcome run(const QStringList& args, const QStringList& prefix = {}, const QString& locale = {})
{
    QProcess process;
    if (!locale.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        process.setProcessEnvironment(env);
    }
    const QString program = QStringLiteral(FW_EVALUATION_PROGRAM);
    if (prefix.isEmpty())
        process.start(program, args);
    else
        process.start(prefix.front(), prefix.mid(1) + QStringList { program } + args);
    Outcome r;
    r.finished = process.waitForFinished(120000);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void expectGerman(const Outcome& r)
{
    for (const char* english : { "Unknown option", "Missing value", "Unexpected value", "No such file", "Not a directory" })
        EXPECT_FALSE(r.out.contains(QLatin1String(english)) || r.err.contains(QLatin1String(english))) << english << r.text();
}

// A small planted year in a folder: wahlen.csv, kurse.csv, regeln.csv; plans in a second.
struct Year {
    QTemporaryDir dir;
    Year()
    {
        const test::PlantedYear year = test::plantedYear(30, 6, 2, 3, 6, 15, 8);
        write(path("wahlen.csv"), test::choicesCsv(year.problem));
        write(path("kurse.csv"), test::coursesCsv(year.problem));
        write(path("regeln.csv"), "Regel;A;B\r\n");
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    QStringList args(const QStringList& extra = {}, const QString& seconds = QStringLiteral("1")) const
    {
        return QStringList { QStringLiteral("--wahlen"), path("wahlen.csv"), QStringLiteral("--kurse"), path("kurse.csv"),
                   QStringLiteral("--regeln"), path("regeln.csv"), QStringLiteral("--blockung"), QStringLiteral("--schienen"),
                   QStringLiteral("7"), QStringLiteral("--sekunden"), seconds, QStringLiteral("--csv"), path("aus") }
            + extra;
    }
};

// Which files of a folder are not listed in `expected` (temporary files left behind, cut exports).
QStringList strayFiles(const QString& folder, const QStringList& expected)
{
    QStringList stray;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!expected.contains(name))
            stray.append(name);
    return stray;
}

} // namespace

// A PDF that cannot be written whole leaves the earlier one as it was, exits 2 with the German reason and
// says which exports were written before it; a FIFO in its place is refused at once instead of blocking.
TEST(PlanningExports, PdfIsWrittenWholeOrNotAtAll)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "file-size limits and FIFOs are POSIX";
#else
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "no prlimit";
    Year year;
    const QString pdf = year.path("plan.pdf");
    write(pdf, "alt");
    // A file-size limit stands for a full disk: every CSV fits, the PDF does not. An ignored SIGXFSZ is
    // inherited, so that the write fails with EFBIG instead of ending the program.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    const Outcome full = run(year.args({ QStringLiteral("--pdf"), pdf }), { QStringLiteral("prlimit"), QStringLiteral("--fsize=12000") });
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(full.status, 2) << full.text();
    EXPECT_TRUE(full.err.contains(QStringLiteral("plan.pdf“ konnte nicht geschrieben werden: Die Datei ist zu groß")))
        << full.text();
    EXPECT_TRUE(full.err.contains(QStringLiteral("Schon geschrieben: ")) && full.err.contains(QStringLiteral("schienenplan.csv")))
        << full.text();
    EXPECT_FALSE(full.out.contains(QStringLiteral("Geschrieben"))) << full.text();
    EXPECT_EQ(test::fileBytes(pdf), QByteArray("alt"));
    EXPECT_EQ(strayFiles(year.dir.path(), { "wahlen.csv", "kurse.csv", "regeln.csv", "plan.pdf" }), QStringList());
    // Without the limit the same run writes it.
    const Outcome written = run(year.args({ QStringLiteral("--pdf"), pdf }));
    EXPECT_EQ(written.status, 0) << written.text();
    EXPECT_GT(QFileInfo(pdf).size(), 12000) << "the limit above must cut the PDF";

    const QString fifo = year.path("fifo.pdf");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const Outcome piped = run(year.args({ QStringLiteral("--pdf"), fifo }));
    ASSERT_TRUE(piped.finished) << "a FIFO as the PDF blocks the program";
    EXPECT_EQ(piped.status, 2) << piped.text();
    EXPECT_TRUE(piped.err.contains(QStringLiteral("ist keine gewöhnliche Datei"))) << piped.text();
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO was replaced";
#endif
}

// No export of a run lands on a file the run reads (the choices, courses, rules, the collection file, the
// decisions) or on another export of the same run: refused before anything is written, naming what the
// file is. The evaluation's command line the same.
TEST(PlanningExports, NoExportLandsOnAFileReadOrAnotherExport)
{
    Year year;
    const QString aus = year.path("aus");
    const QString decisions = year.path("entscheidungen.txt");
    const QByteArray decided = "# Entscheidungen\n";
    const std::vector<test::SampledPupil> pupils = test::samplePupils(6, 5);
    write(year.path("daten.agn"), test::collectionFile(pupils));
    ASSERT_TRUE(QDir().mkpath(aus));
    write(aus + QStringLiteral("/entscheidungen.txt"), decided);
    write(decisions, decided);
    const QStringList fromCollection { year.path("daten.agn"), QStringLiteral("--blockung"), QStringLiteral("--schienen"),
        QStringLiteral("13"), QStringLiteral("--sekunden"), QStringLiteral("1"), QStringLiteral("--csv"), aus };
    const QStringList evaluation { year.path("daten.agn"), QStringLiteral("--csv"), aus };
    struct Case {
        const char* name;
        QStringList args;
        QString kept; // the file that must stay as it was
        const char* message;
    };
    const QString pdf = QStringLiteral("--pdf"), xlsx = QStringLiteral("--xlsx");
    const std::vector<Case> cases {
        { "choices", year.args({ pdf, year.path("wahlen.csv") }), year.path("wahlen.csv"), "ist die Datei der Wahlen" },
        { "courses", year.args({ xlsx, year.path("kurse.csv") }), year.path("kurse.csv"), "ist die Datei der Kurse" },
        { "rules", year.args({ pdf, year.path("regeln.csv") }), year.path("regeln.csv"), "ist die Datei der Regeln" },
        { "rules by another path", year.args({ pdf, aus + QStringLiteral("/../regeln.csv") }), year.path("regeln.csv"),
            "ist die Datei der Regeln" },
        { "a CSV just written", year.args({ xlsx, aus + QStringLiteral("/schienenplan.csv") }), {}, "Zwei Ausgaben" },
        { "workbook and PDF alike", year.args({ xlsx, year.path("x"), pdf, year.path("x") }), {}, "Zwei Ausgaben" },
        { "collection file", fromCollection + QStringList { pdf, year.path("daten.agn") }, year.path("daten.agn"),
            "ist die Sammeldatei" },
        { "decisions beside the exports", fromCollection + QStringList { pdf, aus + QStringLiteral("/entscheidungen.txt") },
            aus + QStringLiteral("/entscheidungen.txt"), "ist die Datei der Entscheidungen" },
        { "decisions named", fromCollection + QStringList { QStringLiteral("--entscheidungen"), decisions, xlsx, decisions },
            decisions, "ist die Datei der Entscheidungen" },
        { "evaluation: decisions", evaluation + QStringList { pdf, aus + QStringLiteral("/entscheidungen.txt") },
            aus + QStringLiteral("/entscheidungen.txt"), "ist die Datei der Entscheidungen" },
        { "evaluation: a CSV just written", evaluation + QStringList { xlsx, aus + QStringLiteral("/kurse.csv") }, {},
            "Zwei Ausgaben" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = c.kept.isEmpty() ? QByteArray() : test::fileBytes(c.kept);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << r.text();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.text();
        if (!c.kept.isEmpty()) {
            EXPECT_EQ(test::fileBytes(c.kept), before);
        }
        EXPECT_EQ(strayFiles(aus, { "entscheidungen.txt" }), QStringList()) << "something was written before the refusal";
        EXPECT_FALSE(QFile::exists(year.path("x")));
    }
}

// The command line in German: unknown options, missing values, --help, the seconds as a person types
// them, and a path through a file named for what it is.
TEST(PlanningCommand, CommandLineInGerman)
{
    Year year;
    write(year.path("datei"), "x");
    struct Case {
        const char* name;
        QStringList args;
        int status;
        const char* message; // in stdout or stderr
    };
    const std::vector<Case> cases {
        { "unknown option", year.args({ QStringLiteral("--bogus") }), 2, "Unbekannte Option „--bogus“" },
        { "missing value", year.args({ QStringLiteral("--schienen") }), 2, "Nach --schienen fehlt der Wert" },
        { "help", { QStringLiteral("--blockung"), QStringLiteral("--help") }, 0, "--entscheidungen DATEI" },
        { "decisions without a collection file", year.args({ QStringLiteral("--entscheidungen"), year.path("e.txt") }), 2,
            "--entscheidungen gilt nur für eine Sammeldatei" },
        { "seconds too large", year.args({}, QStringLiteral("1e7")), 2,
            "„1e7“ ist zu groß; höchstens 1000000 Sekunden" },
        { "seconds not a number", year.args({}, QStringLiteral("bald")), 2, "„bald“ ist keine Zahl." },
        { "seconds with a German comma", year.args({}, QStringLiteral("0,5")), 0, "Geschrieben" },
        { "a file as a folder", { QStringLiteral("--wahlen"), year.path("datei/wahlen.csv"), QStringLiteral("--blockung"),
                                    QStringLiteral("--schienen"), QStringLiteral("7"), QStringLiteral("--csv"), year.path("aus") },
            2, "Ein Teil des Pfades ist eine Datei, kein Ordner" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.text();
        EXPECT_TRUE((r.out + r.err).contains(QString::fromUtf8(c.message))) << r.text();
        expectGerman(r);
    }
}

// A workbook that cannot hold a cell whole says so, with the number written the German way under any
// language of the account, and exits 1; the CSVs hold everything.
TEST(PlanningCommand, ACutWorkbookIsReported)
{
    if (!evaluation::xlsxAvailable())
        GTEST_SKIP() << "built without XLSX";
    QTemporaryDir dir;
    const QString name = QString(40000, QLatin1Char('n'));
    write(dir.filePath("wahlen.csv"),
        "Schüler;Fach;Kursart\r\n" + name.toUtf8() + ";Mathematik;LK\r\nB;Mathematik;LK\r\nB;Deutsch;GK\r\n");
    const Outcome r = run({ QStringLiteral("--wahlen"), dir.filePath("wahlen.csv"), QStringLiteral("--blockung"),
                              QStringLiteral("--schienen"), QStringLiteral("2"), QStringLiteral("--sekunden"), QStringLiteral("1"),
                              QStringLiteral("--csv"), dir.filePath("aus"), QStringLiteral("--xlsx"), dir.filePath("plan.xlsx") },
        {}, QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Arbeitsmappe gekürzt: 2 Zellen mit mehr als 32.767 Zeichen"))) << r.text();
    EXPECT_TRUE(QFile::exists(dir.filePath("plan.xlsx")));
    EXPECT_TRUE(test::fileBytes(dir.filePath("aus/schuelerplan.csv")).contains(name.toUtf8()));
}

// From a collection file the planning plans what the evaluation counts: a pupil saved twice with
// different choices waits for the coordinator (the latest saving planned for now, exit 1, said so); the
// decision, beside the exports or named, is followed; problem lines are left out and counted.
TEST(PlanningCommand, ACollectionFileIsPlannedAsTheEvaluationCountsIt)
{
    QTemporaryDir dir;
    const std::vector<test::SampledPupil> sampled = test::samplePupils(60, 21);
    const std::vector<test::SampledPupil> pupils(sampled.begin(), sampled.begin() + 8);
    const auto advancedOf = [](const evaluation::PupilLine& p) {
        QSet<QString> subjects;
        for (int i = 1; i <= 3; ++i)
            subjects.insert(p.choice.advanced[std::size_t(i)] + QStringLiteral(" LK"));
        return subjects;
    };
    // Pupil 0 saved again later with another choice of the same language sequence and confession (other
    // advanced subjects).
    const evaluation::Collection plain = evaluation::evaluate(test::collectionFile(sampled));
    ASSERT_EQ(plain.pupils.size(), sampled.size());
    test::SampledPupil again = pupils[0];
    for (std::size_t i = 8; i < sampled.size(); ++i)
        if (sampled[i].record.LanguageSequence == pupils[0].record.LanguageSequence
            && sampled[i].record.ConfessionText == pupils[0].record.ConfessionText
            && advancedOf(plain.pupils[i]) != advancedOf(plain.pupils[0]))
            again.record = sampled[i].record;
    again.moment = again.moment.addSecs(600);
    const QByteArray bytes = test::collectionFile(pupils) + again.line() + "\r\nkeine Zeile einer Wahl\r\n";
    write(dir.filePath("daten.agn"), bytes);

    // The subjects planned for a pupil, LK and GK, from the files written.
    const auto planned = [&](const QString& folder, const QString& pupil) {
        std::map<QString, QString> kindOfCourse;
        for (const QStringList& row : test::readCsv(test::fileBytes(folder + QStringLiteral("/schienenplan.csv"))))
            kindOfCourse[row[1]] = row[2] + QLatin1Char(' ') + row[3];
        QSet<QString> subjects;
        for (const QStringList& row : test::readCsv(test::fileBytes(folder + QStringLiteral("/kurslisten.csv"))))
            if (row[2] == pupil)
                subjects.insert(kindOfCourse[row[0]]);
        for (const QStringList& row : test::readCsv(test::fileBytes(folder + QStringLiteral("/nichtwahlen.csv"))))
            if (row[0] == pupil)
                subjects.insert(row[1] + QLatin1Char(' ') + row[2]);
        return subjects;
    };
    // The same subjects as the evaluation reads them from a line of the file.
    const evaluation::Collection read = evaluation::evaluate(bytes);
    ASSERT_EQ(read.conflictLines, 2) << evaluation::csvBytes(evaluation::problemsTable(read)).toStdString();
    const auto subjectsOfLine = [&](int line) {
        for (const evaluation::PupilLine& p : read.pupils)
            if (p.line == line)
                return advancedOf(p);
        return QSet<QString>();
    };
    ASSERT_NE(subjectsOfLine(1), subjectsOfLine(9));
    const auto advancedOnly = [](const QSet<QString>& subjects) {
        QSet<QString> lk;
        for (const QString& s : subjects)
            if (s.endsWith(QStringLiteral(" LK")))
                lk.insert(s);
        return lk;
    };
    const QString name = QStringLiteral("%1, %2 (%3)").arg(pupils[0].personal.rows[1], pupils[0].personal.rows[2], pupils[0].personal.rows[3]);
    const QStringList args { dir.filePath("daten.agn"), QStringLiteral("--blockung"), QStringLiteral("--schienen"), QStringLiteral("16"),
        QStringLiteral("--sekunden"), QStringLiteral("2") };

    const Outcome open = run(args + QStringList { QStringLiteral("--csv"), dir.filePath("aus") });
    EXPECT_EQ(open.status, 1) << open.text();
    EXPECT_TRUE(open.out.contains(QStringLiteral("8 Schüler"))) << open.text();
    EXPECT_TRUE(open.out.contains(QStringLiteral("2 Zeilen von mehrfach gespeicherten Schülern mit verschiedener Wahl warten "
                                                 "auf eine Entscheidung")))
        << open.text();
    EXPECT_TRUE(open.out.contains(QStringLiteral("Nicht geplant: 1 Zeilen mit Problemen und 1 ersetzte Zeilen"))) << open.text();
    EXPECT_EQ(advancedOnly(planned(dir.filePath("aus"), name)), subjectsOfLine(9)) << "the latest saving counts for now";

    // The coordinator decides for the first saving: beside the exports, and in a file named.
    evaluation::Decisions decisions;
    evaluation::decide(decisions, read, 0);
    const QByteArray decided = evaluation::decisionsBytes(decisions);
    write(dir.filePath("aus/entscheidungen.txt"), decided);
    write(dir.filePath("e.txt"), decided);
    for (const QStringList& where : { QStringList { QStringLiteral("--csv"), dir.filePath("aus") },
             QStringList { QStringLiteral("--csv"), dir.filePath("aus2"), QStringLiteral("--entscheidungen"), dir.filePath("e.txt") } }) {
        const Outcome r = run(args + where);
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.text();
        EXPECT_FALSE(r.out.contains(QStringLiteral("warten auf eine Entscheidung"))) << r.text();
        EXPECT_TRUE(r.out.contains(QStringLiteral("8 Schüler"))) << r.text();
        EXPECT_EQ(advancedOnly(planned(where[1], name)), subjectsOfLine(1)) << r.text();
        EXPECT_TRUE(r.status == 0 || test::fileBytes(where[1] + QStringLiteral("/nichtwahlen.csv")).count('\n') > 1)
            << "exit 1 only for a choice not placed" << r.text();
    }
}

// Numbers in the programs' texts are German whatever the account's language: the evaluation's reason for
// an overlong line under an English locale.
TEST(PlanningCommand, NumbersAreGermanUnderAnEnglishLocale)
{
    QTemporaryDir dir;
    write(dir.filePath("daten.agn"), QByteArray(70000, 'x') + "\r\n");
    const Outcome r = run({ dir.filePath("daten.agn"), QStringLiteral("--csv"), dir.filePath("aus") }, {}, QStringLiteral("en_US.UTF-8"));
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("über 65.536 Zeichen"))) << r.text();
}
