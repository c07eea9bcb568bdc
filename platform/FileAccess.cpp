#include "platform/FileAccess.h"

#include <QDir>

namespace fw::platform::detail {

QString notRegularMessage(const QString& path)
{
    return QStringLiteral("„%1“ ist keine gewöhnliche Datei (sondern ein Ordner, ein Gerät oder eine Pipe) und "
                          "wird nicht gelesen.")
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
    return QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2. Eine frühere Datei dieses Namens "
                          "ist unverändert.")
        .arg(QDir::toNativeSeparators(path), reason);
}

} // namespace fw::platform::detail
