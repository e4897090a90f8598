#include "platform/PreferenceStore.h"

#include "platform/StoreLocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>
#include <QSettings>
#include <QStringDecoder>

#include <cstdio>

namespace platform {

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

class JsonFileBackend final : public PreferenceBackend {
public:
    explicit JsonFileBackend(StoreLocation location)
        : m_location(std::move(location))
    {}

    QJsonObject load() override
    {
        switch (m_location.status) {
        case StoreLocation::Status::OpenFails:
            throw StoreOpenError(toStd(m_location.reason));
        case StoreLocation::Status::NoDirectory:
            m_unwritableReason = m_location.reason;
            return {};
        case StoreLocation::Status::Ok:
            break;
        }
        // Without its directory the store still opens, empty; but no rewrite may follow: a file
        // appearing there later would hold entries this run never read.
        if (!QDir().mkpath(m_location.directory)) {
            m_unwritableReason = u"cannot create the directory " + m_location.directory;
            return {};
        }
        return readFile(filePath());
    }

    bool save(const QJsonObject &entries) override
    {
        const QString path = filePath();
        QString error = m_unwritableReason;
        if (error.isEmpty())
            error = writeFile(path, QJsonDocument(entries).toJson(QJsonDocument::Compact));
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

    static QJsonObject readFile(const QString &path)
    {
        const QFileInfo info(path);
        if (!info.exists())
            return {};
        auto fail = [&path](const QString &why) {
            return StoreOpenError(toStd(u"cannot read " + path + u": " + why));
        };
        // A directory or a device is not ours to read, and never one to write over.
        if (!info.isFile())
            throw fail(QStringLiteral("not a regular file"));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw fail(file.errorString());
        const QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw fail(file.errorString());
        if (bytes.isEmpty())
            return {};

        // Qt's JSON parser lets some malformed UTF-8 through; decode strictly first. Stateless
        // makes a sequence cut off at the end of the file an error as well.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder(bytes); // decoding happens here, on conversion
        Q_UNUSED(text)
        if (decoder.hasError())
            throw fail(QStringLiteral("not valid UTF-8"));
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw fail(u"not JSON: " + parseError.errorString() + u" at offset " +
                       QString::number(parseError.offset));
        if (!document.isObject())
            throw fail(QStringLiteral("not a JSON object"));
        return document.object();
    }

    // The old file stays whole until the new one is complete (QSaveFile renames over it).
    static QString writeFile(const QString &path, const QByteArray &bytes)
    {
        const QString directory = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(directory))
            return u"cannot create the directory " + directory;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return file.errorString();
        if (file.write(bytes) != bytes.size()) {
            QString error = file.errorString();
            file.cancelWriting();
            return error;
        }
        if (!file.commit())
            return file.errorString();
        return {};
    }

    StoreLocation m_location;
    QString m_unwritableReason; // set at opening when no rewrite may happen
};

class SettingsBackend final : public PreferenceBackend {
public:
    explicit SettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings)
        : m_makeSettings(std::move(makeSettings))
    {}

    QJsonObject load() override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        QJsonObject entries;
        const QStringList keys = settings->allKeys();
        if (settings->status() != QSettings::NoError)
            throw StoreOpenError(toStd(u"cannot read the settings in " + settings->fileName()));
        for (const QString &key : keys)
            entries.insert(key, QJsonValue::fromVariant(settings->value(key)));
        m_saved = entries;
        return entries;
    }

    // Only what changed is written: an entry of another type would not survive the trip
    // through JSON unchanged (a date would come back as a text).
    // A fresh settings object each time, since QSettings keeps reporting its first error.
    bool save(const QJsonObject &entries) override
    {
        const std::unique_ptr<QSettings> settings = m_makeSettings();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (m_saved.value(it.key()) != it.value())
                settings->setValue(it.key(), it.value().toVariant());
        }
        settings->sync();
        if (settings->status() != QSettings::NoError) {
            reportFailure(u"voq: preferences not saved to " + settings->fileName() + u": " +
                          (settings->status() == QSettings::AccessError
                               ? QStringLiteral("access error")
                               : QStringLiteral("format error")));
            return false;
        }
        m_saved = entries;
        return true;
    }

private:
    std::function<std::unique_ptr<QSettings>()> m_makeSettings;
    QJsonObject m_saved; // what the settings hold, as far as this run knows
};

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

std::unique_ptr<PreferenceBackend> makeJsonFileBackend(const StoreLocation &location)
{
    return std::make_unique<JsonFileBackend>(location);
}

std::unique_ptr<PreferenceBackend>
makeSettingsBackend(std::function<std::unique_ptr<QSettings>()> makeSettings)
{
    return std::make_unique<SettingsBackend>(std::move(makeSettings));
}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceBackend> backend, QJsonObject entries)
    : m_backend(std::move(backend))
    , m_entries(std::move(entries))
{
    // Quitting with a rewrite still queued must not lose the last save.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &PreferenceStore::rewrite);
}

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
                    QJsonObject entries = backend->load();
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
    const auto it = m_entries.constFind(kPrefix + key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    if (!it->isString())
        throw StoreTypeError(toStd(u"the entry " + kPrefix + key + u" is not a text"));
    return it->toString();
}

QFuture<bool> PreferenceStore::writeText(const QString &key, const QString &value)
{
    m_entries.insert(kPrefix + key, value);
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
    promise->addResult(m_backend->save(m_entries));
    promise->finish();
}

void PreferenceStore::resetForTesting()
{
    StoreState &s = state();
    if (s.store)
        s.store->rewrite();
    s.store.reset();
}

void PreferenceStore::setBackendFactoryForTesting(
    std::function<std::unique_ptr<PreferenceBackend>()> factory)
{
    state().backendFactory = std::move(factory);
}

} // namespace platform
