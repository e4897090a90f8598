#pragma once

#include "platform/StoreFileOperations.h"

#include <QString>

namespace platform::windows {

// The store's file access where Qt's own would lose the system's answer: on Windows only.

// Makes `path` and its parents; empty when they exist, else the path and the system's reason.
QString makeDirectories(const QString &path);

// The whole file. A missing file or folder is Absent; a directory, a pipe or a device in its
// place, or anything else out of reach, Failed with the system's reason. The bytes are read
// into `buffer`'s room.
StoreFileRead readStoreFile(const QString &path, QByteArray buffer);

} // namespace platform::windows
