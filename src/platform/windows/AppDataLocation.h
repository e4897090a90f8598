#pragma once

#include <string>

namespace platform::windows {

// The per-user directory of the running executable on Windows: the roaming application-data
// folder, then the company and the product from the executable's own version information.
struct AppDataDirectory {
    enum class Status {
        Ok,          // directory exists and holds the per-user directory
        OpenFails,   // the folder look-up reported an invalid argument or a general failure
        NoDirectory, // any other look-up failure, or the directory could not be created
    };
    Status status = Status::OpenFails;
    std::wstring directory; // without a \\?\ prefix, even when it is longer than MAX_PATH
    std::wstring reason;    // for the developer: why the status is not Ok
};

// Looks the roaming folder up and creates the directory below it, with any missing parents.
// A directory that cannot be created gives NoDirectory, with directory naming the path that was
// tried: the store then still opens with no entries, and every rewrite of its file fails.
AppDataDirectory openAppDataDirectory();

// The seam of the folder look-up, so that tests can feed it any answer. It returns an HRESULT
// (a long, kept out of this header so that callers need no <windows.h>) and on success sets
// folder to the roaming application-data folder.
using RoamingFolderLookup = long (*)(std::wstring &folder);
AppDataDirectory openAppDataDirectory(RoamingFolderLookup lookup);

} // namespace platform::windows
