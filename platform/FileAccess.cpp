/*
 * Holds what reading and exporting share on both systems: the reader's closing, a whole-file read
 * built on it, a guard that silences standard error, and the German message texts. readWholeFile
 * opens a LockedReader, whose open() takes the lock and fixes the size, then copies up to that
 * size; the reader's destructor releases the lock on every return. The guard redirects a
 * descriptor that the whole process shares, so other threads are silenced too.
 */
#include "platform/DataFileSystem.h"
#include "platform/FileAccess.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace fw::platform {

// Opening and reading differ by system (FileAccess_posix.cpp, FileAccess_win.cpp); owning the handle does not.
LockedReader::LockedReader(const QString& path)
    : m_path(path)
{
}

LockedReader::~LockedReader()
{
    close();
}

void LockedReader::close()
{
    detail::closeHandle(m_handle);
}

QString readWholeFile(const QString& path, QByteArray& bytes, qint64 limit)
{
    bytes.clear();
    LockedReader reader(path);
    if (QString error = reader.open(); !error.isEmpty())
        return error;
    // The size is known only after open(). A limit of 10 on a 4-byte file asks for 4 bytes.
    const qint64 wanted = limit < 0 ? reader.size() : std::min(reader.size(), limit);
    bytes.resize(qsizetype(wanted));
    qint64 got = 0;
    // One read may return less than asked, so the loop continues at the offset already reached.
    while (got < wanted) {
        const qint64 n = reader.read(bytes.data() + got, wanted - got);
        if (n < 0) {
            bytes.clear();
            return reader.error();
        }
        if (n == 0)
            break;
        got += n;
    }
    // Drops the unfilled tail if the file ended before the expected size.
    bytes.truncate(qsizetype(got));
    return {};
}

QuietStandardError::QuietStandardError()
{
    // Text already buffered must go out before the descriptor changes, or it would be lost.
    std::fflush(stderr);
    m_saved = ::dup(STDERR_FILENO);
    const int null = detail::openNullDevice();
    if (m_saved >= 0 && null >= 0)
        ::dup2(null, STDERR_FILENO);
    if (null >= 0)
        ::close(null);
}

QuietStandardError::~QuietStandardError()
{
    // Flushed while the null device is still in place, so that buffered lines do not surface after
    // the restore.
    std::fflush(stderr);
    if (m_saved >= 0) {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
}

} // namespace fw::platform

namespace fw::platform::detail {

QString notRegularMessage(const QString& path)
{
    return QStringLiteral("„%1“ ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und "
                          "wird nicht gelesen.")
        .arg(QDir::toNativeSeparators(path));
}

QString notRegularTargetMessage(const QString& path)
{
    // Folders are not named here: the POSIX writer lets them through to the rename, whose failure
    // gives cannotWriteMessage.
    return QStringLiteral("„%1“ ist keine gewöhnliche Datei (sondern ein Gerät oder eine Pipe) und wird nicht "
                          "überschrieben; es wurde nichts dorthin geschrieben.")
        .arg(QDir::toNativeSeparators(path));
}

QString lockedMessage(const QString& path)
{
    return QStringLiteral("Die Datei „%1“ wird seit %2 Sekunden von einem anderen Programm beschrieben. Bitte "
                          "versuchen Sie es gleich noch einmal.")
        .arg(QDir::toNativeSeparators(path))
        .arg(LockWait.count() / 1000);
}

QString cannotReadMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2.").arg(QDir::toNativeSeparators(path), reason);
}

QString cannotWriteMessage(const QString& path, const QString& reason)
{
    // Promises an untouched target, so it fits only failures up to and including the rename.
    return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2. Eine frühere Datei dieses Namens "
                          "ist unverändert.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace fw::platform::detail
