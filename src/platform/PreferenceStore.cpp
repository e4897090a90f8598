/*
 * Opens the process's one preference store lazily, on a queued turn of the event loop, and keeps
 * it in a function-local static shared by every caller. The entries come from a backend: a JSON
 * file on Windows and Linux, QSettings elsewhere, or a factory set by tests. Reads are served from
 * the loaded copy. Writes change the copy at once and are gathered into one queued rewrite, whose
 * promise every write of the burst shares. The rewrite hands the whole copy to the backend's save,
 * and quitting the application runs it as well.
 */
#include "platform/PreferenceStore.h"

#include "platform/StoreFileOperations.h"
#include "platform/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSettings>

#include <cstdio>

namespace platform {

namespace {

// Errors nobody sees on screen still leave a trace for the developer: one line each.
void reportFailure(const QString &line)
{
    // Flushed at once, so the line is out before anything else the process does.
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

// Keeps the entries in one file inside the location's directory. A null `operations` is replaced
// by the default file operations.
class JsonFileBackend final : public PreferenceBackend {
public:
    JsonFileBackend(StoreLocation location, std::unique_ptr<StoreFileOperations> operations)
        : m_location(std::move(location))
        , m_operations(operations ? std::move(operations) : std::make_unique<StoreFileOperations>())
    {}

    JsonObjectText load() override
    {
        // OpenFails aborts the opening. NoDirectory opens with no entries but keeps the reason, so
        // that every later save fails with it.
        switch (m_location.status) {
        case StoreLocation::Status::OpenFails:
            throw StoreOpenError(toStd(m_location.reason));
        case StoreLocation::Status::NoDirectory:
            m_unwritableReason = m_location.reason;
            return {};
        case StoreLocation::Status::Ok:
            break;
        }
        // A directory that cannot be made or searched may still hide a file full of notes.
        const QString failure = m_operations->makeDirectories(m_location.directory);
        if (!failure.isEmpty())
            throw StoreOpenError(toStd(u"cannot create the directory " + failure));
        JsonObjectText entries = readFile(filePath());
        // Leftover temporaries are cleared only after the read succeeded; when readFile throws,
        // this line is never reached.
        removeLeftoverTemporaries(m_location.directory, PreferenceStore::kFileName);
        return entries;
    }

    bool save(const JsonObjectText &entries) override
    {
        const QString path = filePath();
        // A reason kept at load stands in for a write error, so the disk is not touched and the
        // failure is still reported.
        QString error = m_unwritableReason;
        if (error.isEmpty())
            error = writeFile(path, entries.toJson());
        if (error.isEmpty())
            return true;
        reportFailure(u"voq: preferences not saved to " + path + u": " + error);
        return false;
    }

private:
    QString filePath() const
    {
        return QDir(m_location.directory).filePath(PreferenceStore::kFileName.toString());
    }

    static JsonObjectText readFile(const QString &path)
    {
        // Every read failure names the file, so the message alone tells the user which one to look
        // at.
        auto fail = [&path](const QString &why) {
            return StoreOpenError(toStd(u"cannot read " + path + u": " + why));
        };
        const StoreFileRead read = readStoreFile(path);
        switch (read.status) {
        // A missing file is a first run and opens with no entries.
        case StoreFileRead::Status::Absent:
            return {};
        case StoreFileRead::Status::Failed:
            throw fail(read.reason);
        case StoreFileRead::Status::Read:
            break;
        }
        // An empty file counts as no entries rather than as a parse error.
        if (read.bytes.isEmpty())
            return {};
        QString error;
        std::optional<JsonObjectText> entries = JsonObjectText::parse(read.bytes, &error);
        if (!entries)
            throw fail(u"not a JSON object: " + error);
        return std::move(*entries);
    }

    QString writeFile(const QString &path, const QByteArray &bytes)
    {
        // Made again before every write, so a directory removed while the program runs does not
        // make the save fail.
        const QString error = m_operations->makeDirectories(m_location.directory);
        if (!error.isEmpty())
            return u"cannot create the directory " + error;
        return replaceFile(*m_operations, path, bytes);
    }

    StoreLocation m_location;
    std::unique_ptr<StoreFileOperations> m_operations;
    QString m_unwritableReason; // set at opening when no rewrite may happen
};

// Holds the entries in a QSettings object built by the factory. Texts become text members, and any
// other value is kept as raw JSON, so readText reports it as not a text.
class SettingsBackend final : public PreferenceBackend {
public:
    explicit SettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings)
        : m_makeSettings(std::move(makeSettings))
    {}

    JsonObjectText load() override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        JsonObjectText entries;
        // The status is looked at only after allKeys has had the settings read.
        const QStringList keys = settings->allKeys();
        if (settings->status() != QSettings::NoError)
            throw StoreOpenError(toStd(u"cannot read the settings in " + settings->fileName()));
        for (const QString &key : keys) {
            // A non-text value is wrapped in a one-element array and the brackets are cut off. For
            // example, 3 gives "[3]", and mid(1, 1) leaves "3".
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
        // A snapshot of the texts as loaded, so that save can write only the ones that differ.
        m_savedTexts = textsOf(entries);
        return entries;
    }

    // Only the texts that changed are written: an entry of another type would not survive the
    // trip through JSON unchanged (a date would come back as a text).
    // A fresh settings object each time, since QSettings keeps reporting its first error.
    bool save(const JsonObjectText &entries) override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        for (const JsonObjectText::Member &member : entries.members()) {
            const auto saved = m_savedTexts.constFind(member.name);
            // For example, with "voq.a" loaded as "x", writing "y" makes it differ and it is set,
            // while an untouched "voq.b" is not written.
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
        // Updated only after a successful sync, so a failed save tries the same changed texts
        // again next time.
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

// On Windows and Linux, except Android, the JSON file at storeLocation() is used. Elsewhere the
// native QSettings in user scope is used, with the application name also serving as the
// organization when none is set.
std::unique_ptr<PreferenceBackend> makeSystemBackend()
{
#if defined(Q_OS_WIN) || (defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID))
    return makeJsonFileBackend(storeLocation());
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

// Null until an opening succeeds, and null again after resetForTesting.
struct StoreState {
    std::unique_ptr<PreferenceStore> store;
    std::function<std::unique_ptr<PreferenceBackend>()> backendFactory;
};

StoreState &state()
{
    static StoreState s;
    return s;
}

} // namespace

std::unique_ptr<PreferenceBackend>
makeJsonFileBackend(const StoreLocation &location, std::unique_ptr<StoreFileOperations> operations)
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
{
    // Quitting with a rewrite still queued must not lose the last save.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PreferenceStore::rewrite);
}

PreferenceStore::~PreferenceStore() = default;

QFuture<PreferenceStore *> PreferenceStore::open()
{
    // Shared with the queued lambda, so the future can be returned before the promise is
    // fulfilled.
    auto promise = std::make_shared<QPromise<PreferenceStore *>>();
    QFuture<PreferenceStore *> future = promise->future();
    promise->start();
    // Every opening, and so every operation built on one, completes in the order it was
    // called: queued calls run first in, first out.
    QMetaObject::invokeMethod(
        qApp,
        [promise] {
            StoreState &s = state();
            // Once a store is open, later openings resolve to the same pointer without loading
            // again.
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
    // For example, readText("theme") looks up "voq.theme".
    const JsonObjectText::Member *member = m_entries.find(QString(kPrefix + key));
    if (!member)
        return std::nullopt;
    // A member loaded as raw JSON has no text, so it throws instead of returning nothing.
    if (!member->text)
        throw StoreTypeError(toStd(u"the entry " + kPrefix + key + u" is not a text"));
    return member->text;
}

QFuture<bool> PreferenceStore::writeText(const QString &key, const QString &value)
{
    // The copy changes before any disk work, so a readText right after this sees the new value.
    m_entries.setText(kPrefix + key, value);
    // A second write before the queued rewrite runs gets the same future, and one save covers
    // both.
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
    // Taken before saving, so a second call, such as one from aboutToQuit after the queued rewrite
    // ran, returns at once.
    const std::shared_ptr<QPromise<bool>> promise = std::exchange(m_pendingRewrite, nullptr);
    if (!promise)
        return;
    // The future resolves to the backend's verdict: true when saved, false when the backend
    // reported a failure.
    promise->addResult(m_backend->save(m_entries));
    promise->finish();
}

void PreferenceStore::resetForTesting()
{
    StoreState &s = state();
    // The pending rewrite runs now, because deleting the store also drops its queued call.
    if (s.store)
        s.store->rewrite();
    s.store.reset();
}

void PreferenceStore::setBackendFactoryForTesting(
    std::function<std::unique_ptr<PreferenceBackend>()> factory)
{
    // Used only by openings that find no store open; a store already open keeps its backend.
    state().backendFactory = std::move(factory);
}

} // namespace platform
