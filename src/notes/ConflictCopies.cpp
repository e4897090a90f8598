#include "notes/ConflictCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <array>
#include <cerrno>
#include <utility>

#if defined(Q_OS_WIN)
#include "platform/windows/StoreFileAccess.h"
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace notes {

namespace {

// What each service puts between the file's name and its extension. Digits are spelled [0-9]:
// \d would take any script's digits, which no service writes.
struct Marker {
    ConflictCopyKind kind;
    QStringView pattern;
};

constexpr std::array kMarkers{
    // Seven characters of the device's id, upper-case letters and digits.
    Marker{ConflictCopyKind::Syncthing, u"\\.sync-conflict-[0-9]{8}-[0-9]{6}-[A-Z0-9]{7}"},
    // Newer clients put the user's name before the date.
    Marker{ConflictCopyKind::Nextcloud,
           u" \\(conflicted copy (?:[^()/\\\\]+ )?[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{6}\\)"},
    // A second copy on the same day gets a number of its own.
    Marker{ConflictCopyKind::Dropbox, u" \\([^()/\\\\]+['\u2019]s conflicted copy "
                                      u"[0-9]{4}-[0-9]{2}-[0-9]{2}(?: \\([0-9]+\\))?\\)"},
    // A Windows computer name: up to 15 letters, digits and hyphens, upper case as Windows
    // shows it, with at least one letter ("Intake-2024" is a year, not a computer).
    Marker{ConflictCopyKind::OneDrive, u"-(?=[A-Z0-9-]*[A-Z])[A-Z0-9][A-Z0-9-]{0,14}"},
};

// The file's name before its last dot, and the rest; a leading dot starts no extension.
std::pair<QStringView, QStringView> splitExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot <= 0)
        return {fileName, {}};
    return {fileName.left(dot), fileName.mid(dot)};
}

enum class Move {
    Done,
    NameTaken, // something of that name is there already: the next name is tried
    Failed,
};

#if !defined(Q_OS_WIN)
// `name` in `from` renamed to `target` in `to`, never over something already there, nor through
// a link at either name.
Move renameWithoutReplacing(int from, const char *name, int to, const char *target)
{
#if defined(RENAME_NOREPLACE)
    if (::renameat2(from, name, to, target, RENAME_NOREPLACE) == 0)
        return Move::Done;
    if (errno == EEXIST)
        return Move::NameTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Move::Failed;
#endif
    // A file system that cannot rename so: a second name, made without replacing, then the first
    // one removed.
    if (::linkat(from, name, to, target, 0) == 0) {
        ::unlinkat(from, name, 0);
        return Move::Done;
    }
    if (errno == EEXIST)
        return Move::NameTaken;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
        return Move::Failed;
    // Nor make a second name (FAT, some shares): a rename after a look, which only a file made in
    // the moment between the two could meet.
    struct stat info {};
    if (::fstatat(to, target, &info, AT_SYMLINK_NOFOLLOW) == 0)
        return Move::NameTaken;
    if (errno != ENOENT)
        return Move::Failed;
    return ::renameat(from, name, to, target) == 0 ? Move::Done : Move::Failed;
}
#endif

} // namespace

ConflictCopyKind conflictCopyKind(QStringView candidate, QStringView projectFileName)
{
    const auto [stem, extension] = splitExtension(projectFileName);
    if (stem.isEmpty() || candidate.size() <= projectFileName.size() ||
        !candidate.startsWith(stem) || !candidate.endsWith(extension))
        return ConflictCopyKind::None;
    const QStringView middle =
        candidate.mid(stem.size(), candidate.size() - stem.size() - extension.size());
    for (const Marker &marker : kMarkers) {
        const QRegularExpression expression(
            QRegularExpression::anchoredPattern(marker.pattern.toString()));
        if (expression.match(middle).hasMatch())
            return marker.kind;
    }
    return ConflictCopyKind::None;
}

bool isWeakConflictCopyName(ConflictCopyKind kind)
{
    return kind == ConflictCopyKind::OneDrive;
}

QStringList findConflictCopies(const QString &projectPath, QStringList *others)
{
    const QFileInfo project(projectPath);
    const QDir folder = project.absoluteDir();
    const QString projectName = project.fileName();
    QStringList copies;
    const QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (conflictCopyKind(entry.fileName(), projectName) == ConflictCopyKind::None)
            continue;
        if (entry.isFile() && !entry.isSymLink())
            copies.append(entry.filePath());
        else if (others)
            others->append(entry.filePath());
    }
    return copies;
}

QString moveIntoMergedFolder(const QString &copyPath, QString *error,
                             const platform::FileIdentity &read)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QFileInfo copy(copyPath);
    const QDir folder = copy.absoluteDir();
    const QString merged = kMergedCopiesFolder.toString();
    const QString mergedPath = folder.filePath(merged);
    const QString notAFolder = mergedPath + u" is not a folder but a link or a file";
    // The views below point into this name: it must outlive them.
    const QString fileName = copy.fileName();

#if defined(Q_OS_WIN)
    Q_UNUSED(read) // the file's index is not looked at again here
    if (platform::windows::isReparsePoint(copyPath))
        return fail(copyPath + u": " + platform::linkRefusedReason());
    if (!folder.exists(merged) && !folder.mkdir(merged))
        return fail(u"cannot create " + mergedPath);
    if (platform::windows::isReparsePoint(mergedPath) || !QFileInfo(mergedPath).isDir())
        return fail(notAFolder);
    QString reason;
    // QFile::rename never replaces an existing file (MoveFileEx without replacing).
    auto move = [&copyPath, &reason](const QString &target) {
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            return Move::NameTaken;
        QFile file(copyPath);
        if (file.rename(target))
            return Move::Done;
        if (QFileInfo::exists(target))
            return Move::NameTaken;
        reason = file.errorString();
        return Move::Failed;
    };
#else
    // Every step is taken relative to the folders as opened, never through a link.
    const int dir =
        ::open(QFile::encodeName(folder.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return fail(u"cannot move " + copyPath + u": " + qt_error_string(errno));
    const auto closeFolder = qScopeGuard([dir] { ::close(dir); });
    const QByteArray nativeName = QFile::encodeName(fileName);
    struct stat info {};
    if (::fstatat(dir, nativeName.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(u"cannot move " + copyPath + u": " + qt_error_string(errno));
    if (!S_ISREG(info.st_mode))
        return fail(copyPath + u": " + platform::notRegularReason(info.st_mode));
    if (read.isKnown() &&
        read != platform::FileIdentity{quint64(info.st_dev), quint64(info.st_ino)})
        return fail(copyPath + u": another file took its name since it was merged");
    const QByteArray nativeMerged = QFile::encodeName(merged);
    if (::mkdirat(dir, nativeMerged.constData(), 0777) != 0 && errno != EEXIST)
        return fail(u"cannot create " + mergedPath + u": " + qt_error_string(errno));
    const int into =
        ::openat(dir, nativeMerged.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (into < 0)
        return fail(errno == ELOOP || errno == ENOTDIR
                        ? notAFolder
                        : u"cannot open " + mergedPath + u": " + qt_error_string(errno));
    const auto closeMerged = qScopeGuard([into] { ::close(into); });
    QString reason;
    auto move = [dir, into, &nativeName, &reason](const QString &target) {
        const QByteArray nativeTarget = QFile::encodeName(QFileInfo(target).fileName());
        const Move moved =
            renameWithoutReplacing(dir, nativeName.constData(), into, nativeTarget.constData());
        if (moved == Move::Failed)
            reason = qt_error_string(errno);
        return moved;
    };
#endif

    const auto [stem, extension] = splitExtension(fileName);
    constexpr int kMostNames = 1000;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString name =
            n == 1 ? fileName
                   : stem.toString() + u" (" + QString::number(n) + u')' + extension.toString();
        QString target = QDir(mergedPath).filePath(name);
        switch (move(target)) {
        case Move::Done:
            return target;
        case Move::NameTaken:
            continue;
        case Move::Failed:
            return fail(u"cannot move " + copyPath + u": " + reason);
        }
    }
    return fail(u"no free name for " + fileName + u" in " + mergedPath);
}

} // namespace notes
