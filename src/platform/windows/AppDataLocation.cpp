#include "platform/windows/AppDataLocation.h"

#include "platform/windows/VersionNameCleaning.h"

#include "platform/windows/Win32.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cwchar>
#include <optional>
#include <type_traits>
#include <vector>

namespace platform::windows {

static_assert(std::is_same_v<HRESULT, long>, "RoamingFolderLookup returns an HRESULT as long");

namespace {

// Longest path CreateDirectoryW takes without the \\?\ prefix (room is left for an 8.3 name).
constexpr std::size_t kMaxPlainDirectoryPath = MAX_PATH - 12;
// Longest path Windows has at all.
constexpr DWORD kMaxModulePath = 32768;

std::wstring hresultText(HRESULT hr)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}

std::wstring lastErrorText(DWORD error)
{
    return L"error " + std::to_wstring(error);
}

long lookUpRoamingFolder(std::wstring &folder)
{
    PWSTR path = nullptr;
    const HRESULT hr =
        SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path);
    if (SUCCEEDED(hr) && path)
        folder = path;
    // The shell allocates the answer even on some failures, and CoTaskMemFree takes null.
    CoTaskMemFree(path);
    return hr;
}

std::optional<std::wstring> runningExecutablePath()
{
    // MAX_PATH is only a first guess: a long-path-aware process can live deeper.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return std::nullopt;
        if (length < size)
            return std::wstring(buffer.data(), length);
        if (size >= kMaxModulePath)
            return std::nullopt;
        buffer.resize(static_cast<std::size_t>(size) * 2);
    }
}

// The executable's file name without its extension, the product level's fallback.
std::wstring fileStem(const std::wstring &path)
{
    const std::size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0)
        name.resize(dot);
    return name;
}

struct VersionNames {
    std::optional<std::wstring> company;
    std::optional<std::wstring> product;
};

std::optional<std::wstring> versionString(const std::vector<unsigned char> &info,
                                          const wchar_t *key)
{
    // Only the US English, code page 1252 table counts; other tables are ignored on purpose.
    const std::wstring subBlock = std::wstring(L"\\StringFileInfo\\040904e4\\") + key;
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), subBlock.c_str(), &value, &length) || !value || length == 0)
        return std::nullopt;
    // length counts characters and usually includes the terminator; trust neither alone.
    const auto *text = static_cast<const wchar_t *>(value);
    return std::wstring(text, wcsnlen(text, length));
}

VersionNames versionNames(const std::wstring &executable)
{
    VersionNames names;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(executable.c_str(), &ignored);
    if (size == 0)
        return names; // no version resource at all
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoW(executable.c_str(), 0, size, info.data()))
        return names;
    if (const auto company = versionString(info, L"CompanyName"))
        names.company = cleanVersionName(*company);
    if (const auto product = versionString(info, L"ProductName"))
        names.product = cleanVersionName(*product);
    return names;
}

// Long directories need the \\?\ form, in which Windows takes the path literally. The cleaned
// names hold no '/', '.' or '..' components, so the literal path is the same path.
std::wstring extendedPath(const std::wstring &path)
{
    if (path.size() < kMaxPlainDirectoryPath || path.starts_with(L"\\\\?\\"))
        return path;
    if (path.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + path.substr(2); // a redirected roaming folder on a share
    return L"\\\\?\\" + path;
}

bool isDirectory(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(extendedPath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Creates path and any missing parents; on failure returns why.
std::optional<std::wstring> createDirectories(const std::wstring &path)
{
    if (CreateDirectoryW(extendedPath(path).c_str(), nullptr))
        return std::nullopt;
    DWORD error = GetLastError();
    if (error == ERROR_PATH_NOT_FOUND) {
        const std::size_t slash = path.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash == 0)
            return L"cannot create " + path + L": " + lastErrorText(error);
        if (auto parentFailure = createDirectories(path.substr(0, slash)))
            return parentFailure;
        if (CreateDirectoryW(extendedPath(path).c_str(), nullptr))
            return std::nullopt;
        error = GetLastError();
    }
    // ALREADY_EXISTS also answers for a file of that name, and a drive root may answer
    // ACCESS_DENIED, so what is there decides.
    if (isDirectory(path))
        return std::nullopt;
    return L"cannot create " + path + L": " + lastErrorText(error);
}

} // namespace

AppDataDirectory openAppDataDirectory()
{
    return openAppDataDirectory(&lookUpRoamingFolder);
}

AppDataDirectory openAppDataDirectory(RoamingFolderLookup lookup)
{
    AppDataDirectory result;
    std::wstring roaming;
    const HRESULT hr = lookup(roaming);
    if (FAILED(hr)) {
        // Invalid argument and general failure fail the opening itself; anything else (access
        // denied, a folder that is not there) leaves a store that opens empty and cannot write.
        result.status = (hr == E_INVALIDARG || hr == E_FAIL)
                            ? AppDataDirectory::Status::OpenFails
                            : AppDataDirectory::Status::NoDirectory;
        result.reason =
            L"look-up of the roaming application-data folder failed: " + hresultText(hr);
        return result;
    }
    if (roaming.empty()) {
        result.status = AppDataDirectory::Status::NoDirectory;
        result.reason = L"roaming application-data folder look-up gave an empty path";
        return result;
    }

    const std::optional<std::wstring> executable = runningExecutablePath();
    if (!executable) {
        // Without the product level the store would share a folder with other programs.
        result.status = AppDataDirectory::Status::NoDirectory;
        result.reason = L"path of the running executable unknown";
        return result;
    }
    VersionNames names = versionNames(*executable);
    if (!names.product)
        names.product = fileStem(*executable);

    std::wstring directory = roaming;
    while (directory.size() > 3 && directory.back() == L'\\')
        directory.pop_back();
    if (names.company)
        directory += L'\\' + *names.company;
    directory += L'\\' + *names.product;
    result.directory = directory;

    if (auto failure = createDirectories(directory)) {
        result.status = AppDataDirectory::Status::NoDirectory;
        result.reason = *failure;
        return result;
    }
    result.status = AppDataDirectory::Status::Ok;
    return result;
}

} // namespace platform::windows
