// Runs the Win32 per-user directory code for real: cross-compiled with mingw-w64 and run under
// wine, once per version resource linked into the executable. argv[1] names the resource this
// executable was linked with (or "lookup" for the folder look-up failures, or "cleaning" for the
// name table with a 16-bit wchar_t), so that the expected directory is stated here, not derived.

#include "VersionNameCleaningCases.h"
#include "platform/windows/AppDataLocation.h"
#include "platform/windows/VersionNameCleaning.h"

#include "platform/windows/Win32.h"

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

using platform::windows::AppDataDirectory;
using Status = AppDataDirectory::Status;

namespace {

int g_passed = 0;
int g_failed = 0;

void check(bool ok, const char *what, const std::wstring &detail = {})
{
    if (ok) {
        ++g_passed;
        return;
    }
    ++g_failed;
    std::printf("FAIL: %s\n", what);
    if (!detail.empty())
        std::printf("      %ls\n", detail.c_str());
}

const char *statusName(Status status)
{
    switch (status) {
    case Status::Ok:
        return "Ok";
    case Status::OpenFails:
        return "OpenFails";
    case Status::NoDirectory:
        return "NoDirectory";
    }
    return "?";
}

void checkStatus(const AppDataDirectory &result, Status expected, const char *what)
{
    const bool ok = result.status == expected;
    if (!ok)
        std::printf("      status %s, expected %s\n", statusName(result.status),
                    statusName(expected));
    check(ok, what, ok ? std::wstring() : result.reason);
}

// The folder as the shell itself reports it, to compare with.
std::wstring shellRoamingFolder()
{
    PWSTR path = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &path)))
        folder = path;
    CoTaskMemFree(path);
    return folder;
}

bool isDirectory(const std::wstring &path)
{
    // The long form, since a 255-character product name takes the path past MAX_PATH.
    const DWORD attributes = GetFileAttributesW((L"\\\\?\\" + path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Each variant's directory, below the roaming folder.
struct Variant {
    const char *name;
    std::wstring suffix;
};

std::wstring longProduct()
{
    std::wstring product;
    for (int i = 0; i < 30; ++i)
        product += L"0123456789";
    return product.substr(0, 255);
}

const Variant kVariants[] = {
    // CompanyName "VOQ <Guide>: \"Team\" a/b\\c|d?e*f...   ", ProductName 300 digits.
    {"cleaned", L"\\VOQ _Guide__ _Team_ a_b_c_d_e_f\\" + longProduct()},
    {"nocompany", L"\\VOQ Guide"},
    // The executable is tst.win.noproduct.exe: only the last extension goes.
    {"noproduct", L"\\VOQ\\tst.win.noproduct"},
    // Names that clean to nothing count as absent.
    {"blank", L"\\tst_win_blank"},
    // The names sit in another string table, which does not count.
    {"foreigntable", L"\\tst_win_foreigntable"},
    {"noresource", L"\\tst_win_noresource"},
    // The resource voq.exe ships with.
    {"app", L"\\VOQ\\VOQ Guide"},
};

void testVariant(const Variant &variant)
{
    const std::wstring expected = shellRoamingFolder() + variant.suffix;
    check(!expected.empty() && expected.front() != L'\\', "the shell knows the roaming folder");

    const AppDataDirectory first = platform::windows::openAppDataDirectory();
    checkStatus(first, Status::Ok, "first opening is Ok");
    check(first.directory == expected, "directory is roaming folder + expected suffix",
          L"got      " + first.directory + L"\n      expected " + expected);
    check(isDirectory(expected), "directory exists afterwards", expected);

    // The directory is there from the first opening on; that is no failure.
    const AppDataDirectory again = platform::windows::openAppDataDirectory();
    checkStatus(again, Status::Ok, "second opening is Ok");
    check(again.directory == first.directory, "second opening gives the same directory");
}

HRESULT g_lookupAnswer = S_OK;
std::wstring g_lookupFolder;

long fakeLookup(std::wstring &folder)
{
    if (SUCCEEDED(g_lookupAnswer))
        folder = g_lookupFolder;
    return g_lookupAnswer;
}

AppDataDirectory openWithLookup(HRESULT answer, const std::wstring &folder = {})
{
    g_lookupAnswer = answer;
    g_lookupFolder = folder;
    return platform::windows::openAppDataDirectory(&fakeLookup);
}

// Run from the executable linked with the "nocompany" resource, whose suffix is \VOQ Guide.
void testLookup()
{
    const struct {
        const char *name;
        HRESULT answer;
        Status expected;
    } failures[] = {
        {"E_INVALIDARG fails the opening", E_INVALIDARG, Status::OpenFails},
        {"E_FAIL fails the opening", E_FAIL, Status::OpenFails},
        {"E_ACCESSDENIED gives no directory", E_ACCESSDENIED, Status::NoDirectory},
        {"file not found gives no directory", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
         Status::NoDirectory},
        {"E_OUTOFMEMORY gives no directory", E_OUTOFMEMORY, Status::NoDirectory},
    };
    for (const auto &f : failures) {
        const AppDataDirectory result = openWithLookup(f.answer, L"C:\\must-not-be-used");
        checkStatus(result, f.expected, f.name);
        check(result.directory.empty(), "a failed look-up gives no directory", result.directory);
        check(!result.reason.empty(), "a failed look-up says why");
    }

    const std::wstring roaming = shellRoamingFolder();

    // The folder the look-up names is taken as it is, and missing parents are made.
    const std::wstring deep = roaming + L"\\voq-seam\\missing\\parents";
    const AppDataDirectory made = openWithLookup(S_OK, deep);
    checkStatus(made, Status::Ok, "missing parents are created");
    check(made.directory == deep + L"\\VOQ Guide", "directory is below the looked-up folder",
          made.directory);
    check(isDirectory(deep + L"\\VOQ Guide"), "directory with its parents exists");

    // A file where the directory should be: CreateDirectoryW answers "already exists" for it
    // too, yet there is no directory to keep the store in, and that is reported.
    const std::wstring blockedFolder = roaming + L"\\voq-seam-blocked";
    const std::wstring file = blockedFolder + L"\\VOQ Guide";
    CreateDirectoryW(blockedFolder.c_str(), nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    check(handle != INVALID_HANDLE_VALUE, "test file created", file);
    CloseHandle(handle);
    const AppDataDirectory blocked = openWithLookup(S_OK, blockedFolder);
    checkStatus(blocked, Status::NoDirectory, "a file in the way gives no directory");
    check(blocked.directory == file, "the directory tried is named", blocked.directory);
    check(!blocked.reason.empty(), "a creation failure says why");
    const DWORD attributes = GetFileAttributesW(file.c_str());
    check(attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY),
          "the file in the way is left alone");
}

void testCleaning()
{
    for (const auto &c : versionnamecleaning::cases()) {
        const auto cleaned = platform::windows::cleanVersionName(c.input);
        check(cleaned == c.expected, c.name, cleaned.value_or(L"(absent)"));
    }
}

} // namespace

int main(int argc, char **argv)
{
    const char *variant = argc > 1 ? argv[1] : "";
    bool known = false;
    if (std::strcmp(variant, "lookup") == 0) {
        testLookup();
        known = true;
    } else if (std::strcmp(variant, "cleaning") == 0) {
        testCleaning();
        known = true;
    }
    for (const Variant &v : kVariants) {
        if (std::strcmp(variant, v.name) == 0) {
            testVariant(v);
            known = true;
        }
    }
    if (!known) {
        std::printf("unknown variant \"%s\"\n", variant);
        return 2;
    }
    std::printf("%s: %d passed, %d failed\n", variant, g_passed, g_failed);
    return g_failed == 0 ? 0 : 1;
}
