#pragma once

// What a colleague's copy of the program does to a shared project file, and what the file holds,
// for the tests of shared projects in every layer.
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <memory>

namespace sharedproject {

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every text the step holds, current first.
inline QStringList textsOf(const notes::StepState &step)
{
    QStringList texts;
    if (step.current)
        texts.append(step.current->text);
    for (const notes::StepRevision &conflict : step.conflicts)
        texts.append(conflict.text);
    return texts;
}

// The texts of the step's earlier versions in the file, newest first; none while it cannot be
// read as a project.
inline QStringList earlierOnDisk(const QString &path, int step)
{
    try {
        const notes::ProjectFile file = notes::ProjectFile::fromJson(fileBytes(path));
        QStringList texts;
        for (const notes::StepRevision &version : file.steps.at(step - 1).earlier)
            texts.append(version.text);
        return texts;
    } catch (const notes::ProjectFileError &) {
        return {};
    }
}

// The step's texts in the file; none while it cannot be read as a project (caught between a
// writer's write and rename, or on its way from a sync service): read again.
inline QStringList textsOnDisk(const QString &path, int step)
{
    try {
        return textsOf(notes::ProjectFile::fromJson(fileBytes(path)).steps.at(step - 1));
    } catch (const notes::ProjectFileError &) {
        return {};
    }
}

inline notes::StepRevision revisionBy(const QString &who, const QString &text,
                                      const QDateTime &at = {})
{
    return notes::StepRevision{
        text, who, at.isValid() ? at : QDateTime::currentDateTimeUtc(), notes::newRevisionId(), {}};
}

// What another copy of the program writes from `file` after its user saved `text` in `step`.
inline QByteArray savedElsewhere(QByteArrayView file, int step, const QString &who,
                                 const QString &text)
{
    notes::ProjectFile project = notes::ProjectFile::fromJson(file);
    notes::StepState &state = project.steps.at(step - 1);
    state = notes::savedStep(state, revisionBy(who, text));
    return project.toJson();
}

// What another copy of the program writes from `file` after its user renamed the project.
inline QByteArray renamedElsewhere(QByteArrayView file, const QString &name)
{
    notes::ProjectFile project = notes::ProjectFile::fromJson(file);
    project.name = name;
    return project.toJson();
}

// The file replaced in one rename, as another program replaces it.
inline bool replaceWith(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// A colleague saved `text` in `step`, from the file as it is now.
inline bool saveElsewhere(const QString &path, int step, const QString &who, const QString &text)
{
    return replaceWith(path, savedElsewhere(fileBytes(path), step, who, text));
}

// The project opened with a watcher that looks every few tens of milliseconds.
inline std::unique_ptr<notes::ProjectStore>
openWatched(const QString &path,
            std::unique_ptr<platform::StoreFileOperations> operations = nullptr)
{
    using namespace std::chrono_literals;
    std::unique_ptr<notes::ProjectStore> store =
        notes::ProjectStore::open(path, std::move(operations));
    notes::ProjectWatcher::Timing timing;
    timing.poll = 50ms;
    timing.quiet = 30ms;
    timing.longestWait = 300ms;
    store->setWatchTiming(timing);
    return store;
}

inline constexpr int kColleagueAnswerMs = 10000;

inline bool holdsAll(const QStringList &texts, const QStringList &wanted)
{
    return std::all_of(wanted.cbegin(), wanted.cend(),
                       [&texts](const QString &w) { return texts.contains(w); });
}

// One colleague's program, with a data home of its own.
class Colleague {
public:
    // `helper` is tests/platform/helper's program, which opens `project` and takes commands.
    Colleague(const QString &helper, const QString &project, const QString &dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(helper, {project});
    }
    ~Colleague()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(kColleagueAnswerMs))
            m_process.kill();
    }
    Q_DISABLE_COPY_MOVE(Colleague)

    void send(const QString &line) { m_process.write((line + u'\n').toUtf8()); }

    // The next line that starts with `prefix`, or the empty text when none comes in time.
    QString answer(const QString &prefix)
    {
        QDeadlineTimer deadline(kColleagueAnswerMs);
        for (;;) {
            while (m_process.canReadLine()) {
                QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
    }

    QStringList texts(int step) { return listOf(QStringLiteral("texts"), step); }
    // The texts of the step's earlier versions, newest first.
    QStringList earlier(int step) { return listOf(QStringLiteral("earlier"), step); }

private:
    // What the helper answers to "COMMAND STEP": texts joined by " | ".
    QStringList listOf(const QString &command, int step)
    {
        const QString prefix = command + u' ' + QString::number(step) + u' ';
        send(prefix.chopped(1));
        const QString line = answer(prefix);
        const QString list = line.mid(prefix.size());
        return list.isEmpty() ? QStringList() : list.split(QStringLiteral(" | "));
    }

    QProcess m_process;
};

} // namespace sharedproject
