#pragma once

#include "support/AppFixture.h"
#include "support/TempDataHome.h"

#include "screens/MainScreen.h"
#include "screens/StepScreen.h"
#include "ui/AlertDialog.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"

#include <QAbstractButton>
#include <QApplication>

// The layers of the app named as a table row names them, and opened from the home page the way a
// user opens them: "home", "drawer", "menu" (the step menu of "Act"), "state N", "step N",
// "report" (from its drawer row) and "dialog" (the notes of Ideate).

// The popup menu on screen, if any: a window of its own.
inline ui::PopupMenu *visibleMenu()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *menu = qobject_cast<ui::PopupMenu *>(w); menu && menu->isVisible())
            return menu;
    }
    return nullptr;
}

// False when what was asked for did not open.
[[nodiscard]] inline bool openByName(AppFixture &app, const QString &where)
{
    if (where == u"home")
        return true;
    if (where == u"drawer" || where == u"report") {
        AppFixture::click(part(app.home(), QStringLiteral("leadingButton")));
        if (where == u"drawer")
            return app.top()->objectName() == u"drawer";
        for (auto *row : app.top()->findChildren<QAbstractButton *>()) {
            if (row->text() == u"VOQ Report") {
                AppFixture::click(row);
                break;
            }
        }
        return app.topTitle() == u"VOQ Report";
    }
    if (where == u"menu") {
        AppFixture::click(part(app.home()->stateButton(2), QStringLiteral("menuIcon")));
        return visibleMenu() != nullptr;
    }
    if (where == u"dialog") {
        app.home()->goToStepScreen(4);
        AppFixture::settle();
        static_cast<screens::StepScreen *>(app.top())->showNotesDialog(app.top());
        return AppFixture::waitFor([&] { return app.topAs<ui::AlertDialog>() != nullptr; });
    }
    if (where.startsWith(u"state "))
        app.home()->goToStateScreen(where.mid(6).toInt());
    else if (where.startsWith(u"step "))
        app.home()->goToStepScreen(where.mid(5).toInt());
    else
        return false;
    AppFixture::settle();
    return app.navigator()->depth() > 1;
}

// A test as a first run: a fresh, empty preference store, and no menu left open when it ends.
class FreshRun {
public:
    FreshRun() = default;
    ~FreshRun()
    {
        if (ui::PopupMenu *menu = visibleMenu())
            menu->close();
    }
    Q_DISABLE_COPY_MOVE(FreshRun)
    bool isValid() const { return m_home.isValid(); }

private:
    TempDataHome m_home;
};
