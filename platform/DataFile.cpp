#include "platform/DataFile.h"

#include <QFile>
#include <QHash>
#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fw::platform {

namespace {
    QHash<QChar, QString> g_driveMappings;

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
        const auto mapped = g_driveMappings.constFind(letter);
        if (mapped != g_driveMappings.constEnd())
            return *mapped;
        if (letter == u'H')
            return homeDirectory();
        if (letter == u'C')
            return QStringLiteral("/");
        return {};
    }

    // Why a call failed, in German, for the messages that reach the pupil.
    QString reasonText(int error)
    {
        struct Reason {
            int error;
            const char* text;
        };
        static constexpr Reason Reasons[] = {
            { ENOSPC, "Auf dem Laufwerk ist kein Platz mehr frei" },
            { EDQUOT, "Der Speicherplatz des Benutzerkontos ist erschöpft" },
            { EFBIG, "Die Datei ist zu groß" },
            { EIO, "Ein-/Ausgabefehler des Laufwerks" },
            { EACCES, "Der Zugriff wurde verweigert" },
            { EPERM, "Der Zugriff wurde verweigert" },
            { EROFS, "Das Laufwerk ist schreibgeschützt" },
            { EBADF, "Die Datei ist nicht zum Schreiben geöffnet" },
        };
        QString text = QStringLiteral("Systemfehler");
        for (const Reason& reason : Reasons) {
            if (reason.error == error)
                text = QString::fromUtf8(reason.text);
        }
        return text + QStringLiteral(" (Fehler %1)").arg(error);
    }
} // namespace

void setDriveMapping(QChar letter, const QString& folder)
{
    letter = letter.toUpper();
    if (folder.isEmpty())
        g_driveMappings.remove(letter);
    else
        g_driveMappings.insert(letter, folder);
}

void clearDriveMappings()
{
    g_driveMappings.clear();
}

QString localPath(const QString& drivePath)
{
#ifdef _WIN32
    return drivePath;
#else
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
#endif
}

DataFile::DataFile(const QString& drivePath)
    : m_drivePath(drivePath)
{
}

DataFile::~DataFile()
{
    close();
}

bool DataFile::openForAppend()
{
    close();
    const QString path = localPath(m_drivePath);
    if (path.isEmpty())
        return false;
    // No O_CREAT: a missing file is a failed attempt, never a new file. O_NONBLOCK only for the open
    // itself, so that a FIFO in the file's place cannot hang the program; it is cleared right after.
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // Without waiting: a lock held by another run is one failed attempt, to be tried again later.
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (fcntl(fd, F_SETLK, &lock) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void DataFile::appendLine(const QByteArray& line)
{
    if (m_fd < 0)
        throw DataFileError(QStringLiteral("Die Datei %1 ist nicht zum Schreiben geöffnet.").arg(m_drivePath));

    // The length before writing is what a failed write is undone to; without it nothing is written.
    struct stat before { };
    if (fstat(m_fd, &before) != 0)
        throw DataFileError(QStringLiteral("Die Datei %1 kann nicht geprüft werden: %2. Die Datei ist unverändert.")
                                .arg(m_drivePath, reasonText(errno)));
    const bool regular = S_ISREG(before.st_mode);

    const QByteArray data = line + QByteArrayLiteral("\r\n");
    qsizetype written = 0;
    int writeError = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(m_fd, data.constData() + written, std::size_t(data.size() - written));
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
        while (fsync(m_fd) != 0) {
            if (errno == EINTR)
                continue;
            // A device or pipe in the file's place cannot be synced; what was written stands.
            if (errno != EINVAL && errno != EROFS)
                syncError = errno;
            break;
        }
    }
    if (!writeError && !syncError)
        return;

    QString message = writeError
        ? QStringLiteral("Die Daten konnten nicht in die Datei %1 geschrieben werden: %2.")
              .arg(m_drivePath, reasonText(writeError))
        : QStringLiteral("Die Daten konnten in der Datei %1 nicht sicher gespeichert werden: %2.")
              .arg(m_drivePath, reasonText(syncError));

    // Undo while the lock is still held, so that no other run appends after a half line.
    int undoError = 0;
    bool unchanged = written == 0;
    if (regular) {
        struct stat now { };
        const bool grown = fstat(m_fd, &now) != 0 || now.st_size != before.st_size;
        unchanged = !grown;
        if (grown) {
            while (ftruncate(m_fd, before.st_size) != 0) {
                if (errno == EINTR)
                    continue;
                undoError = errno;
                break;
            }
            if (!undoError) {
                fsync(m_fd);
                unchanged = true;
            }
        }
    }
    if (unchanged)
        message += QStringLiteral(" Die Datei ist unverändert.");
    else if (undoError)
        message += QStringLiteral(" Die angefangene Zeile konnte nicht wieder entfernt werden: %1. Die Datei muss von "
                                  "Hand berichtigt werden.")
                       .arg(reasonText(undoError));
    else
        message += QStringLiteral(" Ein Teil der Zeile ist schon geschrieben worden.");
    throw DataFileError(message);
}

bool DataFile::close()
{
    if (m_fd < 0)
        return true;
    const int fd = m_fd;
    m_fd = -1;
    // On Linux the descriptor is gone even when close reports EINTR; retrying could close another file.
    return ::close(fd) == 0 || errno == EINTR;
}

} // namespace fw::platform
