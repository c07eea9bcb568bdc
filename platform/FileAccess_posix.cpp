// Reading under a shared fcntl lock, and exports written through a new file and rename(), on POSIX systems.
#include "platform/DataFileSystem.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::platform {

using detail::LockResult;

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity { static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino) };
}

QString LockedReader::open()
{
    close();
    m_read = 0;
    // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for ever.
    int fd;
    do
        fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return m_error = detail::cannotReadMessage(m_path, detail::systemReasonText(errno));
    m_handle = fd;
    // Checked on the descriptor, so that nothing can be swapped in between the check and the reading.
    struct stat status { };
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close();
        return m_error = detail::notRegularMessage(m_path);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    m_identity = { static_cast<unsigned long long>(status.st_dev), static_cast<unsigned long long>(status.st_ino) };

    int lockError = 0;
    const LockResult result = detail::waitForTurn([&] {
        struct flock lock { };
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        if (fcntl(fd, F_SETLK, &lock) == 0)
            return LockResult::Locked;
        lockError = errno;
        return lockError == EAGAIN || lockError == EACCES || lockError == EINTR ? LockResult::HeldByAnother
                                                                                : LockResult::Failed;
    });
    // A file system without record locks (some network shares) is read as it is.
    if (result == LockResult::HeldByAnother) {
        close();
        return m_error = detail::lockedMessage(m_path);
    }
    if (result == LockResult::Failed && lockError != ENOLCK && lockError != EINVAL && lockError != EOPNOTSUPP) {
        close();
        return m_error = detail::cannotReadMessage(m_path, detail::systemReasonText(lockError));
    }
    // The size under the lock: every line up to it is complete, and what is appended later is not read.
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close();
        return m_error = detail::cannotReadMessage(m_path, detail::systemReasonText(error));
    }
    m_size = status.st_size;
    return {};
}

qint64 LockedReader::read(char* data, qint64 size)
{
    if (m_handle == NoHandle)
        return -1;
    size = std::min(size, m_size - m_read);
    if (size <= 0)
        return 0;
    ssize_t n;
    do
        n = ::read(int(m_handle), data, std::size_t(size));
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        m_error = detail::cannotReadMessage(m_path, detail::systemReasonText(errno));
        return -1;
    }
    m_read += n;
    return n;
}

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const auto failed = [&](int error) { return detail::cannotWriteMessage(path, detail::systemReasonText(error)); };
    // A FIFO or a device in the target's place is refused before anything is made: it is no export the
    // coordinator meant, and the rename would put a file where the system expects the device.
    if (struct stat status { }; ::stat(QFile::encodeName(path).constData(), &status) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode))
        return detail::notRegularTargetMessage(path);
    // A name of its own in the target's folder, so that the rename stays on one file system; mode 0666
    // less the umask, as any new file of the account.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = folder + "/." + QFile::encodeName(target.fileName()) + '.'
            + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            return failed(errno);
    }
    if (fd < 0)
        return failed(EEXIST);
    int error = 0;
    for (qsizetype written = 0; written < bytes.size() && !error;) {
        const ssize_t n = ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n > 0)
            written += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
        else if (n == 0)
            error = EIO;
    }
    if (!error && fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        error = errno;
    if (::close(fd) != 0 && !error && errno != EINTR)
        error = errno;
    if (!error && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return failed(error);
    }
    // The rename itself on the disk.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

QByteArray libraryPath(const QString& path)
{
    return QFile::encodeName(path);
}

int detail::openNullDevice()
{
    return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
}

} // namespace fw::platform
