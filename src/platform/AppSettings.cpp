#include "platform/AppSettings.h"

#include <QStandardPaths>

namespace platform {

QString AppSettings::filePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/voq/settings.ini";
}

std::unique_ptr<QSettings> AppSettings::open()
{
    return std::make_unique<QSettings>(filePath(), QSettings::IniFormat);
}

} // namespace platform
