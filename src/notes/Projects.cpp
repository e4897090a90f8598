/*
 * Holds the process's notes layer: at most one open ProjectStore, or none while My notes are
 * shown, plus the recent list and the path to reopen, kept in the app settings under the
 * "projects" group. Every open, create, rename and close ends in setOpen, which flushes the store
 * that closes, forwards the new store's signals as this object's and records it through remember.
 * The try methods return a ProjectFileError or nothing, and open, create and saveMyNotesAs turn
 * that into its reason text, empty on success.
 */
#include "notes/Projects.h"

#include "notes/PreferenceStore.h"
#include "notes/ProjectStore.h"
#include "platform/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>

using notes::PreferenceStore;
using notes::ProjectFile;
using notes::ProjectFileError;
using notes::ProjectStore;
using platform::AppSettings;

namespace notes {

namespace {

const QString kGroup = QStringLiteral("projects");
const QString kLastKey = QStringLiteral("last");
const QString kRecentKey = QStringLiteral("recent");
const QString kPathKey = QStringLiteral("path");
const QString kNameKey = QStringLiteral("name");

// One file, however it was named: the same project reached by two paths is opened once.
QString identity(const QString &path)
{
    // canonicalFilePath resolves links and "..", but is empty for a file that does not exist, so a
    // path not yet created falls back to its absolute form.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

void writeRecent(QSettings &settings, const QList<RecentProject> &recent)
{
    // The caller has begun the "projects" group, so the entries land under projects/recent/N.
    settings.beginWriteArray(kRecentKey, int(recent.size()));
    for (int i = 0; i < recent.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(kPathKey, recent.at(i).path);
        settings.setValue(kNameKey, recent.at(i).name);
    }
    settings.endArray();
}

QString reasonOf(const std::optional<ProjectFileError> &error)
{
    return error ? error->reason() : QString();
}

} // namespace

Projects *Projects::instance()
{
    static Projects projects;
    return &projects;
}

QString Projects::safeFileName(const QString &name)
{
    QString safe;
    safe.reserve(name.size());
    // Control characters below a space and the nine characters Windows refuses become '_': "a:b."
    // becomes "a_b." and then loses its trailing dot.
    for (const QChar c : name)
        safe += c.unicode() < u' ' || QStringView(u"<>:\"/\\|?*").contains(c) ? QChar(u'_') : c;
    while (!safe.isEmpty() && (safe.endsWith(u'.') || safe.back().isSpace()))
        safe.chop(1);
    // Trailing dots and spaces are gone already; this drops leading spaces, so " nul " ends as
    // "nul" before the device check.
    safe = safe.trimmed();
    if (safe.isEmpty())
        return QStringLiteral("Project");
    // Windows keeps these names for its devices, whatever follows the first dot.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const qsizetype dot = safe.indexOf(u'.');
    // Only the part before the first dot is tested: "con.txt" gives "con", which matches, so '_'
    // goes in at the dot, giving "con_.txt".
    if (device.match(dot < 0 ? safe : safe.left(dot)).hasMatch())
        safe.insert(dot < 0 ? safe.size() : dot, u'_');
    return safe;
}

QString Projects::projectName() const
{
    return m_open ? m_open->name() : QString();
}

QString Projects::displayName() const
{
    return m_open ? m_open->name() : QString::fromUtf8(kMyNotes);
}

std::optional<ProjectFileError> Projects::tryOpen(const QString &path)
{
    // The same file, even under another path, counts as opened already, so the store and its
    // pending saves are kept.
    if (m_open && identity(m_open->filePath()) == identity(path))
        return std::nullopt;
    try {
        // setOpen runs only when ProjectStore::open returned, so a throw leaves the open project
        // in place.
        setOpen(ProjectStore::open(path, makeOperations()));
    } catch (const ProjectFileError &error) {
        return error;
    }
    return std::nullopt;
}

std::optional<ProjectFileError> Projects::tryCreate(const QString &path, const QString &name)
{
    return createWith(path, name, {});
}

std::optional<ProjectFileError> Projects::createWith(const QString &path, const QString &name,
                                                     const QStringList &notes)
{
    // Replacing the project that is open would leave this window with notes the file no
    // longer holds.
    if (m_open && identity(m_open->filePath()) == identity(path))
        return ProjectFileError(ProjectFileError::Kind::OpenNow,
                                QStringLiteral("it is the project that is open now"));
    try {
        setOpen(ProjectStore::create(path, name, notes, makeOperations()));
    } catch (const ProjectFileError &error) {
        return error;
    }
    return std::nullopt;
}

QFuture<std::optional<ProjectFileError>> Projects::trySaveMyNotesAs(const QString &path,
                                                                    const QString &name)
{
    // The continuation runs in this object's context; an exception from opening the preference
    // store passes into the returned future.
    return PreferenceStore::open().then(this, [this, path, name](PreferenceStore *store) {
        QStringList notes;
        // Steps are numbered from 1, so the list holds step 1 at index 0, in the order create
        // expects.
        for (int step = 1; step <= kProjectStepCount; ++step)
            notes.append(notesOf(store->readStep(step)));
        return createWith(path, name, notes);
    });
}

QString Projects::open(const QString &path)
{
    return reasonOf(tryOpen(path));
}

QString Projects::create(const QString &path, const QString &name)
{
    return reasonOf(tryCreate(path, name));
}

QFuture<QString> Projects::saveMyNotesAs(const QString &path, const QString &name)
{
    return trySaveMyNotesAs(path, name)
        .then(this, [](const std::optional<ProjectFileError> &error) { return reasonOf(error); })
        .onFailed(this, [](const std::exception &error) -> QString {
            return u"My notes could not be read (" + QString::fromUtf8(error.what()) + u')';
        });
}

QString Projects::renamedFilePath(const QString &name) const
{
    if (!m_open)
        return {};
    // The new file stays in the old one's folder: with /p/Old.voq open and name " A/B ", the
    // result is "/p/A_B." followed by ProjectFile::kSuffix.
    return QFileInfo(m_open->filePath())
        .dir()
        .filePath(safeFileName(name.trimmed()) + u'.' + ProjectFile::kSuffix);
}

QString Projects::rename(const QString &name, bool renameFile)
{
    const QString newName = name.trimmed();
    if (!m_open)
        return QStringLiteral("no project is open");
    if (newName.isEmpty())
        return QStringLiteral("a project needs a name");
    if (m_open->isReadOnly())
        return m_open->readOnlyReason();
    const QString oldPath = m_open->filePath();
    const QString newPath = renameFile ? renamedFilePath(newName) : oldPath;
    // Another file of that name is someone's work: it is never replaced. The same file under
    // another spelling of its name (a case-insensitive disk) is renamed as asked.
    const bool moves = newPath != oldPath;
    // Refused only when the target is another file; on a case-insensitive disk "old" and "Old"
    // share one identity, so the rename goes ahead.
    if (moves && QFileInfo::exists(newPath) && identity(newPath) != identity(oldPath))
        return u"a file named \u201C" + QFileInfo(newPath).fileName() +
               u"\u201D is in its folder already";
    // The name is written into the store before the file moves, and also when the file keeps its
    // path.
    QFuture<bool> saved = m_open->rename(newName);
    if (!moves)
        return {};
    // Written whole under the old name before the file moves, so that nothing pending is left
    // for a path that is gone, where it would make a second file.
    m_open->flush();
    // After flush the save should be settled; a future still running or a false result leaves the
    // file where it is.
    if (!saved.isFinished() || !saved.result())
        return QStringLiteral("the new name could not be saved, so the file keeps its name");
    QFile file(oldPath);
    if (!file.rename(newPath))
        return u"the file could not be renamed (" + file.errorString() + u')';
    std::unique_ptr<ProjectStore> moved;
    try {
        moved = ProjectStore::open(newPath, makeOperations());
    } catch (const ProjectFileError &error) {
        // Reopening under the new path failed: the file goes back and the old store, never
        // replaced, stays open.
        QFile::rename(newPath, oldPath);
        return error.reason();
    }
    // forget matches the path exactly; setOpen then records the new path first in the list.
    forget(oldPath);
    setOpen(std::move(moved));
    return {};
}

void Projects::showMyNotes()
{
    if (!m_open)
        return;
    setOpen(nullptr);
}

void Projects::setOpen(std::unique_ptr<ProjectStore> store)
{
    // The project that closes keeps every save made in it.
    if (m_open)
        m_open->flush();
    // Assigning destroys the previous store, and with it every connection made to it below.
    m_open = std::move(store);
    if (m_open) {
        connect(m_open.get(), &ProjectStore::saveFailed, this, &Projects::saveFailed);
        connect(m_open.get(), &ProjectStore::stepsChangedOnDisk, this, &Projects::notesArrived);
        connect(m_open.get(), &ProjectStore::nameChanged, this, [this] {
            remember(m_open->filePath(), m_open->name());
            Q_EMIT openProjectRenamed();
        });
        connect(m_open.get(), &ProjectStore::fileLeftAlone, this, &Projects::fileLeftAlone);
        // Watchers miss changes on some shares; coming back to the window is a moment to look.
        // Only a GUI application has a window to come back to.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::applicationStateChanged, m_open.get(),
                    [store = m_open.get()](Qt::ApplicationState state) {
                        if (state == Qt::ApplicationActive)
                            store->checkForChanges();
                    });
        remember(m_open->filePath(), m_open->name());
    } else {
        // An empty last path makes the next start show My notes.
        const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
        settings->setValue(kGroup + u'/' + kLastKey, QString());
    }
    Q_EMIT openProjectChanged();
}

QList<RecentProject> Projects::recent() const
{
    const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
    settings->beginGroup(kGroup);
    QList<RecentProject> list;
    const int size = settings->beginReadArray(kRecentKey);
    // Reading stops at kRecentLimit entries, and entries with an empty path are skipped without
    // counting.
    for (int i = 0; i < size && list.size() < kRecentLimit; ++i) {
        settings->setArrayIndex(i);
        RecentProject entry{settings->value(kPathKey).toString(),
                            settings->value(kNameKey).toString()};
        if (!entry.path.isEmpty())
            list.append(entry);
    }
    settings->endArray();
    return list;
}

void Projects::remember(const QString &path, const QString &name)
{
    QList<RecentProject> list = recent();
    const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
    settings->beginGroup(kGroup);
    // Reopened at start as it was left: nothing to write, and a start that writes nothing is
    // the quicker one.
    if (!list.isEmpty() && list.first() == RecentProject{path, name} &&
        settings->value(kLastKey).toString() == path)
        return;
    // Entries naming the same file by another path go too, so the file appears once, with its
    // newest path and name first.
    list.removeIf(
        [&path](const RecentProject &entry) { return identity(entry.path) == identity(path); });
    list.prepend({path, name});
    // With eight entries and a new path, the ninth, the oldest, is cut.
    if (list.size() > kRecentLimit)
        list.resize(kRecentLimit);
    writeRecent(*settings, list);
    settings->setValue(kLastKey, path);
}

void Projects::forget(const QString &path)
{
    QList<RecentProject> list = recent();
    list.removeIf([&path](const RecentProject &entry) { return entry.path == path; });
    const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
    settings->beginGroup(kGroup);
    // Removing the array first drops entries past the new, shorter size from the file.
    settings->remove(kRecentKey);
    writeRecent(*settings, list);
}

std::optional<Projects::Failure> Projects::reopenLast()
{
    const QString last = platform::AppSettings::open()->value(kGroup + u'/' + kLastKey).toString();
    if (last.isEmpty())
        return std::nullopt;
    const std::optional<ProjectFileError> error = tryOpen(last);
    if (!error)
        return std::nullopt;
    // The file stays the one to reopen: a share that is offline now may be back tomorrow.
    return Failure{last, error->reason(), *error};
}

std::unique_ptr<platform::StoreFileOperations> Projects::makeOperations() const
{
    // With no factory a null pointer is passed to the store.
    return m_operationsFactory ? m_operationsFactory() : nullptr;
}

void Projects::setFileOperationsFactoryForTesting(
    std::function<std::unique_ptr<platform::StoreFileOperations>()> factory)
{
    m_operationsFactory = std::move(factory);
}

void Projects::resetForTesting()
{
    m_open.reset();
}

} // namespace notes
