#pragma once

#include "ui/PageFrame.h"

#include <QList>

class QBoxLayout;
class QHBoxLayout;
class QSpacerItem;
class QVBoxLayout;

namespace ui {
class HotRegion;
class LayeredBox;
class RaisedButton;
class SideDrawer;
class TitleMenuButton;
} // namespace ui

namespace screens {

class ProjectsMenu;

// The home page: the framework diagram with its eight hot regions, the description, and the
// two state buttons with their step menus. The bottom of the page stack. F10 or the Menu key
// opens the drawer; Alt+Down or the Menu key on a state button opens its step menu.
class MainScreen : public ui::PageFrame {
    Q_OBJECT
public:
    explicit MainScreen(QWidget *parent = nullptr);

    void goToStepScreen(int step);
    void goToStateScreen(int state);
    // A new navigation drawer. Each row closes it through `context`'s stack; the state and step
    // rows then open their pages from the home page, the report row from `context`.
    ui::SideDrawer *getDrawer(QWidget *context);

    ui::RaisedButton *stateButton(int state) const;
    // The projects control at the trailing edge of the title bar, and what its menu does.
    ui::TitleMenuButton *projectsButton() const { return m_projectsButton; }
    ProjectsMenu *projectsMenu() const { return m_projectsMenu; }

protected:
    void relayout() override;

private:
    QWidget *buildDiagram();
    QWidget *buildDescription();
    QWidget *buildStateButtons();
    void openDrawer();

    // Widgets.
    ui::LayeredBox *m_diagram = nullptr;
    QList<ui::HotRegion *> m_regions;
    QWidget *m_descriptionText = nullptr;
    QHBoxLayout *m_diagramRow = nullptr;
    QWidget *m_description = nullptr;
    QList<ui::RaisedButton *> m_stateButtons;
    QVBoxLayout *m_column = nullptr;
    QSpacerItem *m_gapBeforeDescription = nullptr;
    QSpacerItem *m_finalGap = nullptr;
    QSpacerItem *m_slack = nullptr;
    ui::TitleMenuButton *m_projectsButton = nullptr;
    ProjectsMenu *m_projectsMenu = nullptr;
};

} // namespace screens
