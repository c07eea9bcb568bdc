// The coordinator's program as a process, against what a hostile account or an unlucky network gives it:
// files that are no regular file, a file of millions of lines under a memory limit, exports aimed at the
// collection file, a line being appended while it reads, a record glued to a fragment, a forged later
// saving. Every message it gives is German, and it prints nothing else.
#include "evaluation/collection.h"
#include "evaluation/export.h"
#include "output/record.h"
#include "output/recordreader.h"
#include "sample_pupils.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#ifdef Q_OS_WIN
#include "platform/DataFile.h"
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace fw;
using namespace fw::evaluation;

namespace {

const std::vector<test::SampledPupil>& pupils()
{
    static const std::vector<test::SampledPupil> sampled = test::samplePupils(60, 20261218);
    return sampled;
}

struct Outcome {
    int status = -1;
    QString out, err;
    bool finished = false;
    std::string text() const { return QStringLiteral("exit %1\n%2\n%3").arg(status).arg(out, err).toStdString(); }
};

// The program under test: this build's, or another build's named in FW_EVALUATION_PROGRAM (to show a
// fault on an earlier build).
QString program()
{
    const QString other = qEnvironmentVariable("FW_EVALUATION_PROGRAM");
    return other.isEmpty() ? QStringLiteral(FW_EVALUATION_PROGRAM) : other;
}

// The program (or `wrapper` with the program as its first argument) in the C locale, where Qt and the
// C library speak English.
Outcome run(const QStringList& args, int timeoutMs = 60000, const QStringList& wrapper = {}, const QStringList& unset = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& name : unset)
        env.remove(name);
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    if (wrapper.isEmpty())
        process.start(program(), args);
    else
        process.start(wrapper.front(), wrapper.mid(1) + QStringList { program() } + args);
    Outcome r;
    r.finished = process.waitForFinished(timeoutMs);
    if (!r.finished) {
        process.kill();
        process.waitForFinished();
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 128 + process.exitCode();
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

// Words of Qt's, the C library's and libxlsxwriter's own English messages.
void expectNoEnglish(const Outcome& r)
{
    for (const char* english : { "rror", "denied", "No such", "QPainter", "directory", "Warning", "Cannot", "Usage" })
        EXPECT_FALSE((r.out + r.err).contains(QLatin1String(english))) << english << " in " << r.text();
}

QString write(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray lines(int from, int to)
{
    return test::collectionFile({ pupils().begin() + from, pupils().begin() + to });
}

} // namespace

// A FIFO without a writer, endless devices and a folder in the collection file's place: exit 2 at once,
// with a German reason, instead of hanging in open() or reading until the memory runs out.
TEST(Faults, OnlyARegularFileIsRead)
{
    QTemporaryDir dir;
#ifdef Q_OS_WIN
    const QStringList inputs { QStringLiteral("NUL"), QStringLiteral("CON"), dir.path() };
#else
    const QString fifo = dir.filePath(QStringLiteral("daten.agn"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QStringList inputs { fifo, QStringLiteral("/dev/zero"), QStringLiteral("/dev/urandom"), dir.path() };
#endif
    for (const QString& input : inputs) {
        const Outcome r = run({ input, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv")) }, 10000);
        ASSERT_TRUE(r.finished) << input.toStdString() << " still runs after 10 s";
        EXPECT_EQ(r.status, 2) << r.text();
        EXPECT_TRUE(r.err.contains(QStringLiteral("ist keine gewöhnliche Datei"))) << r.text();
        expectNoEnglish(r);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("csv/kurse.csv"))));
}

// 5 million lines of "#" (10 MB that anyone who may append can add) under a limit on the address space:
// the problems are counted, the first thousands listed, and the program ends normally.
TEST(Faults, MillionsOfLinesInBoundedMemory)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "no prlimit";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    QTemporaryDir dir;
    QByteArray bytes = lines(0, 3);
    bytes.reserve(bytes.size() + 10'000'000);
    for (int i = 0; i < 5'000'000; ++i)
        bytes += "#\r\n";
    const QString file = write(dir, QStringLiteral("daten.agn"), bytes);
    const Outcome r = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv")) }, 120000,
        { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(qint64(1) << 30) });
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("5000003 Zeilen gelesen, 3 Schüler gezählt, 5000000 Zeilen mit Problemen")))
        << r.text();
    const QByteArray problems = contents(dir.filePath(QStringLiteral("csv/probleme.csv")));
    EXPECT_EQ(problems.count("\r\n"), 1 + Collection::MaxListedProblems);
    EXPECT_TRUE(problems.contains("\r\n5003;")) << "the first problems are listed with their line numbers";
}

// No export ever lands on the file being read, however it is named; refused before anything is written.
TEST(Faults, NoExportOverwritesTheCollectionFile)
{
    QTemporaryDir dir;
    const QByteArray original = lines(0, 4);
    const QString file = write(dir, QStringLiteral("daten.agn"), original);
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("unter"))));
    QStringList sameFile { file, dir.filePath(QStringLiteral("unter/../daten.agn")) };
#ifdef Q_OS_WIN
    sameFile.append(QDir::toNativeSeparators(dir.filePath(QStringLiteral("DATEN.AGN"))));
#else
    ASSERT_TRUE(QFile::link(file, dir.filePath(QStringLiteral("verweis.agn"))));
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(dir.filePath(QStringLiteral("fest.agn"))).constData()), 0);
    sameFile << dir.filePath(QStringLiteral("verweis.agn")) << dir.filePath(QStringLiteral("fest.agn"));
#endif
    const QString csv = dir.filePath(QStringLiteral("csv"));
    for (const QString& target : sameFile) {
        for (const char* option : { "--pdf", "--xlsx" }) {
            const Outcome r = run({ file, QStringLiteral("--csv"), csv, QString::fromLatin1(option), target });
            EXPECT_EQ(r.status, 2) << option << ' ' << target.toStdString() << r.text();
            EXPECT_TRUE(r.err.contains(QStringLiteral("ist die Sammeldatei, die gelesen wird"))) << r.text();
            EXPECT_EQ(contents(file), original);
            EXPECT_FALSE(QFile::exists(csv + QStringLiteral("/kurse.csv"))) << "nothing is written before the refusal";
        }
    }
#ifndef Q_OS_WIN
    // A CSV name in the folder that leads to the collection file.
    ASSERT_TRUE(QDir().mkpath(csv));
    ASSERT_TRUE(QFile::link(file, csv + QStringLiteral("/schueler.csv")));
    const Outcome r = run({ file, QStringLiteral("--csv"), csv });
    EXPECT_EQ(r.status, 2) << r.text();
    EXPECT_EQ(contents(file), original);
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral("/kurse.csv")));
#endif
}

// An export onto a device, or two exports into one file by names that the system takes for one, is refused
// before anything is written.
TEST(Faults, NoExportLandsOnADeviceOrTwiceInOneFile)
{
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("daten.agn"), lines(0, 4));
    const QString csv = dir.filePath(QStringLiteral("csv"));
    struct Case {
        QStringList exports;
        const char* message;
    };
    const QString pdf = QStringLiteral("--pdf"), xlsx = QStringLiteral("--xlsx");
#ifdef Q_OS_WIN
    const std::vector<Case> cases {
        { { pdf, QStringLiteral("NUL") }, "keine gewöhnliche Datei" },
        { { xlsx, dir.filePath(QStringLiteral("con.xlsx")) }, "keine gewöhnliche Datei" },
        { { xlsx, dir.filePath(QStringLiteral("bericht.xlsx")), pdf, dir.filePath(QStringLiteral("BERICHT.XLSX")) },
            "Zwei Ausgaben" },
    };
#else
    const std::vector<Case> cases {
        { { pdf, QStringLiteral("/dev/null") }, "keine gewöhnliche Datei" },
        { { xlsx, dir.filePath(QStringLiteral("bericht.xlsx")), pdf, dir.filePath(QStringLiteral("unter/../bericht.xlsx")) },
            "Zwei Ausgaben" },
    };
#endif
    for (const Case& c : cases) {
        const Outcome r = run(QStringList { file, QStringLiteral("--csv"), csv } + c.exports);
        EXPECT_NE(r.status, 0) << c.exports.join(u' ').toStdString() << r.text();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.text();
        expectNoEnglish(r);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bericht.xlsx"))));
}

// A line being appended under the lock while the program starts to read: it waits for the writer and
// reads the line whole; a writer that never lets go makes it give up after the writers' own wait.
TEST(Faults, ReadsUnderTheWritersLock)
{
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("daten.agn"), lines(0, 3));
#ifdef Q_OS_WIN
    // The wizard's own open for appending, held by this process: its share mode lets no one else write,
    // and the reader waits for it as for another run.
    platform::DataFile held(file);
    ASSERT_TRUE(held.openForAppend());
    const Outcome waited = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv2")) }, 30000);
    held.close();
    EXPECT_EQ(waited.status, 2) << waited.text();
    EXPECT_TRUE(waited.err.contains(QStringLiteral("von einem anderen Programm beschrieben"))) << waited.text();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("csv2/kurse.csv"))));
#else
    QProcess writer;
    writer.start(QStringLiteral(FW_RECORD_HELPER), { QStringLiteral("append-slowly"), file, QStringLiteral("1500") });
    ASSERT_TRUE(writer.waitForStarted());
    writer.write(pupils()[3].line() + "\n");
    writer.closeWriteChannel();
    ASSERT_TRUE(writer.waitForReadyRead(10000));
    ASSERT_EQ(writer.readLine().trimmed(), "half");
    const Outcome r = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv")) });
    EXPECT_EQ(r.status, 0) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("4 Zeilen gelesen, 4 Schüler gezählt, 0 Zeilen mit Problemen"))) << r.text();
    ASSERT_TRUE(writer.waitForFinished());

    QProcess holder;
    holder.start(QStringLiteral(FW_RECORD_HELPER), { QStringLiteral("hold"), file });
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    const Outcome held = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv2")) }, 20000);
    holder.write("\n");
    holder.closeWriteChannel();
    holder.waitForFinished();
    EXPECT_EQ(held.status, 2) << held.text();
    EXPECT_TRUE(held.err.contains(QStringLiteral("von einem anderen Programm beschrieben"))) << held.text();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("csv2/kurse.csv"))));
#endif
}

// A write that failed half-way on a file that may only be appended to leaves its fragment, and the next
// pupil's line is glued to it: that pupil counts, and the fragment is reported.
TEST(Faults, ARecordGluedToAFragmentCounts)
{
    QTemporaryDir dir;
    const QByteArray fragment = pupils()[1].line().left(137);
    const QString file = write(dir, QStringLiteral("daten.agn"),
        pupils()[0].line() + "\r\n" + fragment + pupils()[2].line() + "\r\n" + pupils()[3].line() + "\r\n");
    const Outcome r = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv")) });
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 Zeilen gelesen, 3 Schüler gezählt, 1 Zeilen mit Problemen"))) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zeile 2: Vor dem gezählten Satz stehen 137 Zeichen"))) << r.text();
    const QString names = QString::fromUtf8(contents(dir.filePath(QStringLiteral("csv/schueler.csv"))));
    EXPECT_TRUE(names.contains(QStringLiteral("\r\n2;"))) << "line 2 counts";
}

// The fragment may be long enough to hold its own date and time, so that the line as a whole reads as a
// record (that no choice writes): the record glued to it still counts, at every length the fragment can have.
TEST(Faults, ARecordGluedToAFragmentOfAnyLengthCounts)
{
    const QByteArray torn = pupils()[1].line();
    const QByteArray glued = pupils()[2].line();
    QByteArray bytes;
    for (qsizetype length = 1; length < torn.size(); ++length)
        bytes += torn.left(length) + glued + "\r\n";
    const Collection c = evaluate(bytes);
    const int lines = int(torn.size()) - 1;
    EXPECT_EQ(c.lines, lines);
    EXPECT_EQ(int(c.pupils.size()), lines) << "every glued record is read";
    EXPECT_EQ(c.countedPupils(), 1) << "the same pupil each time";
    EXPECT_EQ(c.problemLines, lines) << "every fragment is a problem";
    int fragments = 0;
    for (const ProblemLine& p : c.problems) {
        if (p.kind != ProblemLine::Kind::Fragment)
            continue;
        ++fragments;
        EXPECT_TRUE(p.reason.contains(QStringLiteral("abgebrochenen Schreibens"))) << p.line << ": " << p.reason.toStdString();
    }
    EXPECT_EQ(fragments, lines);
}

// Lines that read as records but that no choice writes (here a changed combination number) are checked a
// batch at a time and kept only up to the listed problems, like lines of noise: 100 000 of them end
// normally under a limit on the address space.
TEST(Faults, ManyRecordsThatAreProblemsInBoundedMemory)
{
    if (QStandardPaths::findExecutable(QStringLiteral("prlimit")).isEmpty())
        GTEST_SKIP() << "no prlimit";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    QByteArray changed = pupils()[4].line();
    const LineReading reading = readRecordLine(changed);
    ASSERT_TRUE(reading.fields);
    const qsizetype part = changed.size() - reading.fields->choicePart.size();
    changed = changed.left(part) + "#999" + changed.mid(changed.indexOf('#', part + 1));
    QTemporaryDir dir;
    QByteArray bytes = lines(0, 3);
    bytes.reserve(bytes.size() + 100'000 * (changed.size() + 2));
    for (int i = 0; i < 100'000; ++i)
        bytes += changed + "\r\n";
    const QString file = write(dir, QStringLiteral("daten.agn"), bytes);
    const Outcome r = run({ file, QStringLiteral("--csv"), dir.filePath(QStringLiteral("csv")) }, 120000,
        { QStringLiteral("prlimit"), QStringLiteral("--as=%1").arg(300 << 20) });
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("100003 Zeilen gelesen, 3 Schüler gezählt, 100000 Zeilen mit Problemen")))
        << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zeile 4: Kombinationsnummer 999 passt nicht"))) << r.text();
    EXPECT_EQ(contents(dir.filePath(QStringLiteral("csv/probleme.csv"))).count("\r\n"), 1 + Collection::MaxListedProblems);
    expectNoEnglish(r);
}

// A classmate's name and birth date saved later with another choice does not silently replace the
// pupil's own choice: every line of that pupil waits for a person, and the decision (kept beside the
// exports) settles it until the pupil is saved once more.
TEST(Faults, AForgedLaterSavingWaitsForADecision)
{
    const test::SampledPupil& own = pupils()[0];
    const auto other = std::find_if(pupils().begin() + 1, pupils().end(), [&](const test::SampledPupil& p) {
        return p.record.LanguageSequence == own.record.LanguageSequence
            && p.personal.confessionIndex == own.personal.confessionIndex && choicePart(p.record) != choicePart(own.record);
    });
    ASSERT_NE(other, pupils().end());
    test::SampledPupil forged { other->record, own.personal, own.moment.addDays(1) };
    test::SampledPupil again = own;
    again.moment = own.moment.addSecs(3600);
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("csv"));
    const QString file = write(dir, QStringLiteral("daten.agn"), lines(0, 3) + forged.line() + "\r\n");
    Outcome r = run({ file, QStringLiteral("--csv"), csv });
    EXPECT_EQ(r.status, 1) << r.text();
    const QString conflict = QString::fromUtf8(ConflictText);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zeile 1: ersetzt durch Zeile 4 – ") + conflict)) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Zeile 4: zählt vorerst – ") + conflict)) << r.text();

    // The coordinator has compared the signed sheet: line 1 counts.
    const Collection read = evaluate(contents(file));
    Decisions decisions;
    decide(decisions, read, 0);
    ASSERT_TRUE(writeFile(csv + QStringLiteral("/entscheidungen.txt"), decisionsBytes(decisions)).isEmpty());
    r = run({ file, QStringLiteral("--csv"), csv });
    EXPECT_EQ(r.status, 0) << r.text();
    const QString problems = QString::fromUtf8(contents(csv + QStringLiteral("/probleme.csv")));
    EXPECT_TRUE(problems.contains(QStringLiteral("4;ersetzt durch Zeile 1 (so entschieden)"))) << problems.toStdString();
    EXPECT_EQ(contents(file), lines(0, 3) + forged.line() + "\r\n") << "the decision is never in the collection file";

    // One more saving of the same pupil opens the question again.
    QFile append(file);
    ASSERT_TRUE(append.open(QIODevice::Append));
    append.write(again.line() + "\r\n");
    append.close();
    r = run({ file, QStringLiteral("--csv"), csv });
    EXPECT_EQ(r.status, 1) << r.text();
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 Zeilen von mehrfach gespeicherten Schülern"))) << r.text();
}

// Failures in German, and nothing on the terminal that was not asked for.
TEST(Faults, GermanMessagesOnly)
{
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("daten.agn"), lines(0, 3));
    const QString blocked = write(dir, QStringLiteral("datei"), "x");
    struct Case {
        QStringList args;
        const char* german;
    };
    const QString csv = dir.filePath(QStringLiteral("csv"));
    const std::vector<Case> cases {
        { { dir.filePath(QStringLiteral("fehlt.agn")), QStringLiteral("--csv"), csv }, "ist nicht vorhanden" },
        { { file, QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), blocked + QStringLiteral("/b.pdf") },
            "konnte nicht geschrieben werden" },
        { { file, QStringLiteral("--csv"), csv, QStringLiteral("--xlsx"), blocked + QStringLiteral("/a.xlsx") },
            "konnte nicht geschrieben werden" },
        { { file, QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), dir.path() }, "Ordner" },
        { { file, QStringLiteral("--tabelle") }, "Unbekannte Option" },
        { { file, QStringLiteral("--csv") }, "fehlt der Name" },
    };
    for (const Case& c : cases) {
        if (c.args.contains(QStringLiteral("--xlsx")) && !xlsxAvailable())
            continue;
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << r.text();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.german))) << c.german << ": " << r.text();
        expectNoEnglish(r);
    }
    const Outcome help = run({ QStringLiteral("--help") });
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Aufruf: faecherwahl-auswertung"))) << help.text();
    expectNoEnglish(help);
    const Outcome good = run({ file, QStringLiteral("--csv"), csv, QStringLiteral("--pdf"), dir.filePath(QStringLiteral("b.pdf")) });
    EXPECT_EQ(good.status, 0) << good.text();
    EXPECT_TRUE(good.err.isEmpty()) << good.text();
}

// The window without a display: a German reason and a status of its own, not Qt's abort with nothing said.
TEST(Faults, NoDisplaySaysSoInGerman)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "Windows always has a display";
#else
    QTemporaryDir dir;
    const QString file = write(dir, QStringLiteral("daten.agn"), lines(0, 3));
    const QStringList display { QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("QT_QPA_PLATFORM") };
    for (const QStringList& args : { QStringList {}, QStringList { file } }) {
        const Outcome r = run(args, 30000, {}, display);
        EXPECT_EQ(r.status, 3) << r.text();
        EXPECT_TRUE(r.err.contains(QStringLiteral("Das Fenster kann nicht geöffnet werden"))) << r.text();
        EXPECT_TRUE(r.err.contains(QStringLiteral("--csv ORDNER"))) << r.text();
        expectNoEnglish(r);
    }
#endif
}
