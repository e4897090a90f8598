#include "MyApp.h"

#include "Theme.h"
#include "screens/MainScreen.h"
#include "tools/DataManager.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"
#include "ui/PageFrame.h"

#include <QApplication>
#include <QLocale>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <cstdio>

using screens::MainScreen;
using tools::DataEvents;
using tools::DataManager;

void MyApp::applyTheme(QApplication &app)
{
    // One look on every system: the same style everywhere, light, with the primary colour for
    // selections and focus.
    // The kit's transitions take their pace from the style; tests slow it to a stop there.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new ui::AnimationStyle(fusion));
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Highlight, QColor(kPrimaryColor));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0xDD000000));
    pal.setColor(QPalette::WindowText, QColor(0xDD000000));
    app.setPalette(pal);

    QFont font = app.font();
#if defined(Q_OS_WIN)
    // Windows' own sans-serif, then the one wine ships: wine has neither Segoe UI nor Arial, and
    // would otherwise fall back to a serif. Linux keeps the system's default family.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Tahoma")});
#endif
    font.setPixelSize(14);
    app.setFont(font);

    // The only supported locale; the toolkit's own labels come in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

MyApp::MyApp(QWidget *parent, std::optional<platform::OperatingSystem> system)
    : QWidget(parent)
    , m_navigator(new ui::Navigator(new MainScreen, this))
    , m_system(system)
{
    setObjectName(QStringLiteral("window"));
    m_navigator->setNoticeTopInset(ui::PageFrame::kTitleBarHeight);
    connect(DataManager::events(), &DataEvents::saveFailed, this,
            [this] { m_navigator->showNotice(QString::fromUtf8(kSaveFailedText)); });
}

MyApp::~MyApp() = default;

platform::OperatingSystem MyApp::operatingSystem() const
{
    return m_system.value_or(platform::currentOperatingSystem());
}

MainScreen *MyApp::home() const
{
    return static_cast<MainScreen *>(m_navigator->home());
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}
