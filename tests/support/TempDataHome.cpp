/*
 * Gives a test its own data home: the constructor saves XDG_DATA_HOME and HOME, points
 * XDG_DATA_HOME at a temporary root, and resets the preference store and app settings. The
 * destructor undoes those resets and puts both variables back. The store's file lies at
 * root/<executable base name>/<kFileName>, which the read and write helpers use.
 */
#include "TempDataHome.h"

#include "notes/PreferenceStore.h"
#include "platform/AppSettings.h"
#include "platform/StoreFileOperations.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Unset gives nullopt rather than an empty value, so restoreEnvironment unsets the variable again
// instead of leaving it set to empty.
std::optional<QByteArray> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qgetenv(name);
}

void restoreEnvironment(const char *name, const std::optional<QByteArray> &value)
{
    if (value)
        qputenv(name, *value);
    else
        qunsetenv(name);
}

QString executableName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace

TempDataHome::TempDataHome()
    : m_savedXdgDataHome(environmentValue("XDG_DATA_HOME"))
    , m_savedHome(environmentValue("HOME"))
{
    notes::PreferenceStore::resetForTesting();
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root.path()));
    // The app's own settings start afresh too, beside the notes.
    platform::AppSettings::setFilePathForTesting(m_root.filePath(QStringLiteral("settings.ini")));
#if !defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    // Elsewhere the environment does not place the store: put the same file in the same place.
    const QString directory = storeDirectory();
    // The lambda captures the directory by value and gives the store a JSON file backend in the
    // folder the Linux build derives from XDG_DATA_HOME.
    notes::PreferenceStore::setBackendFactoryForTesting([directory] {
        return notes::makeJsonFileBackend(
            platform::StoreLocation{platform::StoreLocation::Status::Ok, directory, {}});
    });
#endif
}

TempDataHome::~TempDataHome()
{
    notes::PreferenceStore::resetForTesting();
    // Clears the factory set above on other platforms; on Linux none was set.
    notes::PreferenceStore::setBackendFactoryForTesting({});
    platform::AppSettings::setFilePathForTesting({});
    restoreEnvironment("XDG_DATA_HOME", m_savedXdgDataHome);
    restoreEnvironment("HOME", m_savedHome);
}

QString TempDataHome::storeDirectory() const
{
    return m_root.filePath(executableName());
}

QString TempDataHome::storeFile() const
{
    return QDir(storeDirectory()).filePath(notes::PreferenceStore::kFileName.toString());
}

std::optional<QByteArray> TempDataHome::storeFileBytes() const
{
    QFile file(storeFile());
    // A missing file, or a directory in its place, gives nullopt, while an empty file gives empty
    // bytes.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool TempDataHome::writeStoreFile(const QByteArray &bytes) const
{
    // The store's folder may not exist yet when a test writes before the app has saved anything.
    if (!QDir().mkpath(storeDirectory()))
        return false;
    QFile file(storeFile());
    // True only when every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}
