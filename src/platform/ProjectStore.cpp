#include "platform/ProjectStore.h"

#include "platform/StoreFileOperations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QUuid>

#include <cstdio>

#if !defined(Q_OS_WIN)
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

void reportFailure(const QString &line)
{
    std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// What the file at `path` holds, or nothing when there is no file; throws ProjectFileError
// when it is there but not a project this program can read.
std::optional<ProjectFile> readProject(const QString &path)
{
    const StoreFileRead read = readStoreFile(path);
    switch (read.status) {
    case StoreFileRead::Status::Absent:
        return std::nullopt;
    case StoreFileRead::Status::Failed:
        throw ProjectFileError(u"it cannot be read (" + read.reason + u')');
    case StoreFileRead::Status::Read:
        break;
    }
    return ProjectFile::fromJson(read.bytes);
}

StepRevision newRevision(const QString &text, const std::optional<StepRevision> &previous)
{
    StepRevision revision;
    revision.text = text;
    revision.changedBy = ProjectStore::userName();
    revision.changedAt = QDateTime::currentDateTimeUtc();
    revision.rev = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (previous) {
        revision.history = previous->history;
        revision.history.prepend(previous->rev);
        if (revision.history.size() > ProjectFile::kHistoryLimit)
            revision.history.resize(ProjectFile::kHistoryLimit);
    }
    return revision;
}

} // namespace

ProjectSteps mergeProjectSteps(const ProjectSteps &base, const ProjectSteps &ours,
                               const ProjectSteps &theirs)
{
    ProjectSteps merged;
    for (int i = 0; i < kProjectStepCount; ++i)
        merged.at(i) = ours.at(i) == base.at(i) ? theirs.at(i) : ours.at(i);
    return merged;
}

ProjectStore::ProjectStore(QString path, ProjectFile file,
                           std::unique_ptr<StoreFileOperations> operations)
    : m_path(std::move(path))
    , m_file(std::move(file))
    , m_base(m_file.steps)
    , m_operations(operations ? std::move(operations) : std::make_unique<StoreFileOperations>())
{
    m_readOnlyReason = m_operations->replaceableReason(m_path);
    // Quitting with a rewrite still queued must not lose the last save.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &ProjectStore::flush);
}

ProjectStore::~ProjectStore()
{
    flush();
}

std::unique_ptr<ProjectStore> ProjectStore::open(const QString &path,
                                                 std::unique_ptr<StoreFileOperations> operations)
{
    std::optional<ProjectFile> file = readProject(path);
    if (!file)
        throw ProjectFileError(QStringLiteral("the file does not exist"));
    // Temporaries beside the file are left alone: in a shared folder one may be a colleague's
    // save under way.
    return std::unique_ptr<ProjectStore>(new ProjectStore(QFileInfo(path).absoluteFilePath(),
                                                          std::move(*file), std::move(operations)));
}

std::unique_ptr<ProjectStore> ProjectStore::create(const QString &path, const QString &name,
                                                   const QStringList &texts,
                                                   std::unique_ptr<StoreFileOperations> operations)
{
    ProjectFile file(name);
    for (int i = 0; i < kProjectStepCount && i < texts.size(); ++i) {
        if (!texts.at(i).isEmpty())
            file.steps.at(i).current = newRevision(texts.at(i), std::nullopt);
    }
    if (!operations)
        operations = std::make_unique<StoreFileOperations>();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString error = replaceFile(*operations, absolute, file.toJson());
    if (!error.isEmpty())
        throw ProjectFileError(u"it cannot be written (" + error + u')');
    return std::unique_ptr<ProjectStore>(
        new ProjectStore(absolute, std::move(file), std::move(operations)));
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

QFuture<bool> ProjectStore::writeText(int step, const QString &text)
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
    // Saving what is already there makes no new revision, so a colleague's copy sees no change.
    if (!(state.current && state.current->text == text && state.conflicts.isEmpty()) &&
        !(!state.current && text.isEmpty()))
        state.current = newRevision(text, state.current);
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
}

void ProjectStore::rewrite()
{
    const std::shared_ptr<QPromise<bool>> promise = std::exchange(m_pendingRewrite, nullptr);
    if (!promise)
        return;
    const QString error = save();
    if (!error.isEmpty()) {
        reportFailure(u"voq: project not saved to " + m_path + u": " + error);
        Q_EMIT saveFailed(error);
    }
    promise->addResult(error.isEmpty());
    promise->finish();
}

QString ProjectStore::save()
{
    if (isReadOnly())
        return m_readOnlyReason;
    ProjectFile merged = m_file;
    try {
        // A file gone since it was opened is written again, whole, from this window's copy.
        if (std::optional<ProjectFile> theirs = readProject(m_path)) {
            ProjectSteps steps = mergeProjectSteps(m_base, m_file.steps, theirs->steps);
            merged = std::move(*theirs);
            merged.steps = std::move(steps);
        }
    } catch (const ProjectFileError &error) {
        // Whatever took the file's place is not ours to write over.
        return u"the file on disk can no longer be read: " + error.reason();
    }
    if (QString error = replaceFile(*m_operations, m_path, merged.toJson()); !error.isEmpty())
        return error;
    m_file = std::move(merged);
    m_base = m_file.steps;
    return {};
}

} // namespace platform
