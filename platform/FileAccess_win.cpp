// Reading under a share mode that lets no one write, and exports written through a new file and
// MoveFileEx, on Windows.
#include "platform/DataFileSystem.h"
#include "platform/FileAccess.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace fw::platform {

using detail::LockResult;

namespace {
    std::wstring nativePath(const QString& path)
    {
        return QDir::toNativeSeparators(path).toStdWString();
    }

    // A DOS device name ("CON", "nul.txt", "COM1") stands for a device in every folder, and "\\.\" opens the
    // device namespace: neither is a file. A program without a console cannot even open "CON" (it fails with
    // "invalid handle"), so such a name is refused before it is opened, the same with and without a console.
    bool namesDevice(const QString& path)
    {
        if (QDir::toNativeSeparators(path).startsWith(QLatin1String("\\\\.\\")))
            return true;
        QString name = QFileInfo(path).fileName();
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot >= 0)
            name.truncate(dot);
        name = name.trimmed().toUpper();
        if (name.endsWith(QLatin1Char(':')))
            name.chop(1);
        static const QStringList fixedNames { QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
            QStringLiteral("NUL"), QStringLiteral("CONIN$"), QStringLiteral("CONOUT$") };
        if (fixedNames.contains(name))
            return true;
        return name.size() == 4 && (name.startsWith(QLatin1String("COM")) || name.startsWith(QLatin1String("LPT")))
            && name.at(3) >= QLatin1Char('1') && name.at(3) <= QLatin1Char('9');
    }

    // Windows says "path not found" also where a part of the path is a file; the reader is told which.
    QString openFailureReason(const QString& path, DWORD error)
    {
        if (error == ERROR_PATH_NOT_FOUND) {
            QFileInfo part(QFileInfo(path).absolutePath());
            for (int depth = 0; depth < 256 && !part.isRoot(); ++depth, part = QFileInfo(part.absolutePath())) {
                if (part.exists()) {
                    if (!part.isDir())
                        return detail::reasonText(detail::Reason::NotADirectory, error);
                    break;
                }
            }
        }
        return detail::systemReasonText(error);
    }

    std::optional<FileIdentity> identityOf(HANDLE handle)
    {
        BY_HANDLE_FILE_INFORMATION info {};
        if (!GetFileInformationByHandle(handle, &info))
            return std::nullopt;
        return FileIdentity { info.dwVolumeSerialNumber,
            (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow };
    }
} // namespace

std::optional<FileIdentity> fileIdentity(const QString& path)
{
    // No access asked for, so that a file that others hold open is still identified; a folder needs
    // backup semantics to be opened at all.
    HANDLE handle = CreateFileW(nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const std::optional<FileIdentity> identity = identityOf(handle);
    CloseHandle(handle);
    return identity;
}

QString LockedReader::open()
{
    close();
    m_read = 0;
    if (namesDevice(m_path))
        return m_error = detail::notRegularMessage(m_path);
    // FILE_SHARE_READ alone: while this handle is open no one may write, and an open that finds a writer
    // fails with a sharing violation, which is waited for as the writers wait for each other.
    DWORD error = ERROR_SUCCESS;
    HANDLE file = INVALID_HANDLE_VALUE;
    const LockResult result = detail::waitForTurn([&] {
        file = CreateFileW(nativePath(m_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            return LockResult::Locked;
        error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? LockResult::HeldByAnother
                                                                                 : LockResult::Failed;
    });
    if (result == LockResult::HeldByAnother)
        return m_error = detail::lockedMessage(m_path);
    if (result == LockResult::Failed) {
        if (error == ERROR_ACCESS_DENIED && QFileInfo(m_path).isDir())
            return m_error = detail::notRegularMessage(m_path);
        return m_error = detail::cannotReadMessage(m_path, openFailureReason(m_path, error));
    }
    m_handle = reinterpret_cast<SystemHandle>(file);
    // Only a file on a disk: a device or a pipe in its place is refused.
    BY_HANDLE_FILE_INFORMATION info {};
    LARGE_INTEGER size {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !GetFileSizeEx(file, &size)) {
        close();
        return m_error = detail::notRegularMessage(m_path);
    }
    m_identity = *identityOf(file);
    m_size = size.QuadPart;
    return {};
}

qint64 LockedReader::read(char* data, qint64 size)
{
    if (m_handle == NoHandle)
        return -1;
    size = std::min<qint64>({ size, m_size - m_read, 1 << 30 });
    if (size <= 0)
        return 0;
    DWORD n = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(m_handle), data, DWORD(size), &n, nullptr)) {
        m_error = detail::cannotReadMessage(m_path, detail::systemReasonText(GetLastError()));
        return -1;
    }
    m_read += n;
    return n;
}

QString writeWholeFile(const QString& path, const QByteArray& bytes)
{
    const QFileInfo target(path);
    const auto failed = [&](DWORD error) { return detail::cannotWriteMessage(path, detail::systemReasonText(error)); };
    // Windows refuses a rename onto a folder only as "access denied"; say what it is, and write nothing.
    if (const DWORD attributes = GetFileAttributesW(nativePath(path).c_str());
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failed(ERROR_DIRECTORY);
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; file == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        temporary = nativePath(target.absolutePath() + QStringLiteral("/~") + target.fileName() + QLatin1Char('.')
            + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            return failed(GetLastError());
    }
    if (file == INVALID_HANDLE_VALUE)
        return failed(ERROR_FILE_EXISTS);
    DWORD error = ERROR_SUCCESS;
    for (qsizetype written = 0; written < bytes.size() && !error;) {
        DWORD n = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(bytes.size() - written, 1 << 24));
        if (!WriteFile(file, bytes.constData() + written, chunk, &n, nullptr))
            error = GetLastError();
        else if (n == 0)
            error = ERROR_DISK_FULL;
        written += n;
    }
    if (!error && !FlushFileBuffers(file))
        error = GetLastError();
    CloseHandle(file);
    if (!error
        && !MoveFileExW(temporary.c_str(), nativePath(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        error = GetLastError();
    if (error) {
        DeleteFileW(temporary.c_str());
        return failed(error);
    }
    return {};
}

QByteArray libraryPath(const QString& path)
{
    return path.toUtf8();
}

int detail::openNullDevice()
{
    return ::_open("NUL", _O_WRONLY);
}

} // namespace fw::platform
