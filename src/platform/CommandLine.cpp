/*
 * Collects the arguments as text (argv decoded with the system's file-name encoding, or the wide
 * command line on Windows) and picks the project file from them.
 */
#include "platform/CommandLine.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#if defined(Q_OS_WIN)
#include "platform/windows/WideCommandLine.h"
#endif

namespace platform {

namespace {

QStringList arguments(int argc, const char *const *argv)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    return windows::wideCommandLine();
#else
    QStringList list;
    for (int i = 0; i < argc && argv[i]; ++i)
        list.append(QFile::decodeName(argv[i]));
    return list;
#endif
}

} // namespace

QString projectArgument(int argc, const char *const *argv)
{
    const QStringList list = arguments(argc, argv);
    // Index 0 is the program's name. An empty second argument gives no path rather than the
    // current folder.
    if (list.size() < 2 || list.at(1).isEmpty() || list.at(1).startsWith(u'-'))
        return {};
    return QFileInfo(list.at(1)).absoluteFilePath();
}

} // namespace platform
