#include "platform/InstanceLock.h"

#include <QByteArray>
#include <QDir>

#include <string>

#include <windows.h>

namespace platform {

namespace {

std::wstring nativeName(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName).toStdWString();
}

HANDLE toHandle(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

void writeOwner(HANDLE file)
{
    const QByteArray line = QByteArray::number(static_cast<quint64>(GetCurrentProcessId())) + '\n';
    DWORD written = 0;
    // Only for whoever looks: a file that keeps older bytes, or none, locks just as well.
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == 0 && SetEndOfFile(file))
        static_cast<void>(
            WriteFile(file, line.constData(), static_cast<DWORD>(line.size()), &written, nullptr));
}

} // namespace

InstanceLock::InstanceLock(QString fileName)
    : m_fileName(std::move(fileName))
{}

InstanceLock::~InstanceLock()
{
    if (m_handle == -1)
        return;
    CloseHandle(toHandle(m_handle));
    // A copy that has opened the file since holds it without sharing its deletion, so this fails
    // then and removes nothing of its.
    DeleteFileW(nativeName(m_fileName).c_str());
}

InstanceLock::Result InstanceLock::tryLock()
{
    if (m_handle != -1)
        return Result::Taken;
    // The lock is the open file itself: shared for reading only, so no other copy can open it to
    // write until this process closes it, or ends. A link put in its place is opened as itself,
    // not followed, and refused: the lock writes its line into the file it opens.
    const HANDLE file = CreateFileW(nativeName(m_fileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? Result::Held
                                                                                 : Result::Failed;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
        CloseHandle(file);
        return Result::Failed;
    }
    m_handle = reinterpret_cast<qintptr>(file);
    writeOwner(file);
    return Result::Taken;
}

} // namespace platform
