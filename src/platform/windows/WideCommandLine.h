#pragma once

#include <QStringList>

namespace platform::windows {

// The process's own command line, split as the system splits it: from the wide text, so that
// any file name comes through, whatever the code page that main()'s arguments were made in.
QStringList wideCommandLine();

} // namespace platform::windows
