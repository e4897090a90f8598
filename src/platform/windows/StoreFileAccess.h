#pragma once

#include "platform/StoreFileOperations.h"

#include <QString>

namespace platform::windows {

// The store's file access where Qt's own would lose the system's answer: on Windows only.

// The whole file. A missing file or folder is Absent; a reparse point (a link, a junction), a
// directory, a pipe or a device in its place, a file larger than kLargestStoreFile, or anything
// else out of reach, Failed with the reason, unread. The bytes are read into `buffer`'s room.
StoreFileRead readStoreFile(const QString &path, QByteArray buffer);

// Whether the name itself is a reparse point (a symbolic link, a junction, a mount point), which
// the store never follows; false when nothing is there.
bool isReparsePoint(const QString &path);

} // namespace platform::windows
