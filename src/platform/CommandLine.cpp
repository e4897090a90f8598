#include "platform/CommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#if defined(Q_OS_WIN)
#include <windows.h>

#include <shellapi.h>
#endif

namespace platform {

namespace {

QStringList arguments(int argc, const char *const *argv)
{
    QStringList list;
#if defined(Q_OS_WIN)
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            list.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
    }
#else
    for (int i = 0; i < argc && argv[i]; ++i)
        list.append(QFile::decodeName(argv[i]));
#endif
    return list;
}

} // namespace

QString projectArgument(int argc, const char *const *argv)
{
    const QStringList list = arguments(argc, argv);
    if (list.size() < 2 || list.at(1).isEmpty() || list.at(1).startsWith(u'-'))
        return {};
    return QFileInfo(list.at(1)).absoluteFilePath();
}

} // namespace platform
