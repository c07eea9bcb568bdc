#include "output/SaveDataRecord.h"
#include "output/record.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "platform/Overrides.h"
#include "pupil_fixture.h"
#include "save_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace fw;
using fw::test::Pupil;
using namespace fw::test::save;

namespace {

// The other process that shares the data file.
int helper(const QStringList& arguments, QByteArray* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(FW_RECORD_HELPER), arguments);
    process.waitForFinished(30000);
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

class LockHolder {
public:
    explicit LockHolder(const QString& path)
    {
        m_process.start(QStringLiteral(FW_RECORD_HELPER), { QStringLiteral("hold"), path });
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        m_locked = m_process.readLine() == "locked\n";
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000); // the lock is gone with the process
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

TEST(DriveLetters, MapToFolders)
{
    {
        platform::Overrides overrides;
        overrides.drive(u'h', QStringLiteral("/tmp/pupil"));
        EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("/tmp/pupil/daten.agn"));
        EXPECT_EQ(
            platform::localPath(QStringLiteral("h:\\mss\\daten.agn")), QStringLiteral("/tmp/pupil/mss/daten.agn"));
        EXPECT_EQ(platform::localPath(QStringLiteral("C:\\daten.agn")), QStringLiteral("/daten.agn"));
        EXPECT_EQ(platform::localPath(QStringLiteral("Q:\\daten.agn")), QString()); // no such drive
    }

    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")),
        QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir)) + QStringLiteral("/daten.agn"));
}

TEST(Clock, UsesTheRegionalFormatsOfItsOwnLocale)
{
    const QByteArray globalBefore = setlocale(LC_ALL, nullptr);
    const QDateTime moment(QDate(2026, 12, 17), QTime(9, 30, 5));
    {
        platform::Overrides overrides;
        overrides.clock(moment);

        overrides.timeLocale("de_DE.UTF-8");
        const platform::ClockText german = platform::clockNow();
        EXPECT_EQ(german.date, QStringLiteral("17.12.2026"));
        EXPECT_EQ(german.time, QStringLiteral("09:30:05"));

        overrides.timeLocale("C");
        EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("12/17/26"));
        EXPECT_EQ(platform::longTimeText(moment), QStringLiteral("09:30:05"));

        // A locale that is not installed falls back to the German formats, not to the C library's.
        overrides.timeLocale("xx_XX.UTF-8");
        EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("17.12.2026"));
    }
    EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("17.12.2026"));
    EXPECT_EQ(QByteArray(setlocale(LC_ALL, nullptr)), globalBefore);
}

TEST_F(SaveDataRecordTest, FirstAttemptAppendsRightAfterTheLastByte)
{
    for (const int setting : { 1, 2 }) {
        SCOPED_TRACE(setting == 1 ? "C:" : "H:");
        QTemporaryDir otherDrive;
        platform::Overrides overrides;
        overrides.drive(u'C', otherDrive.path());
        const QString path = setting == 1 ? otherDrive.filePath(QStringLiteral("daten.agn")) : dataFile();
        writeFile(path, "earlier record without line end");

        RecordingHost recorder;
        EXPECT_EQ(save(recorder, setting), SaveOutcome::Saved);
        EXPECT_EQ(recorder.messages, QStringList { QStringLiteral("Daten im 1. Versuch erfolgreich gespeichert!") });
        EXPECT_EQ(recorder.pauses, 0);
        EXPECT_TRUE(recorder.endButtonShown);
        EXPECT_FALSE(recorder.ended);
        EXPECT_EQ(readAll(path), "earlier record without line end" + expectedLine() + "\r\n");
    }
}

TEST_F(SaveDataRecordTest, SuccessMessageComesOnlyAfterTheFileIsLetGo)
{
    writeFile(dataFile(), {});
    RecordingHost recorder;
    int lockState = -1;
    QByteArray contentAtMessage;
    recorder.onMessage = [&](const QString&) {
        lockState = helper({ QStringLiteral("trylock"), dataFile() });
        contentAtMessage = readAll(dataFile());
    };
    EXPECT_EQ(save(recorder), SaveOutcome::Saved);
    EXPECT_EQ(lockState, 0) << "another run could not save while the pupil reads the message";
    EXPECT_EQ(contentAtMessage, expectedLine() + "\r\n");
}

TEST_F(SaveDataRecordTest, LaterAttemptSucceedsWhenTheOtherRunLetsGo)
{
    writeFile(dataFile(), "first pupil\r\n");
    LockHolder otherRun(dataFile());
    ASSERT_TRUE(otherRun.locked());

    RecordingHost recorder;
    recorder.onMessage = [&](const QString& text) {
        if (text == SecondAttempt)
            otherRun.release();
    };
    EXPECT_EQ(save(recorder), SaveOutcome::Saved);
    EXPECT_EQ(recorder.messages,
        (QStringList { FirstFailed, SecondAttempt, QStringLiteral("Daten im 2. Versuch erfolgreich gespeichert!") }));
    EXPECT_EQ(recorder.pauses, 1);
    EXPECT_EQ(readAll(dataFile()), "first pupil\r\n" + expectedLine() + "\r\n");
}

// Every way an attempt can fail leads to the same three failures, and nothing is written anywhere. A file
// that is there but is no regular file fails like a missing one: it would take the line and keep nothing.
// Only a lock held by another process is waited for, and only up to LockWait per attempt.
TEST_F(SaveDataRecordTest, ThreeFailedAttemptsEndTheProgram)
{
    enum class Cause {
        MissingFile,
        UnknownDrive,
        FolderInItsPlace,
        LinkToDevNull,
        LinkToDevFull,
        Fifo,
        LockedThroughout
    };
    for (const Cause cause : { Cause::MissingFile, Cause::UnknownDrive, Cause::FolderInItsPlace, Cause::LinkToDevNull,
             Cause::LinkToDevFull, Cause::Fifo, Cause::LockedThroughout }) {
        SCOPED_TRACE(int(cause));
        QTemporaryDir drive;
        platform::Overrides overrides;
        overrides.drive(u'H', cause == Cause::UnknownDrive ? drive.filePath(QStringLiteral("gone")) : drive.path());
        const QString path = drive.filePath(QStringLiteral("daten.agn"));
        std::unique_ptr<LockHolder> otherRun;
        switch (cause) {
        case Cause::FolderInItsPlace:
            QDir(drive.path()).mkdir(QStringLiteral("daten.agn"));
            break;
        case Cause::LinkToDevNull:
        case Cause::LinkToDevFull:
            ASSERT_TRUE(QFile::link(
                cause == Cause::LinkToDevNull ? QStringLiteral("/dev/null") : QStringLiteral("/dev/full"), path));
            break;
        case Cause::Fifo:
            ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Cause::LockedThroughout:
            writeFile(path, "first pupil\r\n");
            otherRun = std::make_unique<LockHolder>(path);
            ASSERT_TRUE(otherRun->locked());
            break;
        default:
            break;
        }
        // A reader on the FIFO, as a process that would swallow the records.
        const int reader
            = cause == Cause::Fifo ? ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK) : -1;
        const QStringList before = QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

        RecordingHost recorder;
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(save(recorder), SaveOutcome::GaveUp);
        const qint64 elapsed = timer.elapsed();
        EXPECT_EQ(
            recorder.messages, (QStringList { FirstFailed, SecondAttempt, SecondFailed, LastFailed, StartAgain }));
        EXPECT_EQ(recorder.pauses, 2);
        EXPECT_TRUE(recorder.ended);
        EXPECT_FALSE(recorder.endButtonShown);
        EXPECT_EQ(QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
        if (cause == Cause::LockedThroughout) {
            EXPECT_EQ(readAll(path), "first pupil\r\n");
            // Each attempt waits its time for the other run, and not much longer: a run that hangs with the
            // lock must not keep the pupil waiting for ever.
            EXPECT_GE(elapsed, 3 * platform::LockWait.count());
            EXPECT_LT(elapsed, 3 * platform::LockWait.count() + 3000);
        } else {
            EXPECT_LT(elapsed, 1000) << "a file that is not there or not a file is not waited for";
        }
        if (reader >= 0) {
            char byte;
            EXPECT_LE(::read(reader, &byte, 1), 0) << "the record went into the FIFO";
            ::close(reader);
        }
    }
}

// A lock that another run lets go while this attempt waits for it: the first attempt saves, no message
// of a failed attempt.
TEST_F(SaveDataRecordTest, FirstAttemptWaitsForAnotherRunsLock)
{
    writeFile(dataFile(), "first pupil\r\n");
    // The other run lets go after half a second: much later than two retries 100 ms apart, well within the
    // time one attempt waits.
    QProcess otherRun;
    otherRun.start(QStringLiteral(FW_RECORD_HELPER), { QStringLiteral("hold-for"), dataFile(), QStringLiteral("500") });
    while (!otherRun.canReadLine() && otherRun.waitForReadyRead(10000)) { }
    ASSERT_EQ(otherRun.readLine(), "locked\n");

    RecordingHost recorder;
    EXPECT_EQ(save(recorder), SaveOutcome::Saved);
    EXPECT_EQ(recorder.messages, QStringList { QStringLiteral("Daten im 1. Versuch erfolgreich gespeichert!") });
    EXPECT_EQ(readAll(dataFile()), "first pupil\r\n" + expectedLine() + "\r\n");
    otherRun.waitForFinished(10000);
}

TEST_F(SaveDataRecordTest, HalfWrittenLineIsCutBack)
{
    const QByteArray before = "first pupil\r\n";
    writeFile(dataFile(), before);
    QByteArray message;
    // A size limit lets the first part of the line in and refuses the rest.
    EXPECT_EQ(helper({ QStringLiteral("append-limited"), dataFile(), QString::number(before.size() + 40),
                         QStringLiteral("300") },
                  &message),
        3);
    EXPECT_EQ(readAll(dataFile()), before);
    EXPECT_TRUE(message.contains("Die Datei ist unverändert.")) << message.constData();
}

TEST_F(SaveDataRecordTest, LineThatCannotBeCutBackIsSaidSo)
{
    const QByteArray before = "first pupil\r\n";
    writeFile(dataFile(), before);
    // The append-only attribute allows appending but refuses to shorten the file.
    if (QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("+a"), dataFile() }) != 0)
        GTEST_SKIP() << "the append-only attribute cannot be set here";
    QByteArray message;
    const int exitCode = helper(
        { QStringLiteral("append-limited"), dataFile(), QString::number(before.size() + 40), QStringLiteral("300") },
        &message);
    QProcess::execute(QStringLiteral("chattr"), { QStringLiteral("-a"), dataFile() });
    EXPECT_EQ(exitCode, 3);
    EXPECT_TRUE(message.contains("konnte nicht wieder entfernt werden")) << message.constData();
    EXPECT_EQ(readAll(dataFile()), before + QByteArray(40, 'x'));
}

} // namespace
