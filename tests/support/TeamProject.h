#pragma once

// The real window over a fresh data home, with the project a team left open in it
// (sharedproject::writeTeamProject), for the pages' tests of who wrote what.
#include "support/AppFixture.h"
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"

#include "notes/Projects.h"

#include <QDateTime>
#include <QTemporaryDir>

struct TeamProjectWindow {
    // When ann and bob saved: 17 Dec 2026, 09:30 in local time, wherever the test runs.
    const QDateTime changedAt = QDateTime(QDate(2026, 12, 17), QTime(9, 30)).toUTC();
    TempDataHome home;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Intake.voq"));
    AppFixture app{QSize(1280, 800)};

    TeamProjectWindow() = default;
    // The project closes with the test, so the next one starts with My notes.
    ~TeamProjectWindow() { notes::Projects::instance()->resetForTesting(); }
    Q_DISABLE_COPY_MOVE(TeamProjectWindow)

    // Writes the project and opens it; false when either failed.
    [[nodiscard]] bool open()
    {
        return home.isValid() && folder.isValid() &&
               sharedproject::writeTeamProject(path, changedAt) &&
               notes::Projects::instance()->open(path).isEmpty();
    }
};
