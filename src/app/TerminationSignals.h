#pragma once

class QObject;

namespace app {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C, a system shutting down) end
// the program as its own quit does: on the event loop, after the store has written a save whose
// rewrite is still queued. The handler itself only writes a byte to a pipe that the loop watches.
// Does nothing on systems without these signals. `owner` holds the watcher.
void quitOnTerminationSignals(QObject *owner);

} // namespace app
