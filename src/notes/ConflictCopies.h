#pragma once

#include "platform/StoreFileOperations.h"

#include <QString>
#include <QStringList>
#include <QStringView>

namespace notes {

// The copies that sync services leave beside a file they could not reconcile, each named after
// the file in the service's own way.
enum class ConflictCopyKind {
    None,
    Syncthing, // name.sync-conflict-YYYYMMDD-HHMMSS-DEVICE.voq
    Nextcloud, // name (conflicted copy [user ]YYYY-MM-DD HHMMSS).voq, ownCloud's too
    Dropbox,   // name (<user>'s conflicted copy YYYY-MM-DD[ (n)]).voq
    OneDrive,  // name-COMPUTERNAME.voq
};

// What `candidate` is to the project file named `projectFileName` (both bare file names).
ConflictCopyKind conflictCopyKind(QStringView candidate, QStringView projectFileName);

// True for the kinds whose name alone could also be a project a user named so ("Intake-Q3.voq"
// beside "Intake.voq"): such a copy is merged only when its content shows that it is a copy of
// this project.
bool isWeakConflictCopyName(ConflictCopyKind kind);

// The conflict copies of the project beside it, as paths, in name order: regular files only. A
// service writes its copies as files; whatever else is named like one (a link, which may lead
// anywhere, a folder) goes to `others`, to be named as left alone.
QStringList findConflictCopies(const QString &projectPath, QStringList *others = nullptr);

// The folder, beside the project, that merged copies are moved into.
inline constexpr QStringView kMergedCopiesFolder = u".voq-merged";

// Moves a merged copy into the folder beside it, under its own name or, when a copy of that name
// is already there, its name with " (2)", " (3)"... before the extension: nothing is deleted or
// written over, whatever appears there meanwhile. Only a regular file is moved (the one read,
// when `read` is known), and only into a real folder inside the project's: a link at either
// name is left alone. The new path, or the empty text with the reason in `error`.
QString moveIntoMergedFolder(const QString &copyPath, QString *error = nullptr,
                             const platform::FileIdentity &read = {});

} // namespace notes
