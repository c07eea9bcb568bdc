// The data file under Windows' share modes, run under Wine: another process that holds "daten.agn" open
// for writing makes an attempt fail and the next one succeed once it lets go; a missing file gives the three
// attempts and the end; drive letters are Windows' own unless a test maps one.
#include "output/SaveDataRecord.h"
#include "output/record.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "pupil_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fw;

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

// A second Windows process with the file open, as another PC saving at the same moment.
class FileHolder {
public:
    explicit FileHolder(const QString& path)
    {
        m_process.start(QStringLiteral(FW_FILE_HOLDER), { QDir::toNativeSeparators(path) });
        while (!m_process.canReadLine() && m_process.waitForReadyRead(20000)) { }
        m_holding = m_process.readLine().trimmed() == "locked";
    }
    ~FileHolder() { release(); }
    bool holding() const { return m_holding; }
    void release()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.write("\n");
        m_process.closeWriteChannel();
        m_process.waitForFinished(20000);
    }

private:
    QProcess m_process;
    bool m_holding = false;
};

struct RecordingHost {
    QStringList messages;
    bool ended = false;
    std::function<void(const QString&)> onMessage;

    SaveDataRecordHost host()
    {
        return {
            [this](const QString& text) {
                messages << text;
                if (onMessage)
                    onMessage(text);
            },
            [] {},
            [this] { ended = true; },
            [] {},
        };
    }
};

class WindowsDataFile : public testing::Test {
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
    SaveOutcome save(RecordingHost& recorder)
    {
        RunSettings settings;
        settings.save = 2;
        return SaveDataRecord(m_pupil.record, m_pupil.personal, settings, recorder.host());
    }

    QTemporaryDir m_drive;
    fw::test::Pupil m_pupil = fw::test::stressPupil(1, 1);
};

} // namespace

TEST(WindowsDriveLetters, AreWindowsOwnUnlessMapped)
{
    platform::clearDriveMappings();
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("H:\\daten.agn"));
    EXPECT_EQ(platform::localPath(QStringLiteral("C:\\daten.agn")), QStringLiteral("C:\\daten.agn"));
    platform::setDriveMapping(u'h', QStringLiteral("Z:\\tmp\\pupil"));
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("Z:\\tmp\\pupil\\daten.agn"));
    EXPECT_EQ(
        platform::localPath(QStringLiteral("h:\\mss\\daten.agn")), QStringLiteral("Z:\\tmp\\pupil\\mss\\daten.agn"));
    platform::clearDriveMappings();
}

TEST(WindowsClock, GermanShortDateAndLongTime)
{
    const QDateTime moment(QDate(2026, 12, 7), QTime(9, 5, 3));
    EXPECT_EQ(platform::shortDateText(moment), QStringLiteral("07.12.2026"));
    EXPECT_EQ(platform::longTimeText(moment), QStringLiteral("09:05:03"));
    EXPECT_TRUE(platform::timeLocaleInstalled("de_DE.UTF-8"));
}

TEST_F(WindowsDataFile, FileHeldByAnotherProcessFailsAnAttemptAndTheNextSucceeds)
{
    const QByteArray earlier("earlier pupil\r\n");
    {
        QFile file(dataFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    FileHolder holder(dataFile());
    ASSERT_TRUE(holder.holding());
    RecordingHost recorder;
    // The other PC finishes while the pupil reads the first failure.
    recorder.onMessage = [&](const QString& text) {
        if (text == FirstFailed)
            holder.release();
    };
    EXPECT_EQ(save(recorder), SaveOutcome::Saved);
    EXPECT_EQ(recorder.messages,
        QStringList({ FirstFailed, SecondAttempt, QStringLiteral("Daten im 2. Versuch erfolgreich gespeichert!") }));
    EXPECT_EQ(readAll(dataFile()), earlier + expectedLine() + "\r\n");
}

TEST_F(WindowsDataFile, MissingFileGivesThreeAttemptsAndTheEnd)
{
    RecordingHost recorder;
    EXPECT_EQ(save(recorder), SaveOutcome::GaveUp);
    EXPECT_EQ(recorder.messages, QStringList({ FirstFailed, SecondAttempt, SecondFailed, LastFailed, StartAgain }));
    EXPECT_TRUE(recorder.ended);
    EXPECT_FALSE(QFile::exists(dataFile())); // never created
}

TEST_F(WindowsDataFile, AFolderInTheFilesPlaceIsNoCollectionFile)
{
    ASSERT_TRUE(QDir(m_drive.path()).mkdir(QStringLiteral("daten.agn")));
    RecordingHost recorder;
    EXPECT_EQ(save(recorder), SaveOutcome::GaveUp);
    EXPECT_TRUE(recorder.ended);
}
