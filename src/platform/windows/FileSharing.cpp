#include "platform/windows/FileSharing.h"

#include <QDir>

#include <string>

#include "platform/windows/Win32.h"

namespace platform::windows {

bool isHeldByAnotherProgram(const QString &path)
{
    // Replacing a file needs DELETE access to it; asking for it with every share mode of our
    // own fails only when someone else's handle does not share deletion.
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE handle =
        CreateFileW(native.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    CloseHandle(handle);
    return false;
}

} // namespace platform::windows
