#pragma once

#include <QString>

namespace screens {

// The system's file manager opens `folder`, as "Show in folder" promises. It goes through the
// desktop's handler of file addresses, which a test can put its own in place of.
void showInFolder(const QString &folder);

} // namespace screens
