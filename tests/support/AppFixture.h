#pragma once

#include "app/MyApp.h"
#include "notes/Projects.h"
#include "support/KitTest.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"

#include <QApplication>
#include <QLabel>
#include <QSize>
#include <QTest>

#include <functional>
#include <memory>

class QAbstractButton;
class QScrollBar;

// The real window at a given logical size, shown on the offscreen platform, optionally
// pretending the system is a phone's. Animations are off, so every push and pop is final.
class AppFixture {
public:
    // The longest wait for the window to be shown or to become active.
    static constexpr int kWindowWaitMs = 30000;

    explicit AppFixture(QSize size, bool phone = false);
    ~AppFixture();
    Q_DISABLE_COPY_MOVE(AppFixture)

    MyApp &window() { return *m_window; }
    ui::Navigator *navigator() const { return m_window->navigator(); }
    screens::MainScreen *home() const { return m_window->home(); }
    QWidget *top() const { return navigator()->top(); }
    template<class T>
    T *topAs() const
    {
        return qobject_cast<T *>(top());
    }

    void resize(QSize size);
    // The title shown in the title bar of the page on top.
    QString topTitle() const;

    // Lets posted events (layout requests, queued completions) run.
    static void settle();
    // False when the condition is still not met after the time: check it, or the test goes on
    // against a page that never came.
    [[nodiscard]] static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000);
    // A left click at `pos` in `widget` coordinates (its centre by default), then settle().
    static void click(QWidget *widget, QPoint pos = {});
    // Turns the mouse wheel over a scroll area's `viewport` until `bar` reaches its end, then
    // settle(). The events go to the viewport itself: only a real wheel is handed on by Qt from
    // a widget inside that ignores it (tst_realwheel turns one under an X server).
    static void wheelToEnd(QWidget *viewport, const QScrollBar *bar);

private:
    std::unique_ptr<MyApp> m_window;
};

using kittest::geometryIn;

// The part of a page that carries `name`, found as a user finds it rather than through the
// page's own members; null when there is none.
template<class T = QWidget>
T *part(const QWidget *page, const QString &name)
{
    return page->findChild<T *>(name);
}

// The parts named `pattern` with 1, 2, … up to `count` in place of %1, in that order.
template<class T = QWidget>
QList<T *> numberedParts(const QWidget *page, const QString &pattern, int count)
{
    QList<T *> found;
    for (int i = 1; i <= count; ++i)
        found.append(part<T>(page, pattern.arg(i)));
    return found;
}

// The text a label shows, as a reader reads it: without the zero-width spaces that only mark
// where a long path may wrap.
inline QString shownText(const QLabel *label)
{
    return label ? label->text().remove(QChar(0x200B)) : QString();
}

// A QtTest main() that sets the application up as the real one does. The program owns the notes
// layer, so that a test can open a project before the window it shows in, and the windows made
// one after another use it.
#define VOQ_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        MyApp::applyTheme(app);                                                                    \
        ui::AnimationStyle::ofApplication()->setDuration(0);                                       \
        notes::Projects notesLayer;                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
