#pragma once

#include <QCoreApplication>
#include <QFuture>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Points the preference store at a fresh, empty per-user directory (and the app's own settings at
// a fresh file beside it) and forgets any open store, so each test starts as a first run; undone
// (store forgotten, environment restored) when it goes, with XDG_DATA_HOME and HOME as they were.
// The store's file is then <path()>/<test executable's name>/preferences.json.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    Q_DISABLE_COPY_MOVE(TempDataHome)

    bool isValid() const { return m_root.isValid(); }
    QString path() const { return m_root.path(); }
    QString storeDirectory() const;
    QString storeFile() const;

    // The file's bytes, or nothing when there is no such file.
    std::optional<QByteArray> storeFileBytes() const;
    bool writeStoreFile(const QByteArray &bytes) const;

private:
    QTemporaryDir m_root;
    std::optional<QByteArray> m_savedXdgDataHome;
    std::optional<QByteArray> m_savedHome;
};

// Runs the event loop until the future is finished; false if it is not within the time.
template<typename T>
[[nodiscard]] bool finishes(const QFuture<T> &future, int timeoutMs = 5000)
{
    return QTest::qWaitFor([&future] { return future.isFinished(); }, timeoutMs);
}

// True when the finished future carries an exception of type E.
template<typename E, typename T>
bool failsWith(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}
