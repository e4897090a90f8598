#pragma once

class QObject;

namespace app {

// SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C, a system shutting down) end
// the program's event loop as a quit does, so the saves still on their way are written by the
// window's end of the program (MyApp::saveBeforeExit); the notes dialog's unsaved edits are not
// asked about (no one is there to answer) and stay unsaved. The handler itself only writes a
// byte to a pipe that the loop watches.
// Does nothing on systems without these signals. `owner` holds the watcher.
void quitOnTerminationSignals(QObject *owner);

} // namespace app
