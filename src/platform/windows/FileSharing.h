#pragma once

#include <QString>

namespace platform::windows {

// Whether another program's handle on the file refuses to share deletion, which a replacement of
// the file needs: false for a file nobody holds so, or one that is not there.
bool isHeldByAnotherProgram(const QString &path);

} // namespace platform::windows
