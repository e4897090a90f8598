#include "screens/MainScreen.h"

#include "content/ContentsManager.h"
#include "screens/DeviceManager.h"
#include "screens/ImageManager.h"
#include "screens/ProjectsMenu.h"
#include "screens/ReportScreen.h"
#include "screens/StateScreen.h"
#include "screens/StepScreen.h"
#include "ui/Accent.h"
#include "ui/HotRegion.h"
#include "ui/HtmlView.h"
#include "ui/IconButton.h"
#include "ui/Icons.h"
#include "ui/ImageView.h"
#include "ui/InteractionLook.h"
#include "ui/LayeredBox.h"
#include "ui/Navigator.h"
#include "ui/PopupMenu.h"
#include "ui/RaisedButton.h"
#include "ui/SideDrawer.h"
#include "ui/TextRow.h"
#include "ui/TitleMenuButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include <array>
#include <functional>

using content::ContentsManager;
using content::steps_titles;
using screens::DeviceManager;
using screens::ImageManager;

namespace screens {

namespace {

// The state buttons carry this blue as a fixed colour of their own, not read from the theme.
constexpr QRgb kStateButtonColor = 0xFF0D47A1;
constexpr int kBodyInset = 20;
constexpr int kGap = 20;
constexpr int kDiagramSideInset = 100; // landscape desktop windows only
constexpr int kBarWidth = 3;
constexpr int kBarGap = 15;
constexpr int kStateButtonGap = 7;
constexpr int kStateLabelPixelSize = 15;
constexpr int kStateLabelInset = 8;
constexpr int kMenuIconSize = 30;
constexpr int kMenuIconRightInset = 5;
constexpr int kMenuIconLabelGap = 4; // the least space between a label and the icon
// Room around the icon for the focus ring: the icon is a white disc that fills its size, and a
// ring drawn over its edge would lie white on white and dark on the blue, where neither shows.
constexpr int kMenuIconRingRoom = 3;
constexpr int kMenuEntryHeight = 48;
constexpr int kMenuEntryPixelSize = 16;
constexpr qreal kDrawerElevation = 16;
constexpr int kDrawerTopGap = 30;
constexpr int kDrawerRowHeight = 56;
constexpr int kDrawerTitlePixelSize = 18;
constexpr int kDrawerStepPixelSize = 16;

// Rows of the middle band: current state, the six steps, desired state.
struct Region {
    int weight;
    const char16_t *name;
    int state; // opens this state page, or 0
    int step;  // opens this step page, or 0
};
constexpr std::array<Region, 8> kRegions{{
    {2, u"Current State", 1, 0},
    {5, u"Discover", 0, 1},
    {7, u"Define", 0, 2},
    {7, u"Frame", 0, 3},
    {7, u"Ideate", 0, 4},
    {7, u"Translate", 0, 5},
    {5, u"Implement", 0, 6},
    {2, u"Desired State", 2, 0},
}};

QFont boldFont(const QFont &base, int px)
{
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(QFont::Bold);
    return f;
}

QColor stepColor(int step)
{
    return QColor::fromRgba(ContentsManager::colors().at(step - 1));
}

QWidget *coloredBar(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setFixedWidth(kBarWidth);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, ui::accentColor(parent));
    bar->setPalette(pal);
    bar->setAutoFillBackground(true);
    return bar;
}

// Alt+Down and the Menu key open a step menu from its state button as from its icon, as they open
// a drop-down list: they are the menu's, not the drawer's, while the focus is on either.
class MenuKeys final : public QObject {
public:
    MenuKeys(QAbstractButton *menuIcon, QWidget *watched)
        : QObject(watched)
        , m_menuIcon(menuIcon)
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            const bool opens = (key->key() == Qt::Key_Menu && mods == Qt::NoModifier) ||
                               (key->key() == Qt::Key_Down && mods == Qt::AltModifier);
            if (opens) {
                key->accept();
                if (event->type() == QEvent::KeyPress)
                    m_menuIcon->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractButton *m_menuIcon;
};

// A state button with the icon of its step menu over its right end. The icon is a child of the
// button, so a click on it never reaches the button underneath.
class StateButton : public ui::RaisedButton {
public:
    StateButton(const QString &text, const QString &stateWord, QWidget *parent)
        : ui::RaisedButton(text, parent)
    {
        m_menuIcon = new ui::IconButton(ui::Icons::dropDownCircle(Qt::white),
                                        kMenuIconSize + 2 * kMenuIconRingRoom, kMenuIconSize,
                                        Qt::white, this);
        m_menuIcon->setObjectName(QStringLiteral("menuIcon"));
        const QString menuName = u"Steps of " + stateWord;
        m_menuIcon->setAccessibleName(menuName);
        m_menuIcon->setToolTip(menuName);
        ui::setAccessibleRole(m_menuIcon, QAccessible::ButtonMenu);
        new MenuKeys(m_menuIcon, this);
        new MenuKeys(m_menuIcon, m_menuIcon);
        // The label never runs under the icon: it wraps first, and the button grows taller.
        setEndRoom(kMenuIconRightInset + kMenuIconSize + kMenuIconLabelGap);
    }
    ui::IconButton *menuIcon() const { return m_menuIcon; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        ui::RaisedButton::resizeEvent(event);
        const QRect shape = shapeRect();
        // The icon itself stands 5 in from the right edge; its ring's room lies around it.
        m_menuIcon->move(shape.right() + 1 - kMenuIconRightInset - kMenuIconSize -
                             kMenuIconRingRoom,
                         shape.top() + (shape.height() - m_menuIcon->height()) / 2);
    }

private:
    ui::IconButton *m_menuIcon;
};

} // namespace

MainScreen::MainScreen(QWidget *parent)
    : ui::PageFrame(parent)
{
    setObjectName(QStringLiteral("MainScreen"));
    setTitle(QStringLiteral("VOQ App"));
    setTitleBarColor(ui::accentColor(this));
    setLeading(Leading::Menu);
    connect(this, &ui::PageFrame::menuRequested, this, &MainScreen::openDrawer);
    // The keys that open a window's menu open the drawer, while the keyboard is on this page.
    for (const auto key : {Qt::Key_F10, Qt::Key_Menu}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &MainScreen::openDrawer);
    }

    // What the notes are kept in: the open project's name, and the menu of projects.
    m_projectsButton = new ui::TitleMenuButton;
    m_projectsButton->setObjectName(QStringLiteral("projectsButton"));
    addTrailingWidget(m_projectsButton);
    m_projectsMenu = new ProjectsMenu(this, m_projectsButton);
    m_projectsMenu->setObjectName(QStringLiteral("projectsMenuActions"));
    const auto addProjectKey = [this](QKeySequence::StandardKey key,
                                      const std::function<void()> &action) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // Only while the home page is what the user looks at, with nothing over it.
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            const ui::Navigator *nav = ui::Navigator::of(this);
            if (!nav || nav->top() == this)
                action();
        });
    };
    addProjectKey(QKeySequence::New, [this] { m_projectsMenu->newProject(); });
    addProjectKey(QKeySequence::Open, [this] { m_projectsMenu->openProject(); });

    m_column = new QVBoxLayout(body());
    m_column->setContentsMargins(kBodyInset, 0, kBodyInset, 0);
    m_column->setSpacing(0);
    m_column->addSpacing(kGap);
    m_diagramRow = new QHBoxLayout;
    m_diagramRow->setContentsMargins(0, 0, 0, 0);
    m_diagramRow->addWidget(buildDiagram());
    m_column->addLayout(m_diagramRow);
    m_gapBeforeDescription = new QSpacerItem(0, kGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(m_gapBeforeDescription);
    m_column->addWidget(buildDescription(), 1);
    m_column->addSpacing(kGap);
    m_column->addWidget(buildStateButtons());
    m_finalGap = new QSpacerItem(0, kGap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(m_finalGap);
    // Takes the slack when there is no description, so the column ends with the buttons.
    m_slack = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_column->addSpacerItem(m_slack);

    // Reading order: the diagram left to right, the description, then each state button followed
    // by its menu.
    QList<QWidget *> order(m_regions.cbegin(), m_regions.cend());
    order.append(m_descriptionText);
    for (ui::RaisedButton *button : std::as_const(m_stateButtons))
        order << button << static_cast<StateButton *>(button)->menuIcon();
    setReadingOrder(order);
}

QWidget *MainScreen::buildDiagram()
{
    auto *layer = new QWidget;
    layer->setObjectName(QStringLiteral("hotRegions"));
    auto *band = new QVBoxLayout(layer);
    band->setContentsMargins(0, 0, 0, 0);
    band->setSpacing(0);
    // The top and bottom eighths stay inert; the middle six eighths hold the regions.
    band->addStretch(1);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    band->addLayout(row, 6);
    band->addStretch(1);
    for (const Region &r : kRegions) {
        auto *region = new ui::HotRegion(ui::accentColor(this), layer);
        const QString name = QString::fromUtf16(r.name);
        region->setObjectName(u"region_" + name);
        // A region shows no text: a screen reader hears what it opens.
        region->setAccessibleName(r.step ? name + QStringLiteral(", step %1").arg(r.step) : name);
        region->setToolTip(name);
        m_regions.append(region);
        row->addWidget(region, r.weight);
        const int state = r.state;
        const int step = r.step;
        connect(region, &ui::HotRegion::clicked, this, [this, state, step] {
            if (state)
                goToStateScreen(state);
            else
                goToStepScreen(step);
        });
    }
    ui::ImageView *picture = ImageManager::getAssetImage();
    picture->setBackdrop(QColor::fromRgba(kBackground));
    m_diagram = new ui::LayeredBox(picture, layer);
    m_diagram->setObjectName(QStringLiteral("diagramBox"));
    return m_diagram;
}

QWidget *MainScreen::buildDescription()
{
    m_description = new QWidget;
    m_description->setObjectName(QStringLiteral("descriptionPanel"));
    auto *row = new QHBoxLayout(m_description);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *text = new ui::HtmlView(m_description);
    text->setObjectName(QStringLiteral("description"));
    text->setAccessibleName(QStringLiteral("VOQ Description"));
    text->setFragment(ContentsManager::main_description());
    m_descriptionText = text;
    row->addWidget(coloredBar(m_description));
    row->addSpacing(kBarGap);
    row->addWidget(text, 1);
    row->addSpacing(kBarGap);
    row->addWidget(coloredBar(m_description));
    return m_description;
}

QWidget *MainScreen::buildStateButtons()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("stateButtons"));
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kStateButtonGap);
    struct Spec {
        const char16_t *label;
        int state;
    };
    const Spec specs[] = {{u"Understand\n(Current State)", 1}, {u"Act\n(Desired State)", 2}};
    for (const Spec &spec : specs) {
        const QString label = QString::fromUtf16(spec.label);
        auto *button = new StateButton(label, label.section(u'\n', 0, 0), holder);
        button->setObjectName(QStringLiteral("stateButton%1").arg(spec.state));
        // One line for a screen reader: "Understand (Current State)".
        button->setAccessibleName(QString(label).replace(u'\n', u' '));
        button->setBackground(QColor::fromRgba(kStateButtonColor));
        button->setFontPixelSize(kStateLabelPixelSize);
        button->setLabelInsets(
            QMargins(kStateLabelInset, kStateLabelInset, kStateLabelInset, kStateLabelInset));
        const int state = spec.state;
        connect(button, &ui::RaisedButton::clicked, this,
                [this, state] { goToStateScreen(state); });
        const int firstStep = content::firstStepOf(state);
        connect(button->menuIcon(), &ui::IconButton::clicked, this, [this, button, firstStep] {
            auto *menu = new ui::PopupMenu(button->menuIcon());
            for (int step = firstStep; step < firstStep + content::kStepsPerState; ++step) {
                menu->addEntry(steps_titles.at(step - 1).toString(), step,
                               boldFont(font(), kMenuEntryPixelSize), stepColor(step),
                               kMenuEntryHeight);
            }
            connect(menu, &ui::PopupMenu::triggered, this, &MainScreen::goToStepScreen);
            menu->popup();
        });
        row->addWidget(button, 1);
        m_stateButtons.append(button);
    }
    return holder;
}

ui::RaisedButton *MainScreen::stateButton(int state) const
{
    return m_stateButtons.value(state - 1);
}

void MainScreen::relayout()
{
    const bool mobileLandscape = DeviceManager::isMobileLandscape(this);
    const bool landscape = DeviceManager::isLandscape(this);
    const int side = landscape && !mobileLandscape ? kDiagramSideInset : 0;
    m_diagramRow->setContentsMargins(side, 0, side, 0);

    // On a phone turned sideways the description and the gaps around it give way.
    m_description->setVisible(!mobileLandscape);
    const int gap = mobileLandscape ? 0 : kGap;
    m_gapBeforeDescription->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_finalGap->changeSize(0, gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    m_slack->changeSize(0, 0, QSizePolicy::Minimum,
                        mobileLandscape ? QSizePolicy::Expanding : QSizePolicy::Fixed);
    m_column->invalidate();
}

void MainScreen::goToStepScreen(int step)
{
    StepScreen::start(this, step);
}

void MainScreen::goToStateScreen(int state)
{
    StateScreen::start(this, state);
}

void MainScreen::openDrawer()
{
    if (ui::Navigator *nav = ui::Navigator::of(this))
        nav->push(getDrawer(this), ui::Navigator::LayerKind::Overlay);
}

ui::SideDrawer *MainScreen::getDrawer(QWidget *context)
{
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("drawerList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *gap = new QWidget(list);
    gap->setObjectName(QStringLiteral("drawerGap"));
    gap->setFixedHeight(kDrawerTopGap);
    column->addWidget(gap);

    auto *drawer = new ui::SideDrawer(list, kDrawerElevation);
    const QString indent(5, u' ');
    auto addRow = [&](const QString &text, int px, QColor color,
                      const std::function<void()> &open) {
        auto *row = new ui::TextRow(text, kDrawerRowHeight, list);
        // The indent of the step rows is for the eye.
        row->setAccessibleName(text.trimmed());
        row->setFont(boldFont(font(), px));
        row->setTextColor(color);
        column->addWidget(row);
        connect(row, &ui::TextRow::clicked, this, [context, open] {
            // The drawer is closed before the page is pushed, so the new page lies directly
            // over the home page and closing it shows the home page with the drawer gone.
            if (ui::Navigator *nav = ui::Navigator::of(context))
                nav->pop();
            if (open)
                open();
        });
    };
    auto stepRow = [&](int step) {
        addRow(indent + steps_titles.at(step - 1).toString(), kDrawerStepPixelSize, stepColor(step),
               [this, step] { goToStepScreen(step); });
    };
    addRow(QStringLiteral("VOQ Description"), kDrawerTitlePixelSize, {}, {});
    addRow(QStringLiteral("Understand (Current State)"), kDrawerTitlePixelSize, {},
           [this] { goToStateScreen(1); });
    for (int step = content::firstStepOf(1); step < content::firstStepOf(2); ++step)
        stepRow(step);
    addRow(QStringLiteral("Act (Desired State)"), kDrawerTitlePixelSize, {},
           [this] { goToStateScreen(2); });
    for (int step = content::firstStepOf(2); step <= content::kStepCount; ++step)
        stepRow(step);
    addRow(QStringLiteral("VOQ Report"), kDrawerTitlePixelSize, {},
           [context] { ReportScreen::start(context); });
    addRow(QStringLiteral("About Us"), kDrawerTitlePixelSize, {}, {});
    addRow(QStringLiteral("Contact Us"), kDrawerTitlePixelSize, {}, {});
    column->addStretch(1);
    return drawer;
}

} // namespace screens
