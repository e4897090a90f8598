#pragma once

#include <QWidget>

class QApplication;
class MainScreen;

namespace ui {
class Navigator;
}

// The application: its theme and locale, and the one window, which holds the page stack with
// the home page at its bottom.
class MyApp : public QWidget {
    Q_OBJECT
public:
    static constexpr auto kSaveFailedText = "Your notes could not be saved to disk.";

    // Theme, locale and fonts for the whole process; call once, before any widget exists.
    static void applyTheme(QApplication &app);

    explicit MyApp(QWidget *parent = nullptr);
    ~MyApp() override;

    ui::Navigator *navigator() const { return m_navigator; }
    MainScreen *home() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Widgets.
    ui::Navigator *m_navigator;
};
