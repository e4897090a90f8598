#include "platform/windows/LocalPipe.h"

#include <QDeadlineTimer>

#include <memory>
#include <string>
#include <vector>

#include "platform/windows/Win32.h"

#include <sddl.h>

namespace platform::windows {

namespace {

// Between two looks at a pipe whose every instance is busy.
constexpr DWORD kBusyWaitMs = 50;

QString errorText(const char *step, DWORD error)
{
    return QString::fromLatin1(step) + u" failed with error " + QString::number(error);
}

QString userSidOf(HANDLE process, QString *reason)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        *reason = errorText("OpenProcessToken", GetLastError());
        return {};
    }
    const std::unique_ptr<void, decltype(&CloseHandle)> closeToken(token, &CloseHandle);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // TOKEN_USER holds pointers: a buffer of them keeps it aligned.
    std::vector<void *> buffer(size / sizeof(void *) + 1);
    if (!GetTokenInformation(token, TokenUser, buffer.data(), DWORD(buffer.size() * sizeof(void *)),
                             &size)) {
        *reason = errorText("GetTokenInformation", GetLastError());
        return {};
    }
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(
            static_cast<TOKEN_USER *>(static_cast<void *>(buffer.data()))->User.Sid, &text)) {
        *reason = errorText("ConvertSidToStringSidW", GetLastError());
        return {};
    }
    const QString sid = QString::fromWCharArray(text);
    LocalFree(text);
    return sid;
}

// Pipe names are one namespace for every user: the name holds the user's SID, but anyone could
// make a pipe of that name first. So the server at the other end must run as this user too.
bool servedByThisUser(HANDLE pipe)
{
    ULONG serverId = 0;
    if (!GetNamedPipeServerProcessId(pipe, &serverId))
        return false;
    const HANDLE server = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverId);
    if (!server)
        return false;
    QString ignored;
    const QString serverSid = userSidOf(server, &ignored);
    CloseHandle(server);
    return !serverSid.isEmpty() && serverSid == userSidOf(GetCurrentProcess(), &ignored);
}

} // namespace

QString currentUserSid(QString *reason)
{
    return userSidOf(GetCurrentProcess(), reason);
}

qintptr connectToPipe(const QString &name, const QDeadlineTimer &deadline)
{
    const std::wstring path = QString(u"\\\\.\\pipe\\" + name).toStdWString();
    for (;;) {
        // Identification only: a server in the pipe's place may learn who connects, never act
        // as this user. Overlapped, as QLocalSocket reads and writes.
        const HANDLE pipe = CreateFileW(
            path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
        if (pipe != INVALID_HANDLE_VALUE) {
            if (servedByThisUser(pipe))
                return reinterpret_cast<qintptr>(pipe);
            CloseHandle(pipe);
            return -1;
        }
        if (GetLastError() != ERROR_PIPE_BUSY || deadline.hasExpired())
            return -1;
        const qint64 left = deadline.remainingTime();
        WaitNamedPipeW(path.c_str(), DWORD(qBound<qint64>(1, left, kBusyWaitMs)));
    }
}

void closePipe(qintptr pipe)
{
    CloseHandle(reinterpret_cast<HANDLE>(pipe));
}

} // namespace platform::windows
