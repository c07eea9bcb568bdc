#include "output/SaveDataRecord.h"

#include "output/record.h"
#include "platform/Clock.h"
#include "platform/DataFile.h"

namespace fw {

namespace {
    constexpr int Attempts = 3;

    // The message after a failed attempt, and what comes before the next one.
    void reportFailure(int attempt, const SaveDataRecordHost& host)
    {
        switch (attempt) {
        case 1:
            host.showMessage(QStringLiteral("Datenspeicherung im 1. Versuch gescheitert!"));
            host.showMessage(QStringLiteral("2. Versuch!"));
            host.pauseBeforeRetry();
            break;
        case 2:
            host.showMessage(QStringLiteral("Datenspeicherung auch im 2. Versuch gescheitert! Bitte warten!"));
            host.pauseBeforeRetry();
            break;
        default:
            host.showMessage(QStringLiteral("Datenspeicherung im letzten Versuch gescheitert!"));
            break;
        }
    }
} // namespace

QString dataFilePath(int saveSetting)
{
    return saveSetting == 1 ? QStringLiteral("C:\\daten.agn") : QStringLiteral("H:\\daten.agn");
}

SaveOutcome SaveDataRecord(const PupilRecord& record, const PersonalData& personal, const RunSettings& settings,
    const SaveDataRecordHost& host)
{
    // The whole line first, so that the file is held no longer than the write itself takes.
    const platform::ClockText now = platform::clockNow();
    const QByteArray line = recordLine(record, personal, now.date, now.time);

    platform::DataFile dataFile(dataFilePath(settings.save));
    for (int attempt = 1; attempt <= Attempts; ++attempt) {
        if (!dataFile.openForAppend()) {
            reportFailure(attempt, host);
            continue;
        }
        try {
            dataFile.appendLine(line);
        } catch (...) {
            dataFile.close();
            host.showEndButton();
            throw;
        }
        // The line is synced; an error on closing cannot take it back out of the file.
        dataFile.close();
        host.showMessage(QStringLiteral("Daten im %1. Versuch erfolgreich gespeichert!").arg(attempt));
        host.showEndButton();
        return SaveOutcome::Saved;
    }
    host.showMessage(QStringLiteral("Bitte von vorne beginnen!"));
    host.endProgram();
    return SaveOutcome::GaveUp;
}

} // namespace fw
