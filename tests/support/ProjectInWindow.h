#pragma once

// A project through the real window, for the tests of a step's shared notes: a fresh data home
// with an empty project file in a folder of its own, and the step's notes dialog opened as a
// user opens it.
#include "support/AppFixture.h"
#include "support/TempDataHome.h"

#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "screens/MainScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/RaisedButton.h"

#include <QTemporaryDir>

#include <optional>

// The project named "Intake" in `Intake.voq`, not open until the test opens it; whatever is open
// is closed when it goes, before its folder is removed.
class TempProject {
public:
    TempProject() { notes::ProjectStore::create(path(), QStringLiteral("Intake")); }
    ~TempProject() { notes::Projects::instance()->resetForTesting(); }
    Q_DISABLE_COPY_MOVE(TempProject)

    bool isValid() const { return m_home.isValid() && m_folder.isValid(); }
    QString path() const { return m_folder.filePath(QStringLiteral("Intake.voq")); }

private:
    TempDataHome m_home;
    QTemporaryDir m_folder;
};

// Opens step `step`'s page and presses "Add Notes": the notes dialog once it is on top, or null.
inline ui::AlertDialog *openNotesDialog(AppFixture &app, int step)
{
    app.home()->goToStepScreen(step);
    AppFixture::settle();
    auto *page = app.topAs<screens::StepScreen>();
    if (!page)
        return nullptr;
    AppFixture::click(part<ui::RaisedButton>(page, QStringLiteral("addNotes")));
    if (!AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; }))
        return nullptr;
    return app.topAs<ui::AlertDialog>();
}
