#pragma once

// The steps both process drivers take inside the real program (the Linux one in tests/app/driver,
// the Windows one in tests/windows/driver): they know the window only by its widgets' object
// names, and a step that does not come about throws what it waited for.
#include <QAbstractButton>
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <stdexcept>
#include <string>

namespace driver {

// A step of the page's own: a click answered, a page pushed. Long enough for a loaded machine.
constexpr int kStepWaitMs = 20000;

inline void require(bool condition, const char *what)
{
    if (!condition)
        throw std::runtime_error(what);
}

template<class T = QWidget>
T *visibleChild(QWidget *root, const char *name)
{
    for (T *w : root->findChildren<T *>(QString::fromLatin1(name)))
        if (w->isVisible())
            return w;
    return nullptr;
}

template<class T = QWidget>
T *waitForChild(QWidget *root, const char *name, int waitMs = kStepWaitMs)
{
    T *found = nullptr;
    if (!QTest::qWaitFor([&] { return (found = visibleChild<T>(root, name)) != nullptr; }, waitMs))
        throw std::runtime_error(std::string("no visible ") + name);
    return found;
}

// The program's window, shown and exposed.
inline QWidget *waitForWindow(int waitMs)
{
    QWidget *window = nullptr;
    const bool opened = QTest::qWaitFor(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == u"window" && w->isVisible())
                    window = w;
            return window != nullptr;
        },
        waitMs);
    require(opened, "the window did not open");
    require(QTest::qWaitForWindowExposed(window, waitMs), "the window was never exposed");
    return window;
}

// Ideate's notes dialog, opened from the home page as a user does: its input.
inline QPlainTextEdit *openIdeateNotes(QWidget *window)
{
    QTest::mouseClick(waitForChild(window, "region_Ideate"), Qt::LeftButton);
    QWidget *page = waitForChild(window, "StepScreen");
    QTest::mouseClick(waitForChild<QAbstractButton>(page, "addNotes"), Qt::LeftButton);
    QWidget *dialog = waitForChild(window, "notesDialog");
    return waitForChild<QPlainTextEdit>(dialog, "notesInput");
}

} // namespace driver
