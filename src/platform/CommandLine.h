#pragma once

#include <QString>

namespace platform {

// The one argument the program reads: a project file, the first argument after the program's
// name, unless it starts with '-' (Qt's own options, and any other option, have no effect).
// Made absolute against the current folder, so that a running copy elsewhere finds the same
// file. The empty text when there is none. `argc` and `argv` as main() got them; on Windows the
// process's own wide command line is read instead, so that any file name comes through.
QString projectArgument(int argc, const char *const *argv);

} // namespace platform
