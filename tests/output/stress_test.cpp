// Many runs save at the same moment into one file, as a class does at the end of a lesson, each run
// 50 times in a row: every save gets its turn, and every save that reports success is one whole line.
#include "output/record.h"
#include "platform/Clock.h"
#include "platform/Overrides.h"
#include "pupil_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The parameter is the number of processes that write at once; the suite below runs the test with
// 16 and with 32, which makes 800 and 1600 saves.
class RecordStress : public testing::TestWithParam<int> { };

TEST_P(RecordStress, ConcurrentRunsEachSaveEveryRecordAsOneWholeLine)
{
    const int Writers = GetParam();
    constexpr int Saves = 50;
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    const QString path = drive.filePath(QStringLiteral("daten.agn"));
    {
        // Creates the file empty before any process starts. The inner block closes it again, so
        // this process holds no handle on it while the others write.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    const qint64 start = QDateTime::currentMSecsSinceEpoch() + 500; // all processes begin together
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int writer = 1; writer <= Writers; ++writer) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(FW_RECORD_HELPER),
            { QStringLiteral("stress"), drive.path(), QString::number(writer), QString::number(Saves),
                QString::number(start) });
        writers.push_back(std::move(process));
    }

    QHash<QByteArray, int> savedLines; // expected line -> how often reported as saved
    int saved = 0;
    int failed = 0;
    fw::platform::Overrides overrides;
    overrides.timeLocale("de_DE.UTF-8");
    const QString date = fw::platform::shortDateText(fw::test::stressMoment());
    const QString time = fw::platform::longTimeText(fw::test::stressMoment());
    for (auto& process : writers) {
        ASSERT_TRUE(process->waitForFinished(300000));
        EXPECT_EQ(process->exitCode(), 0);
        // Output that ends in a line feed leaves an empty piece after the split. Without the skip
        // below, that piece would count as an unexpected report.
        const QList<QByteArray> reports = process->readAllStandardOutput().split('\n');
        for (const QByteArray& report : reports) {
            if (report.isEmpty())
                continue;
            const QList<QByteArray> words = report.split(' ');
            if (words[0] == "saved") {
                // The two numbers in a report are enough to rebuild the pupil, so the expected
                // line is computed here and not taken from the process that wrote it.
                const fw::test::Pupil pupil = fw::test::stressPupil(words[1].toInt(), words[2].toInt());
                ++savedLines[fw::recordLine(pupil.record, pupil.personal, date, time)];
                ++saved;
            } else if (words[0] == "failed") {
                ++failed;
            } else {
                ADD_FAILURE() << "unexpected report: " << report.constData();
            }
        }
    }
    EXPECT_EQ(saved + failed, Writers * Saves) << "every save must report its outcome";
    EXPECT_EQ(failed, 0) << "pupils were sent back although the lock is held only for a moment";

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    ASSERT_TRUE(content.isEmpty() || content.endsWith("\r\n"));
    // The text ends in a line feed, so the split leaves an empty last piece that is no line. An
    // empty file splits into one empty piece, and removing it leaves zero lines.
    QList<QByteArray> lines = content.split('\n');
    lines.removeLast();
    EXPECT_EQ(lines.size(), saved);
    for (QByteArray line : lines) {
        ASSERT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
        // value() gives 0 for a line that is not in the table, so a torn or mixed line fails here.
        // Removing each match makes a second copy read 0 too, and whatever remains after the loop
        // was reported as saved but is not in the file.
        ASSERT_EQ(savedLines.value(line), 1) << "a line that no save reported, or twice: " << line.constData();
        savedLines.remove(line);
    }
    EXPECT_TRUE(savedLines.isEmpty()) << savedLines.size() << " reported saves are missing from the file";
    RecordProperty("saved", saved);
    RecordProperty("failed", failed);
}

INSTANTIATE_TEST_SUITE_P(Writers, RecordStress, testing::Values(16, 32));

} // namespace
