#include "platform/ConflictCopies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <utility>

namespace platform {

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

QStringList findConflictCopies(const QString &projectPath)
{
    const QFileInfo project(projectPath);
    const QDir folder = project.absoluteDir();
    const QString projectName = project.fileName();
    QStringList copies;
    // Links are left alone: a service writes its copies as files, and a link may lead anywhere.
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (conflictCopyKind(name, projectName) != ConflictCopyKind::None)
            copies.append(folder.filePath(name));
    }
    return copies;
}

QString moveIntoMergedFolder(const QString &copyPath, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QFileInfo copy(copyPath);
    QDir folder = copy.absoluteDir();
    const QString merged = kMergedCopiesFolder.toString();
    if (!folder.exists(merged) && !folder.mkdir(merged))
        return fail(u"cannot create " + folder.filePath(merged));
    if (!QFileInfo(folder.filePath(merged)).isDir())
        return fail(folder.filePath(merged) + u" is not a folder");
    folder.cd(merged);

    // The views below point into this name: it must outlive them.
    const QString fileName = copy.fileName();
    const auto [stem, extension] = splitExtension(fileName);
    constexpr int kMostNames = 1000;
    for (int n = 1; n <= kMostNames; ++n) {
        const QString name =
            n == 1 ? fileName
                   : stem.toString() + u" (" + QString::number(n) + u')' + extension.toString();
        QString target = folder.filePath(name);
        // QFile::rename never replaces an existing file; the check only picks the next name.
        if (QFileInfo::exists(target))
            continue;
        QFile file(copyPath);
        if (file.rename(target))
            return target;
        if (!QFileInfo::exists(target))
            return fail(u"cannot move " + copyPath + u": " + file.errorString());
    }
    return fail(u"no free name for " + fileName + u" in " + folder.path());
}

} // namespace platform
