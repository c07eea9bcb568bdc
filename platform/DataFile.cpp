#include "platform/DataFile.h"
#include "platform/DataFileSystem.h"

#include <QHash>
#include <QRandomGenerator>
#include <chrono>
#include <thread>

namespace fw::platform {

using detail::LockResult;

namespace {
    QHash<QChar, QString> g_driveMappings;
} // namespace

std::optional<QString> detail::mappedFolder(QChar letter)
{
    const auto mapped = g_driveMappings.constFind(letter);
    if (mapped == g_driveMappings.constEnd())
        return std::nullopt;
    return *mapped;
}

QString detail::reasonText(Reason reason, long long code)
{
    QString text;
    switch (reason) {
    case Reason::DiskFull:
        text = QStringLiteral("Auf dem Laufwerk ist kein Platz mehr frei");
        break;
    case Reason::QuotaExceeded:
        text = QStringLiteral("Der Speicherplatz des Benutzerkontos ist erschöpft");
        break;
    case Reason::FileTooLarge:
        text = QStringLiteral("Die Datei ist zu groß");
        break;
    case Reason::DeviceError:
        text = QStringLiteral("Ein-/Ausgabefehler des Laufwerks");
        break;
    case Reason::AccessDenied:
        text = QStringLiteral("Der Zugriff wurde verweigert");
        break;
    case Reason::WriteProtected:
        text = QStringLiteral("Das Laufwerk ist schreibgeschützt");
        break;
    case Reason::ConnectionLost:
        text = QStringLiteral("Die Verbindung zum Netzlaufwerk ist unterbrochen");
        break;
    case Reason::NotOpen:
        text = QStringLiteral("Die Datei ist nicht zum Schreiben geöffnet");
        break;
    case Reason::NotFound:
        text = QStringLiteral("Die Datei oder der Ordner ist nicht vorhanden");
        break;
    case Reason::IsDirectory:
        text = QStringLiteral("Das ist ein Ordner, keine Datei");
        break;
    case Reason::NotADirectory:
        text = QStringLiteral("Ein Teil des Pfades ist eine Datei, kein Ordner");
        break;
    case Reason::Other:
        text = QStringLiteral("Systemfehler");
        break;
    }
    return text + QStringLiteral(" (Fehler %1)").arg(code);
}

QString detail::failedWriteMessage(
    const QString& drivePath, bool writeFailed, const QString& reason, Undo undo, const QString& undoReason)
{
    QString message = writeFailed
        ? QStringLiteral("Die Daten konnten nicht in die Datei %1 geschrieben werden: %2.").arg(drivePath, reason)
        : QStringLiteral("Die Daten konnten in der Datei %1 nicht sicher gespeichert werden: %2.")
              .arg(drivePath, reason);
    switch (undo) {
    case Undo::Unchanged:
        return message + QStringLiteral(" Die Datei ist unverändert.");
    case Undo::Failed:
        return message
            + QStringLiteral(" Die angefangene Zeile konnte nicht wieder entfernt werden: %1. Die Datei muss von "
                             "Hand berichtigt werden.")
                  .arg(undoReason);
    case Undo::PartWritten:
        break;
    }
    return message + QStringLiteral(" Ein Teil der Zeile ist schon geschrieben worden.");
}

QString detail::exchangeDriveMapping(QChar letter, const QString& folder)
{
    letter = letter.toUpper();
    QString previous = g_driveMappings.value(letter);
    if (folder.isEmpty())
        g_driveMappings.remove(letter);
    else
        g_driveMappings.insert(letter, folder);
    return previous;
}

DataFile::DataFile(const QString& drivePath)
    : m_drivePath(drivePath)
{
}

DataFile::~DataFile()
{
    close();
}

detail::LockResult detail::waitForTurn(const std::function<LockResult()>& attempt)
{
    // Another run holds the lock only for the moment its write takes, but a whole class may save at the
    // same time: the attempt waits for its turn, up to LockWait. The pauses are short and random, so that
    // runs that found the file locked together do not try again together.
    const auto deadline = std::chrono::steady_clock::now() + LockWait;
    for (;;) {
        const LockResult result = attempt();
        if (result != LockResult::HeldByAnother || std::chrono::steady_clock::now() >= deadline)
            return result;
        const auto pause = QRandomGenerator::global()->bounded(int(LockPollMin.count()), int(LockPollMax.count()) + 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
}

bool DataFile::openForAppend()
{
    close();
    const QString path = localPath(m_drivePath);
    if (path.isEmpty())
        return false;
    SystemHandle handle = NoHandle;
    bool canUndo = true;
    if (detail::waitForTurn([&] { return detail::lockExisting(path, handle, canUndo); }) != LockResult::Locked) {
        detail::closeHandle(handle);
        return false;
    }
    m_handle = handle;
    m_canUndo = canUndo;
    return true;
}

} // namespace fw::platform
