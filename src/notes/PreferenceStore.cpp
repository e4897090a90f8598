#include "notes/PreferenceStore.h"

#include "platform/StoreFileOperations.h"
#include "platform/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLockFile>
#include <QScopeGuard>
#include <QSettings>

#include <chrono>

#include <cstdio>

namespace notes {

namespace {

// Errors nobody sees on screen still leave a trace for the developer: one line each.
void reportFailure(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

// The lock of a rewrite, hidden beside the file it guards, apart from its name's temporaries.
constexpr QStringView kRewriteLockName = u".preferences.json.lock";
// A rewrite takes milliseconds, one of a file of large notes well under a second: longer than
// this, the other writer is hung, or gone without the system telling.
constexpr std::chrono::seconds kRewriteLockStale{30};
// How long a save waits for another's rewrite before it goes ahead without the lock: a save
// that waits for good would lose more than the rare race the lock closes.
constexpr std::chrono::seconds kRewriteLockPatience{2};

class JsonFileBackend final : public PreferenceBackend {
public:
    JsonFileBackend(platform::StoreLocation location,
                    std::unique_ptr<platform::StoreFileOperations> operations)
        : m_location(std::move(location))
        , m_operations(operations ? std::move(operations)
                                  : std::make_unique<platform::StoreFileOperations>())
    {}

    JsonObjectText load() override
    {
        switch (m_location.status) {
        case platform::StoreLocation::Status::OpenFails:
            throw StoreOpenError(toStd(m_location.reason));
        case platform::StoreLocation::Status::NoDirectory:
            m_unwritableReason = m_location.reason;
            return {};
        case platform::StoreLocation::Status::Ok:
            break;
        }
        // A directory that cannot be made or searched may still hide a file full of notes.
        const QString failure = m_operations->makeDirectories(m_location.directory);
        if (!failure.isEmpty())
            throw StoreOpenError(toStd(u"cannot create the directory " + failure));
        QByteArray bytes = readBytes(filePath());
        JsonObjectText entries = parseBytes(filePath(), bytes);
        m_lastBytes = std::move(bytes);
        platform::removeLeftoverTemporaries(m_location.directory, PreferenceStore::kFileName);
        // A rewrite's lock left by a process that died in it: taken over and let go, so that
        // it does not stay beside the notes until the next rewrite.
        if (isPlainFileOrAbsent(lockPath())) {
            QLockFile leftover(lockPath());
            leftover.tryLock(0);
        }
        return entries;
    }

    // Comparing the bytes first spares the parse of a file nobody else has touched. The
    // temporaries are left alone here: one may be another writer's, about to be renamed.
    std::optional<JsonObjectText> reread() override
    {
        if (!m_unwritableReason.isEmpty())
            return std::nullopt;
        QByteArray bytes = readBytes(filePath());
        if (bytes.isEmpty() || bytes == m_lastBytes)
            return std::nullopt;
        JsonObjectText entries = parseBytes(filePath(), bytes);
        m_lastBytes = std::move(bytes);
        return entries;
    }

    bool save(const JsonObjectText &entries) override
    {
        const QString path = filePath();
        QString error = m_unwritableReason;
        const QByteArray bytes = entries.toJson();
        if (error.isEmpty())
            error = writeFile(path, bytes);
        if (error.isEmpty()) {
            m_lastBytes = bytes;
            return true;
        }
        reportFailure(u"voq: preferences not saved to " + path + u": " + error);
        return false;
    }

    void beginRewrite() override
    {
        // Without its directory there is nothing anybody saved to merge with; the save makes it.
        if (!m_unwritableReason.isEmpty() || !QFileInfo(m_location.directory).isDir())
            return;
        const QString path = lockPath();
        QString failure;
        // QLockFile reads the file it finds: through a link, and blocking on a pipe.
        if (!isPlainFileOrAbsent(path)) {
            failure = QStringLiteral("it is not a plain file");
        } else {
            m_lock = std::make_unique<QLockFile>(path);
            m_lock->setStaleLockTime(kRewriteLockStale);
            const bool locked = m_lock->tryLock(kRewriteLockPatience);
            const bool held = !locked && m_lock->error() == QLockFile::LockFailedError;
            if (!locked)
                m_lock.reset();
            // A lock that cannot be written (a full disk, a folder made read-only) says nothing
            // of its own: the rewrite then fails too, and reports why in its one line.
            if (!held)
                return;
            failure = QStringLiteral("another process holds it");
        }
        reportFailure(u"voq: preferences saved without the lock " + path + u": " + failure);
    }

    void endRewrite() override { m_lock.reset(); }

private:
    QString filePath() const
    {
        return QDir(m_location.directory).filePath(PreferenceStore::kFileName.toString());
    }

    QString lockPath() const
    {
        return QDir(m_location.directory).filePath(kRewriteLockName.toString());
    }

    static bool isPlainFileOrAbsent(const QString &path)
    {
        const QFileInfo info(path);
        return !info.isSymLink() && !info.isJunction() && (!info.exists() || info.isFile());
    }

    // What the file holds; nothing when it is absent.
    static QByteArray readBytes(const QString &path)
    {
        const platform::StoreFileRead read = platform::readStoreFile(path);
        switch (read.status) {
        case platform::StoreFileRead::Status::Absent:
            return {};
        case platform::StoreFileRead::Status::Failed:
            throw StoreOpenError(toStd(u"cannot read " + path + u": " + read.reason));
        case platform::StoreFileRead::Status::Read:
            break;
        }
        return read.bytes;
    }

    static JsonObjectText parseBytes(const QString &path, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return {};
        QString error;
        std::optional<JsonObjectText> entries = JsonObjectText::parse(bytes, &error);
        if (!entries)
            throw StoreOpenError(toStd(u"cannot read " + path + u": not a JSON object: " + error));
        return std::move(*entries);
    }

    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        const QString error = m_operations->makeDirectories(m_location.directory);
        if (!error.isEmpty())
            return u"cannot create the directory " + error;
        return platform::replaceFile(*m_operations, path, bytes);
    }

    platform::StoreLocation m_location;
    std::unique_ptr<platform::StoreFileOperations> m_operations;
    QString m_unwritableReason;        // set at opening when no rewrite may happen
    QByteArray m_lastBytes;            // the file as this backend last read or wrote it
    std::unique_ptr<QLockFile> m_lock; // held from beginRewrite() to endRewrite()
};

class SettingsBackend final : public PreferenceBackend {
public:
    explicit SettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings)
        : m_makeSettings(std::move(makeSettings))
    {}

    JsonObjectText load() override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        JsonObjectText entries;
        const QStringList keys = settings->allKeys();
        if (settings->status() != QSettings::NoError)
            throw StoreOpenError(toStd(u"cannot read the settings in " + settings->fileName()));
        for (const QString &key : keys) {
            const QJsonValue value = QJsonValue::fromVariant(settings->value(key));
            if (value.isString()) {
                entries.setText(key, value.toString());
            } else {
                // Only its type matters here: such an entry is never written back.
                const QByteArray array =
                    QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
                entries.appendRaw(key, array.mid(1, array.size() - 2));
            }
        }
        m_savedTexts = textsOf(entries);
        return entries;
    }

    // The settings as they are now, and what this backend takes them to hold from then on.
    std::optional<JsonObjectText> reread() override { return load(); }

    // Only the texts that changed are written: an entry of another type would not survive the
    // trip through JSON unchanged (a date would come back as a text).
    // A fresh settings object each time, since QSettings keeps reporting its first error.
    bool save(const JsonObjectText &entries) override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        for (const JsonObjectText::Member &member : entries.members()) {
            const auto saved = m_savedTexts.constFind(member.name);
            if (member.text && (saved == m_savedTexts.constEnd() || *saved != *member.text))
                settings->setValue(member.name, *member.text);
        }
        settings->sync();
        if (settings->status() != QSettings::NoError) {
            reportFailure(u"voq: preferences not saved to " + settings->fileName() + u": " +
                          (settings->status() == QSettings::AccessError
                               ? QStringLiteral("access error")
                               : QStringLiteral("format error")));
            return false;
        }
        m_savedTexts = textsOf(entries);
        return true;
    }

private:
    static QHash<QString, QString> textsOf(const JsonObjectText &entries)
    {
        QHash<QString, QString> texts;
        for (const JsonObjectText::Member &member : entries.members()) {
            if (member.text)
                texts.insert(member.name, *member.text);
        }
        return texts;
    }

    std::function<std::unique_ptr<QSettings>()> m_makeSettings;
    QHash<QString, QString> m_savedTexts; // what the settings hold, as far as this run knows
};

std::unique_ptr<PreferenceBackend> makeSystemBackend()
{
#if defined(Q_OS_WIN) || (defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID))
    return makeJsonFileBackend(platform::storeLocation());
#else
    return makeSettingsBackend([] {
        const QString application = QCoreApplication::applicationName();
        const QString organization = QCoreApplication::organizationName();
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           organization.isEmpty() ? application : organization,
                                           application);
    });
#endif
}

struct StoreState {
    std::unique_ptr<PreferenceStore> store;
    std::function<std::unique_ptr<PreferenceBackend>()> backendFactory;
};

// Never destroyed. The end of the program belongs to the owner of the notes layer, which writes
// what is pending while the application object is still there, however the program ends (an
// exit() from inside Qt included); the statics' destruction comes after that, in an order no
// one chose, and with the application object gone.
StoreState &state()
{
    static auto *s = new StoreState;
    return *s;
}

} // namespace

std::unique_ptr<PreferenceBackend>
makeJsonFileBackend(const platform::StoreLocation &location,
                    std::unique_ptr<platform::StoreFileOperations> operations)
{
    return std::make_unique<JsonFileBackend>(location, std::move(operations));
}

std::unique_ptr<PreferenceBackend>
makeSettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings)
{
    return std::make_unique<SettingsBackend>(std::move(makeSettings));
}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend, JsonObjectText entries)
    : m_backend(std::move(backend))
    , m_entries(std::move(entries))
{}

PreferenceStore::~PreferenceStore() = default;

QFuture<PreferenceStore *> PreferenceStore::open()
{
    auto promise = std::make_shared<QPromise<PreferenceStore *>>();
    QFuture<PreferenceStore *> future = promise->future();
    promise->start();
    // Every opening, and so every operation built on one, completes in the order it was
    // called: queued calls run first in, first out.
    QMetaObject::invokeMethod(
        qApp,
        [promise] {
            StoreState &s = state();
            if (!s.store) {
                try {
                    std::unique_ptr<PreferenceBackend> backend =
                        s.backendFactory ? s.backendFactory() : makeSystemBackend();
                    JsonObjectText entries = backend->load();
                    s.store.reset(new PreferenceStore(std::move(backend), std::move(entries)));
                } catch (const StoreOpenError &) {
                    promise->setException(std::current_exception());
                    promise->finish();
                    return;
                }
            }
            promise->addResult(s.store.get());
            promise->finish();
        },
        Qt::QueuedConnection);
    return future;
}

std::optional<QString> PreferenceStore::readText(const QString &key) const
{
    const JsonObjectText::Member *member = m_entries.find(QString(kPrefix + key));
    if (!member)
        return std::nullopt;
    if (!member->text)
        throw StoreTypeError(toStd(u"the entry " + kPrefix + key + u" is not a text"));
    return member->text;
}

QString PreferenceStore::stepKey(int step)
{
    return u"STEP_" + QString::number(step);
}

StepState PreferenceStore::readStep(int step) const
{
    StepState state;
    if (std::optional<QString> text = readText(stepKey(step)))
        state.current = StepRevision{std::move(*text), {}, {}, {}, {}};
    return state;
}

QFuture<bool> PreferenceStore::writeStep(int step, const QString &text,
                                         const std::optional<StepState> &base)
{
    Q_UNUSED(base);
    return writeText(stepKey(step), text);
}

void PreferenceStore::flush()
{
    rewrite();
}

QFuture<bool> PreferenceStore::writeText(const QString &key, const QString &value)
{
    const QString name = kPrefix + key;
    m_entries.setText(name, value);
    m_unsaved.insert(name);
    if (!m_pendingRewrite) {
        m_pendingRewrite = std::make_shared<QPromise<bool>>();
        m_pendingRewrite->start();
        // `this` as the context: a store forgotten before the turn comes has already
        // done its rewrite (see resetForTesting).
        QMetaObject::invokeMethod(this, &PreferenceStore::rewrite, Qt::QueuedConnection);
    }
    return m_pendingRewrite->future();
}

// The whole current copy, so that the last rewrite of a burst holds every save of it.
void PreferenceStore::rewrite()
{
    const std::shared_ptr<QPromise<bool>> promise = std::exchange(m_pendingRewrite, nullptr);
    if (!promise)
        return;
    QList<int> arrived;
    const QString failure = mergeAndSave(&arrived);
    promise->addResult(failure.isEmpty());
    promise->finish();
    if (!arrived.isEmpty())
        Q_EMIT stepsChangedOnDisk(arrived);
    if (!failure.isEmpty())
        Q_EMIT saveFailed(failure);
}

QString PreferenceStore::mergeAndSave(QList<int> *arrived)
{
    m_backend->beginRewrite();
    const auto end = qScopeGuard([this] { m_backend->endRewrite(); });
    std::optional<JsonObjectText> current;
    try {
        current = m_backend->reread();
    } catch (const StoreOpenError &error) {
        // What it holds may be another writer's notes in a form this build cannot read: never
        // written over. The texts stay in memory, still unsaved, for the next rewrite.
        QString reason = QString::fromStdString(error.what());
        reportFailure(u"voq: preferences not saved: " + reason);
        return reason;
    }
    if (current) {
        // In the copy's own order, so that new members are appended as they were first saved.
        QSet<QString> merged;
        for (const JsonObjectText::Member &member : m_entries.members()) {
            if (m_unsaved.contains(member.name) && !merged.contains(member.name)) {
                current->setText(member.name,
                                 m_entries.find(member.name)->text.value_or(QString()));
                merged.insert(member.name);
            }
        }
        // Another writer's notes on a step, taken in with the merge.
        for (int step = 1; step <= kProjectStepCount; ++step) {
            const QString name = kPrefix + stepKey(step);
            const JsonObjectText::Member *before = m_entries.find(name);
            const JsonObjectText::Member *after = current->find(name);
            const bool had = before && before->text;
            const bool has = after && after->text;
            if (had != has || (had && *before->text != *after->text))
                arrived->append(step);
        }
        m_entries = std::move(*current);
    }
    if (!m_backend->save(m_entries))
        return QStringLiteral("the preferences file could not be written");
    m_unsaved.clear();
    return {};
}

void PreferenceStore::flushPendingWrites()
{
    if (PreferenceStore *store = state().store.get())
        store->flush();
}

void PreferenceStore::resetForTesting()
{
    flushPendingWrites();
    state().store.reset();
}

void PreferenceStore::setBackendFactoryForTesting(
    std::function<std::unique_ptr<PreferenceBackend>()> factory)
{
    state().backendFactory = std::move(factory);
}

} // namespace notes
