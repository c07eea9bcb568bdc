#pragma once
// The data file on a drive letter, opened to append one line under an exclusive lock.
//
// Every pupil's run appends to the same "daten.agn", often on a network home drive and often from several
// machines at the end of the same lesson. The file is therefore opened only when it exists (the school
// creates it; a missing file means a wrong drive, and a new empty file there would hide the records), only
// when it is a regular file, and only under an exclusive record lock. A run that finds the file locked
// waits for its turn, up to LockWait, before it counts the attempt as failed: a save holds the lock for
// about a millisecond, so a class saving in the same moment only has to queue, while a run that hangs
// with the lock still fails every attempt within seconds. Readers that take no lock can still read the file.
//
// A line is written in one piece and synced before the lock is let go. If writing or syncing fails, the
// file is cut back to the length it had before, still under the lock, so that no half line is left for
// the next run to append to.
//
// Drive letters: on Windows a path such as "H:\daten.agn" is used as it stands. Elsewhere "H:" is the home
// directory of the account that runs the program and "C:" the root of the file system; tests and tools map
// a letter to a folder of their own.
#include "platform/UserError.h"
#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstdint>

namespace fw::platform {

// An open file of the system: a POSIX file descriptor or a Windows HANDLE.
using SystemHandle = std::intptr_t;
constexpr SystemHandle NoHandle = -1;

namespace detail {
    // For Overrides (platform/Overrides.h) alone: maps a drive letter (either case) to a folder, an empty
    // folder going back to the default of that letter, and gives back the folder it had ("" for none).
    QString exchangeDriveMapping(QChar letter, const QString& folder);
} // namespace detail

// The local path of a path with a drive letter ("H:\daten.agn" -> "/home/pupil/daten.agn"); backslashes
// become slashes. Empty when the letter has no folder (an unknown drive). A path without a drive letter
// is returned with its slashes turned, relative to the working directory.
QString localPath(const QString& drivePath);

// How long one attempt waits for a lock that another process holds, and the range of the random pauses
// between two tries within that time.
constexpr std::chrono::milliseconds LockWait { 3000 };
constexpr std::chrono::milliseconds LockPollMin { 1 };
constexpr std::chrono::milliseconds LockPollMax { 4 };

// An error while writing to an open data file. The message is German and complete; it is meant for the
// program's general error report.
class DataFileError : public UserError {
public:
    using UserError::UserError;
};

class DataFile {
public:
    explicit DataFile(const QString& drivePath);
    ~DataFile(); // closes, which lets go of the lock
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // Opens the existing regular file for appending and locks it for this handle, waiting up to LockWait
    // for a lock that another process holds. False is a failed attempt: no such file or drive, no access,
    // not a regular file (at once), or the lock still held by another process after LockWait.
    bool openForAppend();

    // Appends the line and CR LF in one write and syncs the file. On failure the file is cut back to its
    // former length and DataFileError is thrown; the file stays open and locked until close().
    void appendLine(const QByteArray& line);

    // Closes the file and so lets go of the lock. False when the system reported an error on closing; a
    // line that appendLine() synced is in the file nonetheless.
    bool close();

private:
    QString m_drivePath;
    SystemHandle m_handle = NoHandle; // a file descriptor, or a Windows HANDLE
    bool m_canUndo = true; // the handle may cut the file back (on Windows: opened with the right to write)
};

} // namespace fw::platform
