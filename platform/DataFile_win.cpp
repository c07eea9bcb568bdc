// The data file on Windows: the drive path as it stands, opened so that others may only read it.
//
// The share mode "others may only read" is the lock: while one run has the file open for appending, a
// second open for writing fails with a sharing violation, which is the Windows form of a lock held by
// another run, which the shared part waits for as it waits for a POSIX lock. Readers (the coordinator's
// program, an editor) can still read the file.
#include "platform/DataFile.h"
#include "platform/DataFileSystem.h"

#include <windows.h>

// Not in every SDK's headers.
#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L
#endif

namespace fw::platform {

namespace {
    // Why a call failed, for the messages that reach the pupil.
    QString reasonText(DWORD error)
    {
        using detail::Reason;
        Reason reason = Reason::Other;
        switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            reason = Reason::DiskFull;
            break;
        case ERROR_DISK_QUOTA_EXCEEDED:
            reason = Reason::QuotaExceeded;
            break;
        case ERROR_FILE_TOO_LARGE:
            reason = Reason::FileTooLarge;
            break;
        case ERROR_IO_DEVICE:
            reason = Reason::DeviceError;
            break;
        case ERROR_ACCESS_DENIED:
            reason = Reason::AccessDenied;
            break;
        case ERROR_WRITE_PROTECT:
            reason = Reason::WriteProtected;
            break;
        case ERROR_NETNAME_DELETED:
            reason = Reason::ConnectionLost;
            break;
        case ERROR_INVALID_HANDLE:
            reason = Reason::NotOpen;
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
            reason = Reason::NotFound;
            break;
        case ERROR_DIRECTORY:
            reason = Reason::IsDirectory;
            break;
        default:
            break;
        }
        return detail::reasonText(reason, error);
    }

    // Another run holds the file open for writing: the share modes refuse a second writer.
    bool heldByAnother(DWORD error)
    {
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }

    HANDLE openExisting(const std::wstring& path, DWORD access)
    {
        return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    }

    // Opens the file for appending. The right to write as well lets a failed write be undone; where the
    // school's share grants pupils "append data" alone, the append right is enough and is asked for alone.
    HANDLE openForAppending(const std::wstring& path, bool& canUndo, DWORD& error)
    {
        HANDLE handle = openExisting(path, FILE_APPEND_DATA | FILE_WRITE_DATA | SYNCHRONIZE);
        canUndo = handle != INVALID_HANDLE_VALUE;
        if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED)
            handle = openExisting(path, FILE_APPEND_DATA | SYNCHRONIZE);
        error = handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
        return handle;
    }
} // namespace

QString localPath(const QString& drivePath)
{
    // Drive letters are Windows' own; a letter mapped by a test or tool goes to its folder instead.
    QString path = drivePath;
    path.replace(u'/', u'\\');
    const bool hasDrive = path.size() >= 2 && path[1] == u':' && path[0].unicode() < 128 && path[0].isLetter();
    if (!hasDrive)
        return path;
    const std::optional<QString> mapped = detail::mappedFolder(path[0].toUpper());
    if (!mapped)
        return path;
    QString folder = *mapped;
    folder.replace(u'/', u'\\');
    QString rest = path.mid(2);
    while (rest.startsWith(u'\\'))
        rest.remove(0, 1);
    if (!folder.endsWith(u'\\'))
        folder += u'\\';
    return folder + rest;
}

QString detail::systemReasonText(long long code)
{
    return ::fw::platform::reasonText(DWORD(code));
}

detail::LockResult detail::lockExisting(const QString& path, SystemHandle& handle, bool& canUndo)
{
    // The share mode is the lock: an open that finds the file held by another run fails at once with a
    // sharing violation, and the handle is not kept.
    closeHandle(handle);
    DWORD error = ERROR_SUCCESS;
    HANDLE file = openForAppending(path.toStdWString(), canUndo, error);
    if (file == INVALID_HANDLE_VALUE)
        return heldByAnother(error) ? LockResult::HeldByAnother : LockResult::Failed;
    // Only a file on a disk is a collection file: a device or pipe in its place would swallow the line.
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        return LockResult::Failed;
    }
    handle = reinterpret_cast<SystemHandle>(file);
    return LockResult::Locked;
}

void detail::closeHandle(SystemHandle& handle)
{
    if (handle == NoHandle)
        return;
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = NoHandle;
}

void DataFile::appendLine(const QByteArray& line)
{
    if (m_handle == NoHandle)
        throw DataFileError(QStringLiteral("Die Datei %1 ist nicht zum Schreiben geöffnet.").arg(m_drivePath));
    HANDLE handle = reinterpret_cast<HANDLE>(m_handle);

    // The length before writing is what a failed write is undone to; without it nothing is written.
    LARGE_INTEGER before {};
    if (!GetFileSizeEx(handle, &before))
        throw DataFileError(QStringLiteral("Die Datei %1 kann nicht geprüft werden: %2. Die Datei ist unverändert.")
                                .arg(m_drivePath, reasonText(GetLastError())));

    const QByteArray data = line + QByteArrayLiteral("\r\n");
    DWORD written = 0;
    DWORD writeError = ERROR_SUCCESS;
    if (m_canUndo) {
        // With the right to write the position matters: the end, which no other writer can move while
        // this handle shares the file for reading only.
        LARGE_INTEGER zero {};
        if (!SetFilePointerEx(handle, zero, nullptr, FILE_END))
            writeError = GetLastError();
    }
    if (!writeError && !WriteFile(handle, data.constData(), DWORD(data.size()), &written, nullptr))
        writeError = GetLastError();
    else if (!writeError && written != DWORD(data.size()))
        writeError = ERROR_DISK_FULL;
    DWORD syncError = ERROR_SUCCESS;
    if (!writeError && !FlushFileBuffers(handle))
        syncError = GetLastError();
    if (!writeError && !syncError)
        return;

    // Undo before the handle is closed, so that no other run appends after a half line.
    LARGE_INTEGER now {};
    const bool grown = !GetFileSizeEx(handle, &now) || now.QuadPart != before.QuadPart;
    bool unchanged = !grown;
    DWORD undoError = ERROR_SUCCESS;
    if (grown) {
        if (!m_canUndo)
            undoError = ERROR_ACCESS_DENIED;
        else if (!SetFilePointerEx(handle, before, nullptr, FILE_BEGIN) || !SetEndOfFile(handle))
            undoError = GetLastError();
        else {
            FlushFileBuffers(handle);
            unchanged = true;
        }
    }
    throw DataFileError(detail::failedWriteMessage(m_drivePath, writeError != ERROR_SUCCESS,
        reasonText(writeError ? writeError : syncError), unchanged ? detail::Undo::Unchanged : detail::Undo::Failed,
        reasonText(undoError)));
}

bool DataFile::close()
{
    if (m_handle == NoHandle)
        return true;
    HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    m_handle = NoHandle;
    return CloseHandle(handle) != 0;
}

} // namespace fw::platform
