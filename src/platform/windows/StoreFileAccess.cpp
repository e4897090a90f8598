#include "platform/windows/StoreFileAccess.h"

#include <QDir>
#include <QScopeGuard>

#include "platform/windows/Win32.h"

namespace platform::windows {

namespace {

constexpr DWORD kReadChunk = 1 << 16;

StoreFileRead readFailure(const QString &reason)
{
    return StoreFileRead{StoreFileRead::Status::Failed, {}, reason, {}};
}

} // namespace

StoreFileRead readStoreFile(const QString &path, QByteArray buffer)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it fails as it should. A
    // reparse point at the name is opened itself, not followed, and then refused.
    const HANDLE handle = CreateFileW(
        native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return StoreFileRead{StoreFileRead::Status::Absent, {}, {}, {}};
        // A folder refuses the open as "access denied"; the user is told what it is instead.
        // The read fails either way: this only names it.
        if (const DWORD attributes = GetFileAttributesW(native.c_str());
            error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
            (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return readFailure((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
                                   ? linkRefusedReason()
                                   : folderRefusedReason());
        }
        return readFailure(qt_error_string(int(error)));
    }
    const auto closeHandle = qScopeGuard([handle] { CloseHandle(handle); });
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return readFailure(notAFileReason());
    // What was opened is judged, not what the name showed a moment before.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return readFailure(qt_error_string(int(GetLastError())));
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return readFailure(linkRefusedReason());
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return readFailure(folderRefusedReason());
    const qint64 size = (qint64(info.nFileSizeHigh) << 32) | qint64(info.nFileSizeLow);
    if (size > kLargestStoreFile)
        return readFailure(tooLargeReason(size));
    StoreFileRead read;
    read.identity =
        FileIdentity{quint64(info.dwVolumeSerialNumber),
                     (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
    read.bytes.reserve(qsizetype(size) + 1);
    read.bytes = std::move(buffer);
    read.bytes.resize(0);
    for (;;) {
        const qsizetype used = read.bytes.size();
        // A file that grows while it is read is held to the same limit.
        if (used > kLargestStoreFile)
            return readFailure(tooLargeReason(used));
        read.bytes.resize(used + qsizetype(kReadChunk));
        DWORD got = 0;
        if (!ReadFile(handle, read.bytes.data() + used, kReadChunk, &got, nullptr))
            return readFailure(qt_error_string(int(GetLastError())));
        read.bytes.resize(used + qsizetype(got));
        if (got == 0)
            break;
    }
    read.status = StoreFileRead::Status::Read;
    return read;
}

bool isReparsePoint(const QString &path)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(native.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

} // namespace platform::windows
