#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

// Where the preference file lives, or why there is no such place.
struct StoreLocation {
    enum class Status {
        Ok,          // directory holds the per-user directory
        OpenFails,   // the store cannot be opened at all
        NoDirectory, // the store opens with no entries, and every rewrite fails
    };
    Status status = Status::OpenFails;
    QString directory;
    QString reason; // for the developer: why it is not Ok
};

// The per-user application-support directory of the running program on this system.
StoreLocation storeLocation();

// The Linux rule, as a pure function so that it can be tested: XDG_DATA_HOME when it is an
// absolute path, otherwise .local/share inside HOME, then the executable's name without its
// extension.
std::optional<QString> linuxStoreDirectory(const QByteArray &xdgDataHome, const QByteArray &home,
                                           const QString &executablePath);

} // namespace platform
