#pragma once
// Appending the pupil's record to "daten.agn", with three attempts and a message after each.
//
// The file is shared by every run in the school. An attempt waits a moment for another run that is saving
// (platform::LockWait) and fails when the file cannot be opened or stays locked; the pupil is told, and
// the next attempt comes 100 ms after the pupil has closed the message. The lock is let go before the success message
// appears: a pupil who leaves that message open must not keep every other pupil from saving.
#include "base/PupilRecord.h"

#include <QString>
#include <functional>

namespace fw {

// What SaveDataRecord needs from the program around it. The summary page plugs in the real message box,
// sleep, end of the program and its "Ende" button; tests and faecherwahl-run plug in recorders, so the
// core never blocks or ends the process under them. Every member must be set.
struct SaveDataRecordHost {
    std::function<void(const QString& text)> showMessage; // a modal message; returns once the pupil closed it
    std::function<void()> pauseBeforeRetry; // the wait of 100 ms between two attempts
    std::function<void()> endProgram; // ends the program at once; returns only under a test host
    std::function<void()> showEndButton; // makes the summary page's "Ende" visible
};

enum class SaveOutcome {
    Saved, // the record is in the file; printing may go on
    GaveUp, // three attempts failed and endProgram() was called; nothing more may happen
};

// The file of the start page's "speichern?" setting: 1 "C:\daten.agn", otherwise "H:\daten.agn".
QString dataFilePath(int saveSetting);

// Builds the record line at the moment of saving (fw::platform::clockNow()) and appends it to the file of
// settings.save. A failure to write or sync after the file was opened throws fw::platform::DataFileError
// (the file is left as it was, "Ende" is visible); the caller abandons printing and lets the program's
// general error report show the message.
SaveOutcome SaveDataRecord(const PupilRecord& record, const PersonalData& personal, const RunSettings& settings,
    const SaveDataRecordHost& host);

} // namespace fw
