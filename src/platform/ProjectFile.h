#pragma once

#include "platform/JsonObjectText.h"
#include "platform/ProjectTypes.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <stdexcept>

namespace platform {

// A project file that cannot be opened or saved. The message is the reason in words a user can
// act on ("it is not a VOQ Guide project", "it was made by a newer version of VOQ Guide"); the
// caller adds the file's name.
class ProjectFileError : public std::runtime_error {
public:
    explicit ProjectFileError(const QString &reason);
    QString reason() const { return QString::fromUtf8(what()); }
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

    // The strict reader's verdict on the bytes of a file; throws ProjectFileError.
    static ProjectFile fromJson(QByteArrayView bytes);
    // Compact UTF-8 JSON, known members first in a fixed order, then the others as read.
    QByteArray toJson() const;
    // The same into `out`, whose room is used again (see ProjectStore's save).
    void writeJson(QByteArray &out) const;

    QString name;
    ProjectSteps steps;

private:
    // What the file held besides the known members: the objects as read, whose unknown
    // members are written back. A conflict's object goes with its revision id.
    JsonObjectText m_top;
    JsonObjectText m_stepsObject;
    std::array<JsonObjectText, kProjectStepCount> m_stepObjects;
    QHash<QString, JsonObjectText> m_conflictObjects;
};

// The member name of step `step` (1 to 6): "STEP_1" to "STEP_6".
QString projectStepName(int step);

} // namespace platform
