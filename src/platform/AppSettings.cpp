#include "platform/AppSettings.h"

#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

#include <cstdio>

namespace platform {

namespace {
QString &pathForTesting()
{
    static QString path;
    return path;
}

// Once for each file: the settings are opened afresh for every look at them.
void warnOnce(const QString &path)
{
    static QSet<QString> warned;
    if (warned.contains(path))
        return;
    warned.insert(path);
    const QString line =
        u"voq: " + path + u" is not a regular file: ignored, the settings are the defaults\n";
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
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
    const QString path = filePath();
    // QSettings reads whatever the name leads to, a link's target included: a FIFO would hold
    // the start for good, a device would be read without end, and its save would put a file of
    // its own where they were. An object on no file reads the defaults and writes nothing.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        warnOnce(path);
        return std::make_unique<QSettings>(QString(), QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

void AppSettings::setFilePathForTesting(const QString &path)
{
    pathForTesting() = path;
}

} // namespace platform
