/*
 * Splits the wide command line by the system's rules into a QStringList, freeing the system's
 * array; a failed split gives an empty list.
 */
#include "platform/windows/WideCommandLine.h"

#include "platform/windows/Win32.h"

#include <shellapi.h>

namespace platform::windows {

QStringList wideCommandLine()
{
    QStringList list;
    int count = 0;
    if (LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            list.append(QString::fromWCharArray(wide[i]));
        LocalFree(wide);
    }
    return list;
}

} // namespace platform::windows
