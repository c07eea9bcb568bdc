// The data file under Windows' share modes, run under Wine: another process that holds "daten.agn" open
// for writing makes an attempt fail and the next one succeed once it lets go; a missing file gives the three
// attempts and the end; drive letters are Windows' own unless a test maps one.
#include "save_fixture.h"

#include <QDir>
#include <QProcess>

using namespace fw;
using namespace fw::test::save;

namespace {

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

using WindowsDataFile = SaveDataRecordTest;

} // namespace

TEST(WindowsDriveLetters, AreWindowsOwnUnlessMapped)
{
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("H:\\daten.agn"));
    EXPECT_EQ(platform::localPath(QStringLiteral("C:\\daten.agn")), QStringLiteral("C:\\daten.agn"));
    platform::Overrides overrides;
    overrides.drive(u'h', QStringLiteral("Z:\\tmp\\pupil"));
    EXPECT_EQ(platform::localPath(QStringLiteral("H:\\daten.agn")), QStringLiteral("Z:\\tmp\\pupil\\daten.agn"));
    EXPECT_EQ(
        platform::localPath(QStringLiteral("h:\\mss\\daten.agn")), QStringLiteral("Z:\\tmp\\pupil\\mss\\daten.agn"));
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
    writeFile(dataFile(), earlier);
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
