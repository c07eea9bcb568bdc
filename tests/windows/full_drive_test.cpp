// A write that fails part of the way, as on a full network drive, leaves the collection file as it was: the
// part already written is cut back before the handle is closed, and the pupil is told so. Runs under Wine on
// a small file system of its own (full_drive_test.sh), given as FW_FULL_DRIVE, a Windows path.
#include "save_fixture.h"

#include <QDir>

using namespace fw;
using namespace fw::test::save;

namespace {

// Writes chunks of the given size until the drive refuses one; returns the bytes written.
qint64 fillWith(QFile& filler, qint64 chunk)
{
    const QByteArray bytes(chunk, 'x');
    qint64 total = 0;
    while (filler.write(bytes) == chunk && filler.flush())
        total += chunk;
    return total;
}

class FullDrive : public SaveDataRecordTest {
protected:
    void SetUp() override
    {
        SaveDataRecordTest::SetUp();
        m_folder = qEnvironmentVariable("FW_FULL_DRIVE");
        if (m_folder.isEmpty())
            GTEST_SKIP() << "FW_FULL_DRIVE names no small drive";
        overrides.drive(u'H', m_folder);
    }
    QString path(const QString& name) const { return QDir(m_folder).filePath(name); }
    QString m_folder;
};

} // namespace

TEST_F(FullDrive, AWriteThatFailsHalfWayLeavesTheFileAsItWas)
{
    // The earlier lines end 100 bytes before the end of the file system's 4 KiB block, so that the start of
    // the new line still fits and the rest does not.
    QByteArray earlier;
    while (earlier.size() < 4096 - 100)
        earlier += "earlier pupil\r\n";
    earlier.truncate(4096 - 100 - 2);
    earlier += "\r\n";
    writeFile(path(QStringLiteral("daten.agn")), earlier);
    ASSERT_GT(expectedLine().size(), 100);

    QFile filler(path(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    fillWith(filler, 64 * 1024);
    fillWith(filler, 4096);
    fillWith(filler, 1);

    // A failed write is no failed attempt to be repeated: the pupil sees why, and the summary page's "Ende".
    RecordingHost recorder;
    try {
        save(recorder);
        ADD_FAILURE() << "the write on the full drive was reported as saved";
    } catch (const platform::DataFileError& error) {
        const QString message = error.message();
        EXPECT_TRUE(message.startsWith(QStringLiteral(
            "Die Daten konnten nicht in die Datei H:\\daten.agn geschrieben werden: Auf dem Laufwerk ist kein Platz "
            "mehr frei")))
            << error.what();
        EXPECT_TRUE(message.endsWith(QStringLiteral("Die Datei ist unverändert."))) << error.what();
    }
    EXPECT_TRUE(recorder.endButtonShown);
    EXPECT_EQ(readAll(path(QStringLiteral("daten.agn"))), earlier);

    // Room again: the next pupil's line follows the earlier ones directly.
    filler.close();
    ASSERT_TRUE(filler.remove());
    RecordingHost next;
    EXPECT_EQ(save(next), SaveOutcome::Saved);
    EXPECT_EQ(readAll(path(QStringLiteral("daten.agn"))), earlier + expectedLine() + "\r\n");
}
