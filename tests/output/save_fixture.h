#pragma once
// What the tests of saving share, on every system: the messages of the three attempts, a host that records
// them, and a fixture with drive H: mapped to a folder of the test and the clock fixed.
#include "output/SaveDataRecord.h"
#include "output/record.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"
#include "platform/Overrides.h"
#include "pupil_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace fw::test::save {

inline const QString FirstFailed = QStringLiteral("Datenspeicherung im 1. Versuch gescheitert!");
inline const QString SecondAttempt = QStringLiteral("2. Versuch!");
inline const QString SecondFailed = QStringLiteral("Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!");
inline const QString LastFailed = QStringLiteral("Datenspeicherung im letzten Versuch gescheitert!");
inline const QString StartAgain = QStringLiteral("Bitte von vorne beginnen!");

inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(content), content.size());
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A host that records what the pupil would see, and never blocks or ends the test.
struct RecordingHost {
    QStringList messages;
    int pauses = 0;
    bool ended = false;
    bool endButtonShown = false;
    std::function<void(const QString&)> onMessage;

    fw::SaveDataRecordHost host()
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
        overrides.drive(u'H', m_drive.path());
        overrides.clock(QDateTime(QDate(2026, 12, 17), QTime(9, 30, 5)));
    }

    QString dataFile() const { return m_drive.filePath(QStringLiteral("daten.agn")); }
    QByteArray expectedLine() const
    {
        return fw::recordLine(
            m_pupil.record, m_pupil.personal, QStringLiteral("17.12.2026"), QStringLiteral("09:30:05"));
    }
    fw::SaveOutcome save(RecordingHost& recorder, int saveSetting = 2)
    {
        fw::RunSettings settings;
        settings.save = saveSetting;
        return fw::SaveDataRecord(m_pupil.record, m_pupil.personal, settings, recorder.host());
    }

    QTemporaryDir m_drive;
    fw::platform::Overrides overrides; // after the folder it maps, so that it goes first
    fw::test::Pupil m_pupil = fw::test::stressPupil(1, 1);
};

} // namespace fw::test::save
