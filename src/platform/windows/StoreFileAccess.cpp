#include "platform/windows/StoreFileAccess.h"

#include <QDir>
#include <QScopeGuard>

#include <windows.h>

namespace platform::windows {

namespace {

constexpr DWORD kReadChunk = 1 << 16;

StoreFileRead readFailure(const QString &reason)
{
    return StoreFileRead{StoreFileRead::Status::Failed, {}, reason};
}

} // namespace

QString makeDirectories(const QString &path)
{
    if (QDir().mkpath(path))
        return {};
    return path + u": " + qt_error_string(int(GetLastError()));
}

StoreFileRead readStoreFile(const QString &path, QByteArray buffer)
{
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS: it fails as it should.
    const HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return StoreFileRead{StoreFileRead::Status::Absent, {}, {}};
        return readFailure(qt_error_string(int(error)));
    }
    const auto closeHandle = qScopeGuard([handle] { CloseHandle(handle); });
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return readFailure(QStringLiteral("not a regular file"));
    StoreFileRead read;
    read.bytes = std::move(buffer);
    read.bytes.resize(0);
    for (;;) {
        const qsizetype used = read.bytes.size();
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

} // namespace platform::windows
