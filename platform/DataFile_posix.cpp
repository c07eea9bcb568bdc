// The data file on POSIX systems: an exclusive fcntl record lock, write, fsync, ftruncate; drive H: is the
// account's home directory and C: the root of the file system.
#include "platform/DataFile.h"
#include "platform/DataFileSystem.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw::platform {

using detail::LockResult;

namespace {
    // The home directory from the account database, not from $HOME: the program reads no environment.
    QString homeDirectory()
    {
        long size = sysconf(_SC_GETPW_R_SIZE_MAX);
        std::vector<char> buffer(std::size_t(size > 0 ? size : 16384));
        passwd entry {};
        passwd* found = nullptr;
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir)
            return {};
        return QFile::decodeName(found->pw_dir);
    }

    QString driveFolder(QChar letter)
    {
        if (const std::optional<QString> mapped = detail::mappedFolder(letter))
            return *mapped;
        if (letter == u'H')
            return homeDirectory();
        if (letter == u'C')
            return QStringLiteral("/");
        return {};
    }

    // Why a call failed, for the messages that reach the pupil.
    QString reasonText(int error)
    {
        using detail::Reason;
        Reason reason = Reason::Other;
        switch (error) {
        case ENOSPC:
            reason = Reason::DiskFull;
            break;
        case EDQUOT:
            reason = Reason::QuotaExceeded;
            break;
        case EFBIG:
            reason = Reason::FileTooLarge;
            break;
        case EIO:
            reason = Reason::DeviceError;
            break;
        case EACCES:
        case EPERM:
            reason = Reason::AccessDenied;
            break;
        case EROFS:
            reason = Reason::WriteProtected;
            break;
        case EBADF:
            reason = Reason::NotOpen;
            break;
        case ENOENT:
            reason = Reason::NotFound;
            break;
        case ENOTDIR:
            reason = Reason::NotADirectory;
            break;
        case EISDIR:
            reason = Reason::IsDirectory;
            break;
        default:
            break;
        }
        return detail::reasonText(reason, error);
    }
} // namespace

namespace detail {
    QString systemReasonText(long long code)
    {
        return ::fw::platform::reasonText(int(code));
    }

    LockResult lockExisting(const QString& path, SystemHandle& handle, bool& canUndo)
    {
        canUndo = true;
        if (handle < 0) {
            // No O_CREAT: a missing file is a failed attempt, never a new file. O_NONBLOCK so that opening
            // a FIFO in the file's place cannot hang the program.
            int fd;
            do
                fd = ::open(
                    QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
            while (fd < 0 && errno == EINTR);
            if (fd < 0)
                return LockResult::Failed;
            // Only a regular file collects records. A FIFO, a device or a link to /dev/null would take the
            // line and keep nothing (or block the write for ever while this run holds the lock), and the
            // pupil would be told it was saved. Checked on the descriptor, so that nothing can be swapped
            // in between the check and the write.
            struct stat status { };
            if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
                ::close(fd);
                return LockResult::Failed;
            }
            const int flags = fcntl(fd, F_GETFL);
            if (flags >= 0)
                fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            handle = fd;
        }
        struct flock lock { };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 0;
        if (fcntl(int(handle), F_SETLK, &lock) == 0)
            return LockResult::Locked;
        const int error = errno;
        if (error == EAGAIN || error == EACCES || error == EINTR)
            return LockResult::HeldByAnother;
        closeHandle(handle);
        return LockResult::Failed;
    }

    void closeHandle(SystemHandle& handle)
    {
        if (handle < 0)
            return;
        ::close(int(handle));
        handle = NoHandle;
    }
} // namespace detail

void DataFile::appendLine(const QByteArray& line)
{
    const int fd = int(m_handle);
    if (fd < 0)
        throw DataFileError(QStringLiteral("Die Datei %1 ist nicht zum Schreiben geöffnet.").arg(m_drivePath));

    // The length before writing is what a failed write is undone to; without it nothing is written.
    struct stat before { };
    if (fstat(fd, &before) != 0)
        throw DataFileError(QStringLiteral("Die Datei %1 kann nicht geprüft werden: %2. Die Datei ist unverändert.")
                                .arg(m_drivePath, reasonText(errno)));

    const QByteArray data = line + QByteArrayLiteral("\r\n");
    qsizetype written = 0;
    int writeError = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + written, std::size_t(data.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else {
            writeError = n < 0 ? errno : EIO;
            break;
        }
    }
    int syncError = 0;
    if (!writeError) {
        while (fsync(fd) != 0) {
            if (errno == EINTR)
                continue;
            // A file system that cannot sync at all (EINVAL) has nothing more to offer; what was written stands.
            if (errno != EINVAL && errno != EROFS)
                syncError = errno;
            break;
        }
    }
    if (!writeError && !syncError)
        return;

    // Undo while the lock is still held, so that no other run appends after a half line.
    int undoError = 0;
    struct stat now { };
    const bool grown = fstat(fd, &now) != 0 || now.st_size != before.st_size;
    bool unchanged = !grown;
    if (grown) {
        while (ftruncate(fd, before.st_size) != 0) {
            if (errno == EINTR)
                continue;
            undoError = errno;
            break;
        }
        if (!undoError) {
            fsync(fd);
            unchanged = true;
        }
    }
    throw DataFileError(
        detail::failedWriteMessage(m_drivePath, writeError != 0, reasonText(writeError ? writeError : syncError),
            unchanged       ? detail::Undo::Unchanged
                : undoError ? detail::Undo::Failed
                            : detail::Undo::PartWritten,
            undoError ? reasonText(undoError) : QString()));
}

bool DataFile::close()
{
    if (m_handle == NoHandle)
        return true;
    const int fd = int(m_handle);
    m_handle = NoHandle;
    // On Linux the descriptor is gone even when close reports EINTR; retrying could close another file.
    return ::close(fd) == 0 || errno == EINTR;
}

QString localPath(const QString& drivePath)
{
    QString path = drivePath;
    path.replace(u'\\', u'/');
    const bool hasDrive = path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter();
    if (!hasDrive)
        return path;
    QString folder = driveFolder(path[0].toUpper());
    if (folder.isEmpty())
        return {};
    QString rest = path.mid(2);
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + rest;
}

} // namespace fw::platform
