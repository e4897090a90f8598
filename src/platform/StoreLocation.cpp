#include "platform/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#if defined(Q_OS_WIN)
#include "platform/windows/AppDataLocation.h"
#endif

namespace platform {

std::optional<QString> linuxStoreDirectory(const QByteArray &xdgDataHome, const QByteArray &home,
                                           const QString &executablePath)
{
    QString base;
    // Only an absolute path counts: a relative one would move the notes with the current
    // directory, and the XDG rules call it invalid, to be ignored as if unset.
    if (xdgDataHome.startsWith('/'))
        base = QFile::decodeName(xdgDataHome);
    else if (!home.isEmpty())
        base = QFile::decodeName(home) + u"/.local/share";
    else
        return std::nullopt;

    // Only the last extension goes ("voq.bin" -> "voq", "voq.v2.bin" -> "voq.v2"); a name that
    // is nothing but an extension (".voq") is kept whole rather than becoming empty.
    const QFileInfo executable(executablePath);
    QString name = executable.completeBaseName();
    if (name.isEmpty())
        name = executable.fileName();
    if (name.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(base + u'/' + name);
}

StoreLocation storeLocation()
{
    StoreLocation location;
#if defined(Q_OS_WIN)
    const windows::AppDataDirectory found = windows::openAppDataDirectory();
    location.directory = QString::fromStdWString(found.directory);
    location.reason = QString::fromStdWString(found.reason);
    switch (found.status) {
    case windows::AppDataDirectory::Status::Ok:
        location.status = StoreLocation::Status::Ok;
        break;
    case windows::AppDataDirectory::Status::OpenFails:
        location.status = StoreLocation::Status::OpenFails;
        break;
    case windows::AppDataDirectory::Status::NoDirectory:
        location.status = StoreLocation::Status::NoDirectory;
        break;
    }
#elif defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    // applicationFilePath() already follows /proc/self/exe; canonicalising also resolves a
    // link the kernel did not (and is empty when the file has gone, hence the fallback).
    const QString launched = QCoreApplication::applicationFilePath();
    QString executable = QFileInfo(launched).canonicalFilePath();
    if (executable.isEmpty())
        executable = launched;
    const std::optional<QString> directory =
        linuxStoreDirectory(qgetenv("XDG_DATA_HOME"), qgetenv("HOME"), executable);
    if (directory) {
        location.status = StoreLocation::Status::Ok;
        location.directory = *directory;
    } else {
        location.status = StoreLocation::Status::OpenFails;
        location.reason = QStringLiteral("neither XDG_DATA_HOME nor HOME names a directory");
    }
#else
    // The entries live in the system's preference facility here; this is only where a file of
    // the program's own would go.
    location.directory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (location.directory.isEmpty())
        location.reason = QStringLiteral("the system names no application data directory");
    else
        location.status = StoreLocation::Status::Ok;
#endif
    return location;
}

} // namespace platform
