#pragma once
// What the data file asks of the system, in a file per platform (DataFile_posix.cpp, DataFile_win.cpp). The
// waiting for another run, the drive mappings and the messages are the same on every system
// (DataFile.cpp).
#include "platform/DataFile.h"

#include <QString>
#include <functional>
#include <optional>

namespace fw::platform::detail {

enum class LockResult {
    Locked, // the file is open for appending and locked for this handle
    HeldByAnother, // another process holds it; worth trying again shortly
    Failed, // no such file or drive, no access, or not a regular file: trying again will not help
};

// Opens the existing file at `path` (unless `handle` is still open from an earlier try) and takes the
// exclusive lock without waiting. HeldByAnother may leave `handle` open for the next try; Failed leaves it
// closed. `canUndo` tells whether the handle may cut the file back (always so on POSIX systems).
LockResult lockExisting(const QString& path, SystemHandle& handle, bool& canUndo);
void closeHandle(SystemHandle& handle);

// Runs `attempt` until it gives something other than HeldByAnother, or LockWait has passed, with short
// random pauses between tries; the last result.
LockResult waitForTurn(const std::function<LockResult()>& attempt);

// The folder a test or tool mapped to this drive letter (upper case), if any.
std::optional<QString> mappedFolder(QChar letter);

// Why a system call failed, as the pupil is told: each system maps its own error codes to these.
enum class Reason {
    Other,
    DiskFull,
    QuotaExceeded,
    FileTooLarge,
    DeviceError,
    AccessDenied,
    WriteProtected,
    ConnectionLost,
    NotOpen,
    NotFound,
    IsDirectory,
    NotADirectory, // a part of the path is a file, not a folder
};
// The German reason, with the system's own error code for whoever looks into it ("... (Fehler 28)").
QString reasonText(Reason reason, long long code);
// The German reason of a system error code (errno, or GetLastError() on Windows).
QString systemReasonText(long long code);

// The message of a failed write or sync: what failed, why, and what became of the file.
enum class Undo { Unchanged, PartWritten, Failed };
QString failedWriteMessage(
    const QString& drivePath, bool writeFailed, const QString& reason, Undo undo, const QString& undoReason = {});

} // namespace fw::platform::detail
