#include "platform/AppSettings.h"

#include <QStandardPaths>

namespace platform {

namespace {
QString &pathForTesting()
{
    static QString path;
    return path;
}
} // namespace

QString AppSettings::filePath()
{
    if (!pathForTesting().isEmpty())
        return pathForTesting();
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/voq/settings.ini";
}

std::unique_ptr<QSettings> AppSettings::open()
{
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

void AppSettings::setFilePathForTesting(const QString &path)
{
    pathForTesting() = path;
}

} // namespace platform
