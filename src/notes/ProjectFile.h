#pragma once

#include "notes/JsonObjectText.h"
#include "notes/ProjectTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <stdexcept>

namespace notes {

// A project file that cannot be opened or saved. Its kind says what the file is or is not, in
// words a user can act on (summary()); its reason is the whole technical account, and its
// detail what the reader or the system found ("not a JSON object: expected { at byte 0").
class ProjectFileError : public std::runtime_error {
public:
    enum class Kind {
        Other,       // none of those below: the file cannot be opened, the reason says why
        Missing,     // there is no file
        Unreadable,  // it is there but cannot be read (permission, a folder in its place)
        NotAProject, // not JSON, or JSON of another program
        Newer,       // a project of a format this version does not know yet
        Damaged,     // a project whose members are not what the format says
        TooLarge,    // larger than any project the program would write
        Unwritable,  // it cannot be written (a new project, a copy of My notes)
        OpenNow,     // it is the project open in this window
    };

    // An error of no kind of its own: the user is told the file cannot be opened.
    explicit ProjectFileError(const QString &reason);
    ProjectFileError(Kind kind, const QString &reason, const QString &detail = {});

    Kind kind() const { return m_kind; }
    QString reason() const { return QString::fromUtf8(what()); }
    // What the reader or the system found; empty where the summary says it all (no file). An
    // error of no kind of its own has its reason here.
    QString detail() const { return m_detail; }
    // What the file is or is not, to follow its name ("“a.voq” is not a VOQ Guide project"):
    // "is not a VOQ Guide project", "does not exist", "cannot be read: permission denied".
    QString summary() const;

private:
    Kind m_kind;
    QString m_detail;
};

// The content of a `.voq` file: the project's name and its six steps, plus every member the
// program does not know, at any level, kept as it was read so that a save writes it back
// unchanged. Its persisted form is described in docs/PROJECT-FORMAT.md.
class ProjectFile {
public:
    static constexpr QStringView kFormat = u"voq-project";
    static constexpr int kVersion = 1;
    static constexpr QStringView kSuffix = u"voq";

    ProjectFile() = default;
    explicit ProjectFile(QString name);

    // The strict reader's verdict on the bytes of a file; throws ProjectFileError. A step whose
    // object holds the same bytes as when `known` read it is taken from `known` as it was read
    // then, not decoded again: a colleague's save of one step leaves the other megabytes alone.
    static ProjectFile fromJson(QByteArrayView bytes, const ProjectFile *known = nullptr);
    // Compact UTF-8 JSON, known members first in a fixed order, then the others as read.
    QByteArray toJson() const;
    // The same into `out`, whose room is used again (see ProjectStore's save).
    void writeJson(QByteArray &out) const;

    QString name;
    ProjectSteps steps;

private:
    // What the file held besides the known members: the objects as read, whose unknown
    // members are written back. A conflict's or an earlier version's object goes with its
    // revision id, so that it travels with the version from one list to the other.
    JsonObjectText m_top;
    JsonObjectText m_stepsObject;
    std::array<JsonObjectText, kProjectStepCount> m_stepObjects;
    QHash<QString, JsonObjectText> m_versionObjects;

    // Each step as the file held it when read: the hash of its object's bytes (empty when there
    // was none), what they were read into, and its conflicts' and earlier versions' objects in
    // their order.
    struct ReadStep {
        QByteArray hash;
        StepState state;
        QList<JsonObjectText> conflictObjects;
        QList<JsonObjectText> earlierObjects;
    };
    void readStep(int step, const JsonObjectText::Member &member, const ProjectFile *known);
    // The list of versions in the step's member `name` (conflicts or earlier), their objects
    // appended to `objects`.
    QList<StepRevision> readVersions(const JsonObjectText &object, const QString &name,
                                     const QString &stepName, QList<JsonObjectText> &objects);
    std::array<ReadStep, kProjectStepCount> m_readSteps;

    // A list of versions as JSON, and the list it was last written from; it depends on nothing
    // else that may change, since the versions' objects are only ever set by reading.
    struct WrittenVersions {
        QList<StepRevision> revisions;
        QByteArray json;
    };
    QByteArray versionsJson(const QList<StepRevision> &revisions, WrittenVersions &written) const;
    mutable std::array<WrittenVersions, kProjectStepCount> m_writtenConflicts;
    mutable std::array<WrittenVersions, kProjectStepCount> m_writtenEarlier;
};

// The member name of step `step` (1 to 6): "STEP_1" to "STEP_6".
QString projectStepName(int step);

} // namespace notes
