#pragma once

#include <QGuiApplication>
#include <QLibrary>
#include <QPoint>
#include <QtGlobal>

#include <initializer_list>

// Input as an X server delivers it, through the XTest extension, as if from a mouse and a
// keyboard: what reaches the app is spontaneous, goes through the window manager's focus and is
// handed on by Qt as a user's input is. The few X11 and XTest entry points it needs are looked up
// at run time: the build needs no X11 development files, and a machine without them skips the
// test instead of failing it.
class FakeInput {
public:
    FakeInput()
        : m_x11(QStringLiteral("X11"), 6)
        , m_xtst(QStringLiteral("Xtst"), 6)
    {
        m_openDisplay = reinterpret_cast<OpenDisplay>(m_x11.resolve("XOpenDisplay"));
        m_closeDisplay = reinterpret_cast<CloseDisplay>(m_x11.resolve("XCloseDisplay"));
        m_flush = reinterpret_cast<Flush>(m_x11.resolve("XFlush"));
        m_motion = reinterpret_cast<Motion>(m_xtst.resolve("XTestFakeMotionEvent"));
        m_button = reinterpret_cast<Button>(m_xtst.resolve("XTestFakeButtonEvent"));
        m_key = reinterpret_cast<Key>(m_xtst.resolve("XTestFakeKeyEvent"));
        m_keycode = reinterpret_cast<Keycode>(m_x11.resolve("XKeysymToKeycode"));
        if (m_openDisplay && m_closeDisplay && m_flush && m_motion && m_button && m_key &&
            m_keycode)
            m_display = m_openDisplay(nullptr);
    }
    ~FakeInput()
    {
        if (m_display)
            m_closeDisplay(m_display);
    }
    Q_DISABLE_COPY_MOVE(FakeInput)

    bool usable() const { return m_display != nullptr; }

    // Why a test of real input cannot run here; empty when it can.
    static const char *missing()
    {
        if (QGuiApplication::platformName() != u"xcb")
            return "needs an X server: run through CTest, which uses xvfb-run when installed";
        if (!FakeInput().usable())
            return "needs libX11 and libXtst and a display that has the XTest extension";
        return nullptr;
    }

    // One notch of the wheel, turned towards the user, with the pointer at `global`.
    void wheelDownAt(QPoint global)
    {
        constexpr unsigned kWheelDown = 5;
        pressButtonAt(global, kWheelDown);
    }

    // The pointer to `global`, as a mouse moves it.
    void moveTo(QPoint global)
    {
        m_motion(m_display, kCurrentScreen, global.x(), global.y(), 0);
        m_flush(m_display);
    }

    // A click of the left button with the pointer at `global`.
    void clickAt(QPoint global)
    {
        constexpr unsigned kLeft = 1;
        pressButtonAt(global, kLeft);
    }

    // X key symbols of the keys the tests press.
    static constexpr unsigned long kTab = 0xff09;
    static constexpr unsigned long kShiftL = 0xffe1;
    static constexpr unsigned long kControlL = 0xffe3;

    // Presses `keysym` with the modifier keys `held` down, then lets all go.
    void press(unsigned long keysym, std::initializer_list<unsigned long> held = {})
    {
        for (unsigned long modifier : held)
            m_key(m_display, m_keycode(m_display, modifier), 1, 0);
        m_key(m_display, m_keycode(m_display, keysym), 1, 0);
        m_key(m_display, m_keycode(m_display, keysym), 0, 0);
        for (unsigned long modifier : held)
            m_key(m_display, m_keycode(m_display, modifier), 0, 0);
        m_flush(m_display);
    }

private:
    static constexpr int kCurrentScreen = -1;

    void pressButtonAt(QPoint global, unsigned button)
    {
        m_motion(m_display, kCurrentScreen, global.x(), global.y(), 0);
        m_button(m_display, button, 1, 0);
        m_button(m_display, button, 0, 0);
        m_flush(m_display);
    }
    using Display = void;
    using OpenDisplay = Display *(*)(const char *);
    using CloseDisplay = int (*)(Display *);
    using Flush = int (*)(Display *);
    using Motion = int (*)(Display *, int, int, int, unsigned long);
    using Button = int (*)(Display *, unsigned, int, unsigned long);
    using Key = int (*)(Display *, unsigned, int, unsigned long);
    using Keycode = unsigned char (*)(Display *, unsigned long);

    QLibrary m_x11;
    QLibrary m_xtst;
    OpenDisplay m_openDisplay = nullptr;
    CloseDisplay m_closeDisplay = nullptr;
    Flush m_flush = nullptr;
    Motion m_motion = nullptr;
    Button m_button = nullptr;
    Key m_key = nullptr;
    Keycode m_keycode = nullptr;
    Display *m_display = nullptr;
};
