#include "output/SaveDataRecord.h"
#include "output/record.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "pupil_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace fw;
using fw::test::Pupil;

namespace {

const QString FirstFailed = QStringLiteral("Datenspeicherung im 1. Versuch gescheitert!");
const QString SecondAttempt = QStringLiteral("2. Versuch!");
const QString SecondFailed = QStringLiteral("Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!");
const QString LastFailed = QStringLiteral("Datenspeicherung im letzten Versuch gescheitert!");
const QString StartAgain = QStringLiteral("Bitte von vorne beginnen!");

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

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

// A host that records what the pupil would see, and never blocks or ends the test.
struct RecordingHost {
    QStringList messages;
    int pauses = 0;
    bool ended = false;
    bool endButtonShown = false;
    std::function<void(const QString&)> onMessage;

    SaveDataRecordHost host()
    {
        return {
            [this](const QString& text) {
                messages << text;
                if (onMessage)
                    onMessage(text);
            },
            [this] { ++pauses; },
            [this] { ended = true; },
            [this] { endButtonShown = true; },
        };
    }
};

class SaveDataRecordTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_drive.isValid());
        platform::setDriveMapping(u'H', m_drive.path());
        platform::setFixedClock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    }
    void TearDown() override
    {
        platform::clearDriveMappings();
        platform::setFixedClock(std::nullopt);
    }

    QString dataFile() const { return m_drive.filePath(QStringLiteral("daten.agn")); }
    QByteArray expectedLine() const
    {
        return recordLine(m_pupil.record, m_pupil.personal, QStringLiteral("17.12.2026"), QStringLiteral("09:30:05"));
    }
    SaveOutcome save(RecordingHost& recorder, int saveSetting = 2)
    {
        RunSettings settings;
        settings.save = saveSetting;
        return SaveDataRecord(m_pupil.record, m_pupil.personal, settings, recorder.host());
    }

    QTemporaryDir m_drive;
    Pupil m_pupil = fw::test::stressPupil(1, 1);
};

TEST(DriveLetters, MapToFolders)
{
    platform::setDriveMapping(u'h', QStringLiteral("/tmp/pupil"));
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("/tmp/pupil/daten.agn"));
    EXPECT_EQ(platform::localPath(QStringLiteral("h:\\mss\\daten.agn")), QStringLiteral("/tmp/pupil/mss/daten.agn"));
    EXPECT_EQ(platform::localPath(QStringLiteral("C:\\daten.agn")), QStringLiteral("/daten.agn"));
    EXPECT_EQ(platform::localPath(QStringLiteral("Q:\\daten.agn")), QString()); // no such drive
    platform::clearDriveMappings();

    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")),
        QDir::cleanPath(QString::fromLocal8Bit(account->pw_dir)) + QStringLiteral("/daten.agn"));
}

TEST(Clock, UsesTheRegionalFormatsOfItsOwnLocale)
{
    const QByteArray globalBefore = setlocale(LC_ALL, nullptr);
    const QDateTime moment(QDate(2026, 12, 17), QTime(9, 30, 5));
    platform::setFixedClock(moment);

    platform::setTimeLocaleName("de_DE.UTF-8");
    const platform::ClockText german = platform::clockNow();
    EXPECT_EQ(german.date, QStringLiteral("17.12.2026"));
    EXPECT_EQ(german.time, QStringLiteral("09:30:05"));

    platform::setTimeLocaleName("C");
    EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("12/17/26"));
    EXPECT_EQ(platform::longTimeText(moment), QStringLiteral("09:30:05"));

    // A locale that is not installed falls back to the German formats, not to the C library's.
    platform::setTimeLocaleName("xx_XX.UTF-8");
    EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("17.12.2026"));

    platform::setTimeLocaleName("de_DE.UTF-8");
    platform::setFixedClock(std::nullopt);
    EXPECT_EQ(QByteArray(setlocale(LC_ALL, nullptr)), globalBefore);
}

TEST_F(SaveDataRecordTest, FirstAttemptAppendsRightAfterTheLastByte)
{
    for (const int setting : { 1, 2 }) {
        SCOPED_TRACE(setting == 1 ? "C:" : "H:");
        QTemporaryDir otherDrive;
        platform::setDriveMapping(u'C', otherDrive.path());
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

// Every way an attempt can fail leads to the same three failures, and nothing is written anywhere.
TEST_F(SaveDataRecordTest, ThreeFailedAttemptsEndTheProgram)
{
    enum class Cause { MissingFile, UnknownDrive, FolderInItsPlace, LockedThroughout };
    for (const Cause cause :
        { Cause::MissingFile, Cause::UnknownDrive, Cause::FolderInItsPlace, Cause::LockedThroughout }) {
        SCOPED_TRACE(int(cause));
        QTemporaryDir drive;
        platform::setDriveMapping(
            u'H', cause == Cause::UnknownDrive ? drive.filePath(QStringLiteral("gone")) : drive.path());
        const QString path = drive.filePath(QStringLiteral("daten.agn"));
        if (cause == Cause::FolderInItsPlace)
            QDir(drive.path()).mkdir(QStringLiteral("daten.agn"));
        if (cause == Cause::LockedThroughout)
            writeFile(path, "first pupil\r\n");
        std::unique_ptr<LockHolder> otherRun;
        if (cause == Cause::LockedThroughout) {
            otherRun = std::make_unique<LockHolder>(path);
            ASSERT_TRUE(otherRun->locked());
        }
        const QStringList before = QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        RecordingHost recorder;
        EXPECT_EQ(save(recorder), SaveOutcome::GaveUp);
        EXPECT_EQ(
            recorder.messages, (QStringList { FirstFailed, SecondAttempt, SecondFailed, LastFailed, StartAgain }));
        EXPECT_EQ(recorder.pauses, 2);
        EXPECT_TRUE(recorder.ended);
        EXPECT_FALSE(recorder.endButtonShown);
        EXPECT_EQ(QDir(drive.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        if (cause == Cause::LockedThroughout)
            EXPECT_EQ(readAll(path), "first pupil\r\n");
    }
}

TEST_F(SaveDataRecordTest, FullDeviceIsReportedAndNothingIsClaimed)
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full here";
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), dataFile()));
    RecordingHost recorder;
    try {
        save(recorder);
        FAIL() << "a write to a full device must not pass as saved";
    } catch (const platform::DataFileError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("kein Platz"))) << error.what();
        EXPECT_TRUE(error.message().contains(QStringLiteral("H:\\daten.agn"))) << error.what();
    }
    EXPECT_TRUE(recorder.messages.isEmpty()) << recorder.messages.join(u'|').toStdString();
    EXPECT_TRUE(recorder.endButtonShown);
    EXPECT_FALSE(recorder.ended);
    EXPECT_EQ(QFile::symLinkTarget(dataFile()), QStringLiteral("/dev/full"));
    EXPECT_EQ(helper({ QStringLiteral("trylock"), dataFile() }), 0) << "the lock must go with the error";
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
