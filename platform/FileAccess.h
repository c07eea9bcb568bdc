#pragma once
// Files that the coordinator's program reads and writes, beside the data file that the wizard appends to.
//
// The collection file is read under the writers' own lock, so that a line being appended at that moment is
// read whole or not at all: on POSIX systems a shared record lock, on Windows a share mode that lets no one
// write while the file is open. The wait for a writer is the writers' own (LockWait). Only a regular file is
// read, checked on the descriptor that was opened without blocking: a FIFO, a device or a folder in its
// place is refused at once.
//
// An export is written whole or not at all: into a new file in the target's folder, synced, and renamed
// over the target only when every byte is on the disk, so that a failed export never leaves a cut file
// and never replaces a good one.
#include "platform/DataFile.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace fw::platform {

// Which file a path leads to, whatever link or other path names it: device and inode (on Windows the
// volume's serial number and the file index).
struct FileIdentity {
    unsigned long long device = 0;
    unsigned long long file = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path`, following links; none when there is no such file.
std::optional<FileIdentity> fileIdentity(const QString& path);
// Whether two names of files that do not exist yet name one file when they differ only in case: they do on
// Windows, whose file systems keep case but ignore it, not on POSIX systems.
Qt::CaseSensitivity fileNameCase();

class LockedReader {
public:
    explicit LockedReader(const QString& path);
    ~LockedReader(); // closes, which lets go of the lock
    LockedReader(const LockedReader&) = delete;
    LockedReader& operator=(const LockedReader&) = delete;

    // Opens the regular file for reading and takes the shared lock, waiting up to LockWait for a writer.
    // Empty on success, else the complete German message.
    QString open();

    // Reads the next bytes of the file as it was when it was opened: the count read, 0 at its end, -1 on
    // an error (the German message then in error()).
    qint64 read(char* data, qint64 size);

    qint64 size() const { return m_size; } // when it was opened
    FileIdentity identity() const { return m_identity; }
    QString error() const { return m_error; }
    void close();

private:
    QString m_path;
    SystemHandle m_handle = NoHandle;
    qint64 m_size = 0;
    qint64 m_read = 0;
    FileIdentity m_identity;
    QString m_error;
};

// Reads the regular file `path` whole through a LockedReader, at most `limit` bytes of it (a negative
// limit: all). Empty on success, else the complete German message.
QString readWholeFile(const QString& path, QByteArray& bytes, qint64 limit = -1);

// Writes `bytes` as the file `path`, replacing it only when every byte is written and synced. Empty on
// success, else the complete German message naming the file and the reason. A FIFO or a device in the
// target's place is refused without writing.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// A path as the C libraries the program links take it (libxlsxwriter): in the C library's encoding on
// POSIX systems; in UTF-8 on Windows, where they open their files through the wide-character calls.
QByteArray libraryPath(const QString& path);

// Keeps the standard error off the terminal while it lives: a C library's own English lines stay out of
// sight where the program says what went wrong in its own German words.
class QuietStandardError {
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved = -1;
};

namespace detail {
    // The null device opened for writing; -1 when it cannot be.
    int openNullDevice();

    // The German messages that both systems give.
    QString notRegularMessage(const QString& path);
    QString notRegularTargetMessage(const QString& path);
    QString lockedMessage(const QString& path);
    QString cannotReadMessage(const QString& path, const QString& reason);
    QString cannotWriteMessage(const QString& path, const QString& reason);
} // namespace detail

} // namespace fw::platform
