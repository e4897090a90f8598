#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace platform {

// The app's own state between runs that is not notes: the window's size and place, the open and
// the recent projects. An INI file in the user's configuration folder, apart from the notes, so
// a damaged or unwritable settings file only ever costs that state and never stops the app.
class AppSettings {
public:
    AppSettings() = delete;

    // `voq/settings.ini` in the system's configuration folder (~/.config on Linux, the local
    // application data folder on Windows; the test folder under QStandardPaths' test mode).
    static QString filePath();
    // A settings object on that file; QSettings reports failures through status() only. Where
    // the name holds anything but a regular file, or a link to one (a FIFO, a device, a folder),
    // it is left alone, with a line on standard error: the object reads the defaults and saves
    // nothing.
    static std::unique_ptr<QSettings> open();

    // Every later open() uses `path` instead; the empty text restores the system's. Tests only.
    static void setFilePathForTesting(const QString &path);
};

} // namespace platform
