#include "notes/ProjectStore.h"

#include "notes/ConflictCopies.h"
#include "notes/ProjectMerge.h"
#include "platform/StoreFileOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <QSet>

#include <cstdio>

#if !defined(Q_OS_WIN)
#include <pwd.h>
#include <unistd.h>
#endif

namespace notes {

namespace {

void reportFailure(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// What the file at `path` holds, or nothing when there is no file; throws ProjectFileError
// when it is there but not a project this program can read. Its bytes go to `bytes`.
std::optional<ProjectFile> readProject(const QString &path, QByteArray *bytes = nullptr)
{
    platform::StoreFileRead read = platform::readStoreFile(path);
    switch (read.status) {
    case platform::StoreFileRead::Status::Absent:
        return std::nullopt;
    case platform::StoreFileRead::Status::Failed:
        throw ProjectFileError(ProjectFileError::Kind::Unreadable,
                               u"it cannot be read (" + read.reason + u')', read.reason);
    case platform::StoreFileRead::Status::Read:
        break;
    }
    ProjectFile file = ProjectFile::fromJson(read.bytes);
    if (bytes)
        *bytes = std::move(read.bytes);
    return file;
}

// Every rev a project's steps know of: their revisions, earlier ones too, and all they grew
// from.
QSet<QString> knownRevs(const ProjectSteps &steps)
{
    QSet<QString> revs;
    auto add = [&revs](const StepRevision &revision) {
        if (!revision.rev.isEmpty())
            revs.insert(revision.rev);
        for (const QString &rev : revision.history)
            revs.insert(rev);
    };
    for (const StepState &step : steps) {
        if (step.current)
            add(*step.current);
        for (const StepRevision &conflict : step.conflicts)
            add(conflict);
        for (const StepRevision &earlier : step.earlier)
            add(earlier);
    }
    return revs;
}

// A file whose name only might be a conflict copy is one when it shares the project's name or
// some of its steps' ancestry.
bool isCopyOf(const ProjectFile &copy, const ProjectFile &project)
{
    return copy.name == project.name || knownRevs(copy.steps).intersects(knownRevs(project.steps));
}

// Who renamed last wins, as far as this window knows: its own new name when it gave one since it
// last read the file, otherwise the file's, which may be a colleague's.
QString mergedName(const QString &base, const QString &ours, const QString &theirs)
{
    return ours != base ? ours : theirs;
}

StepRevision newRevision(const QString &text)
{
    StepRevision revision;
    revision.text = text;
    revision.changedBy = ProjectStore::userName();
    revision.changedAt = QDateTime::currentDateTimeUtc();
    revision.rev = newRevisionId();
    return revision;
}

} // namespace

ProjectStore::ProjectStore(QString path, ProjectFile file,
                           std::unique_ptr<platform::StoreFileOperations> operations)
    : m_path(std::move(path))
    , m_file(std::move(file))
    , m_baseName(m_file.name)
    , m_operations(operations ? std::move(operations)
                              : std::make_unique<platform::StoreFileOperations>())
{
    m_readOnlyReason = m_operations->replaceableReason(m_path);
    // In the merge's order from the start, so that what arrives is compared like with like.
    m_file.steps = canonicalSteps(m_file.steps);
    // Quitting with a rewrite still queued must not lose the last save.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ProjectStore::flush);
    connect(&m_retry, &platform::HeldFileRetry::finished, this, &ProjectStore::rewriteFinished);
    startWatching(ProjectWatcher::Timing{});
    // Copies a sync service left while the project was closed; on a later turn, so that the
    // caller can connect to what it reports.
    QMetaObject::invokeMethod(this, &ProjectStore::mergeConflictCopies, Qt::QueuedConnection);
}

ProjectStore::~ProjectStore()
{
    flush();
}

std::unique_ptr<ProjectStore>
ProjectStore::open(const QString &path, std::unique_ptr<platform::StoreFileOperations> operations)
{
    // The user's own links, to the file or to folders above it, are followed once, here.
    const QFileInfo given(path);
    const QString canonical = given.canonicalFilePath();
    const QString resolved = canonical.isEmpty() ? given.absoluteFilePath() : canonical;
    QByteArray bytes;
    std::optional<ProjectFile> file = readProject(resolved, &bytes);
    if (!file)
        throw ProjectFileError(ProjectFileError::Kind::Missing,
                               QStringLiteral("the file does not exist"));
    // Only temporaries of this program's shape, and only old ones: in a shared folder a newer
    // one may be a colleague's save under way.
    const QFileInfo project(resolved);
    platform::removeStaleTemporaries(project.absolutePath(), project.fileName(),
                                     platform::kStaleTemporaryAge);
    std::unique_ptr<ProjectStore> store(
        new ProjectStore(resolved, std::move(*file), std::move(operations)));
    store->knowContent(bytes);
    return store;
}

std::unique_ptr<ProjectStore>
ProjectStore::create(const QString &path, const QString &name, const QStringList &texts,
                     std::unique_ptr<platform::StoreFileOperations> operations)
{
    ProjectFile file(name);
    for (int i = 0; i < kProjectStepCount && i < texts.size(); ++i) {
        if (!texts.at(i).isEmpty())
            file.steps.at(i).current = newRevision(texts.at(i));
    }
    if (!operations)
        operations = std::make_unique<platform::StoreFileOperations>();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray bytes = file.toJson();
    const QString error = platform::replaceFile(*operations, absolute, bytes);
    if (!error.isEmpty())
        throw ProjectFileError(ProjectFileError::Kind::Unwritable,
                               u"it cannot be written (" + error + u')', error);
    std::unique_ptr<ProjectStore> store(
        new ProjectStore(absolute, std::move(file), std::move(operations)));
    store->knowContent(bytes);
    return store;
}

void ProjectStore::knowContent(QByteArrayView bytes)
{
    knowHash(ProjectWatcher::contentHash(bytes));
}

void ProjectStore::knowHash(const QByteArray &hash)
{
    m_knownHash = hash;
    m_watcher->setKnownHash(hash);
}

QString ProjectStore::userName()
{
#if defined(Q_OS_WIN)
    return qEnvironmentVariable("USERNAME");
#else
    // The account's own name, which a changed environment does not hide.
    if (const passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_name) // NOLINT
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
#endif
}

QString ProjectStore::text(int step) const
{
    if (step < 1 || step > kProjectStepCount)
        return {};
    const std::optional<StepRevision> &current = m_file.steps.at(step - 1).current;
    return current ? current->text : QString();
}

StepState ProjectStore::readStep(int step) const
{
    if (step < 1 || step > kProjectStepCount)
        return {};
    return m_file.steps.at(step - 1);
}

QFuture<bool> ProjectStore::writeText(int step, const QString &text,
                                      const std::optional<StepState> &editedFrom)
{
    if (step < 1 || step > kProjectStepCount) {
        // No member of the file stands for such a step: there is nothing to keep it in.
        QPromise<bool> refused;
        refused.start();
        refused.addResult(false);
        refused.finish();
        return refused.future();
    }
    StepState &state = m_file.steps.at(step - 1);
    const StepState from = editedFrom.value_or(state);
    // Saving what is already there makes no new revision, so a colleague's copy sees no change;
    // a save of a step in conflict resolves it, whatever the text (savedStep). What arrived
    // since the text was opened for editing meets it as any other side does: a colleague's
    // version saved meanwhile stays beside this one, never under it.
    if (!(!from.current && from.conflicts.isEmpty() && text.isEmpty()))
        state = mergeStep(savedStep(from, newRevision(text)), state);
    return scheduleRewrite();
}

QFuture<bool> ProjectStore::rename(const QString &name)
{
    if (name != m_file.name) {
        m_file.name = name;
        Q_EMIT nameChanged();
    }
    // The same name again writes nothing: the save finds the file holding all of it already.
    return scheduleRewrite();
}

QFuture<bool> ProjectStore::scheduleRewrite()
{
    if (!m_pendingRewrite) {
        m_pendingRewrite = std::make_shared<QPromise<bool>>();
        m_pendingRewrite->start();
        QMetaObject::invokeMethod(this, &ProjectStore::rewrite, Qt::QueuedConnection);
    }
    return m_pendingRewrite->future();
}

void ProjectStore::flush()
{
    rewrite();
    // No later turn may come: the tries left for a held file are made now.
    m_retry.finishNow();
}

void ProjectStore::checkForChanges()
{
    m_watcher->checkNow();
    QMetaObject::invokeMethod(this, &ProjectStore::mergeConflictCopies, Qt::QueuedConnection);
}

void ProjectStore::setWatchTiming(const ProjectWatcher::Timing &timing)
{
    startWatching(timing);
}

void ProjectStore::setHeldRetryTiming(const platform::HeldFileRetry::Timing &timing)
{
    m_retry.setTiming(timing);
}

void ProjectStore::rewrite()
{
    // A rewrite is waiting for another program to let go of the file: its next try writes
    // what this window holds then, this change too.
    if (m_retry.isRunning() || !m_pendingRewrite)
        return;
    m_rewriteUnderWay = std::exchange(m_pendingRewrite, nullptr);
    m_retry.run([this] { return attemptSave(); });
}

platform::HeldFileRetry::Outcome ProjectStore::attemptSave()
{
    m_saveError = save();
    if (m_saveError.isEmpty())
        return platform::HeldFileRetry::Outcome::Done;
    return m_saveHeld ? platform::HeldFileRetry::Outcome::Held
                      : platform::HeldFileRetry::Outcome::Failed;
}

void ProjectStore::rewriteFinished(bool done)
{
    if (!done) {
        reportFailure(u"voq: project not saved to " + m_path + u": " + m_saveError);
        Q_EMIT saveFailed(m_saveError);
    }
    // The last try wrote every change made until then, those made while it waited too. A
    // failed one leaves them in memory, and the next save tries again.
    for (const std::shared_ptr<QPromise<bool>> &promise :
         {std::exchange(m_rewriteUnderWay, nullptr), std::exchange(m_pendingRewrite, nullptr)}) {
        if (promise) {
            promise->addResult(done);
            promise->finish();
        }
    }
}

void ProjectStore::startWatching(const ProjectWatcher::Timing &timing)
{
    // A child, so that tests find it; still owned and ended here.
    m_watcher = std::make_unique<ProjectWatcher>(m_path, timing, this);
    connect(m_watcher.get(), &ProjectWatcher::fileChanged, this, &ProjectStore::takeFromDisk);
    connect(m_watcher.get(), &ProjectWatcher::folderChanged, this,
            &ProjectStore::mergeConflictCopies);
}

void ProjectStore::takeFromDisk(const ProjectFileSnapshot &snapshot)
{
    // A file gone, or out of reach for now: what this window holds stays, and its next save
    // writes it again.
    if (snapshot.read.status != platform::StoreFileRead::Status::Read)
        return;
    ProjectFile theirs;
    try {
        theirs = ProjectFile::fromJson(snapshot.read.bytes, &m_file);
    } catch (const ProjectFileError &) {
        // Half written, cut short, or no project now: never taken. The watcher tells again
        // when the file changes.
        return;
    }
    knowHash(snapshot.hash); // of these bytes, as the watcher read them
    const QString nameBefore = m_file.name;
    const QString name = mergedName(m_baseName, m_file.name, theirs.name);
    const bool fileLacksName = name != theirs.name;
    m_baseName = theirs.name;
    ProjectSteps merged = mergeSteps(m_file.steps, theirs.steps);
    // This window holds what the file lacks: its own change not yet written, or a text that a
    // writer from an older copy left out. Written back, so the file holds every text again.
    // Only then: the file holding the same versions in another order, or another window's
    // write of this very merge, is no change, and writing it would only wake the others.
    const bool fileLacksSome = merged != canonicalSteps(theirs.steps);
    const ProjectSteps before = m_file.steps;
    m_file = std::move(theirs);
    m_file.steps = std::move(merged);
    m_file.name = name;
    reportChanges(before);
    if (name != nameBefore)
        Q_EMIT nameChanged();
    if ((fileLacksSome || fileLacksName) && !isReadOnly())
        scheduleRewrite();
}

void ProjectStore::mergeConflictCopies()
{
    // A copy merged here could be neither saved nor put away.
    if (isReadOnly())
        return;
    const QFileInfo project(m_path);
    const QString projectName = project.fileName();
    // Saves killed on a share that gives no unnamed temporaries left these.
    platform::removeStaleTemporaries(project.absolutePath(), projectName,
                                     platform::kStaleTemporaryAge);
    const ProjectSteps before = m_file.steps;
    bool merged = false;
    QStringList others;
    const QStringList copies = findConflictCopies(m_path, &others);
    for (const QString &path : std::as_const(others))
        leaveAlone(path, platform::notRegularReason(QFileInfo(path)));
    for (const QString &path : copies) {
        if (m_mergedCopies.contains(path))
            continue;
        const platform::StoreFileRead read = platform::readStoreFile(path);
        if (read.status == platform::StoreFileRead::Status::Failed)
            leaveAlone(path, read.reason);
        if (read.status != platform::StoreFileRead::Status::Read)
            continue;
        ProjectFile copy;
        try {
            copy = ProjectFile::fromJson(read.bytes);
        } catch (const ProjectFileError &) {
            continue; // not a project, or still arriving: left where it is
        }
        if (isWeakConflictCopyName(conflictCopyKind(QFileInfo(path).fileName(), projectName)) &&
            !isCopyOf(copy, m_file))
            continue;
        m_file.steps = mergeSteps(m_file.steps, copy.steps);
        m_mergedCopies.append(path);
        m_mergedCopyFiles.insert(path, read.identity);
        merged = true;
    }
    if (!merged)
        return;
    reportChanges(before);
    // The copies are put away once the file holds what they brought.
    scheduleRewrite();
}

void ProjectStore::moveMergedCopies()
{
    for (const QString &path : std::as_const(m_mergedCopies)) {
        QString error;
        if (moveIntoMergedFolder(path, &error, m_mergedCopyFiles.value(path)).isEmpty())
            leaveAlone(path, error);
    }
    m_mergedCopies.clear();
    m_mergedCopyFiles.clear();
}

void ProjectStore::leaveAlone(const QString &path, const QString &reason)
{
    // The folder is looked at again and again: one line, and one notice, is enough.
    const QString key = path + u'\n' + reason;
    if (m_leftAlone.contains(key))
        return;
    m_leftAlone.insert(key);
    reportFailure(u"voq: left alone in the project's folder: " + path + u": " + reason);
    Q_EMIT fileLeftAlone(path, reason);
}

void ProjectStore::reportChanges(const ProjectSteps &before)
{
    QList<int> changed;
    for (int i = 0; i < kProjectStepCount; ++i) {
        if (before.at(i) != m_file.steps.at(i))
            changed.append(i + 1);
    }
    if (!changed.isEmpty())
        Q_EMIT stepsChangedOnDisk(changed);
}

QString ProjectStore::save()
{
    m_saveHeld = false;
    if (isReadOnly())
        return m_readOnlyReason;
    ProjectFile merged = m_file;
    QByteArray onDisk;
    // The file holds what this window would write, as values if not byte for byte: another
    // window wrote the same merge, or an older program the same versions in its own order.
    bool holdsAll = false;
    QByteArray onDiskHash;
    try {
        // A file gone since it was opened is written again, whole, from this window's copy.
        platform::StoreFileRead read = platform::readStoreFile(m_path, std::move(m_readBuffer));
        if (read.status == platform::StoreFileRead::Status::Failed)
            throw ProjectFileError(ProjectFileError::Kind::Unreadable,
                                   u"it cannot be read (" + read.reason + u')', read.reason);
        onDisk = std::move(read.bytes);
        // Unchanged since this window last read or wrote it, as it mostly is: nothing to read
        // into steps, nothing to merge.
        if (read.status == platform::StoreFileRead::Status::Read)
            onDiskHash = ProjectWatcher::contentHash(onDisk);
        if (read.status == platform::StoreFileRead::Status::Read && onDiskHash != m_knownHash) {
            ProjectFile theirs = ProjectFile::fromJson(onDisk, &m_file);
            ProjectSteps steps = mergeSteps(m_file.steps, theirs.steps);
            holdsAll = steps == canonicalSteps(theirs.steps);
            merged = std::move(theirs);
            merged.steps = std::move(steps);
        }
    } catch (const ProjectFileError &error) {
        // Whatever took the file's place is not ours to write over.
        return u"the file on disk can no longer be read: " + error.reason();
    }
    // A new name of ours is a change the file lacks, even where its steps hold all.
    const QString fileName = merged.name;
    merged.name = mergedName(m_baseName, m_file.name, fileName);
    holdsAll = holdsAll && merged.name == fileName;
    QByteArray bytes = std::move(m_writeBuffer);
    if (holdsAll) {
        knowHash(onDiskHash);
    } else {
        merged.writeJson(bytes);
        // The file holds all of it already: writing it again would only wake other windows.
        if (bytes != onDisk) {
            if (QString error = platform::replaceFile(*m_operations, m_path, bytes);
                !error.isEmpty()) {
                m_saveHeld = m_operations->isHeld(m_path);
                m_writeBuffer = std::move(bytes);
                return error;
            }
        }
        knowContent(bytes);
    }
    // Kept for the next save, with their room.
    m_readBuffer = std::move(onDisk);
    m_writeBuffer = std::move(bytes);
    const ProjectSteps before = m_file.steps;
    const QString nameBefore = m_file.name;
    m_file = std::move(merged);
    m_baseName = m_file.name;
    reportChanges(before);
    if (m_file.name != nameBefore)
        Q_EMIT nameChanged();
    moveMergedCopies();
    return {};
}

} // namespace notes
