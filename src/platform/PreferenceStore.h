#pragma once

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace platform {

// The store could not be opened: unreadable file, not UTF-8, not a JSON object, no directory.
class StoreOpenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An entry holds a value that is not a text.
class StoreTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one key-value preference store of the process. Entries are read from an in-memory copy;
// a write updates the copy at once and rewrites the whole file on a later turn of the event
// loop. On Windows and Linux the file is `preferences.json`, a compact UTF-8 JSON object whose
// member names are `voq.` + key; elsewhere the system's own preference facility holds them.
class PreferenceStore : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView kPrefix = u"voq.";
    static constexpr QStringView kFileName = u"preferences.json";

    // Completes on a later turn with the open store, or fails with StoreOpenError. A failed
    // opening is not remembered: the next call tries again and reads the file afresh.
    static QFuture<PreferenceStore *> open();

    // No value for an absent key; throws StoreTypeError when the entry is not a text.
    std::optional<QString> readText(const QString &key) const;

    // The copy holds the text from now on; the future says whether the file took it.
    QFuture<bool> writeText(const QString &key, const QString &value);

    // Forgets the open store as a restart of the program would. Tests only.
    static void resetForTesting();

private:
    // (implementation detail)
};

} // namespace platform
