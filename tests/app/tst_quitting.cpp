// The end of a run, with real processes of the app: a save is on the disk however the program
// ends (a signal right after Save, a display server that goes away), in My notes or in the open
// project, closing the window through the window manager asks about unsaved notes, and the
// window opens where the last run left it.
// A driver plugin inside the app clicks and types; the display is the offscreen platform, or a
// virtual X server with a window manager where the window system takes part.
#include "platform/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

constexpr int kProcessTimeoutMs = 60000;
// A close the window manager did not take yet is pressed again after this long, this often.
constexpr int kClosePressWaitMs = 3000;
constexpr int kClosePresses = 15;
const QString kNotes = QStringLiteral("Ask the ward nurses why, twice.");

QString app()
{
    return QString::fromUtf8(VOQ_EXECUTABLE);
}

// The tools a display of the test's own needs, with xdotool where keys are pressed; what is
// missing, or nothing.
QString missingDisplayTools(bool keys = false)
{
    QStringList missing;
    QStringList tools{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop")};
    if (keys)
        tools << QStringLiteral("xdotool");
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing << tool;
    }
    return missing.isEmpty()
               ? QString()
               : u"needs " + missing.join(u", ") + u" (scripts/install-deps.sh installs them)";
}

#define REQUIRE_DISPLAY_TOOLS(keys)                                                                \
    do {                                                                                           \
        const QString missing = missingDisplayTools(keys);                                         \
        if (!missing.isEmpty())                                                                    \
            QSKIP(qPrintable(missing));                                                            \
    } while (false)

// A virtual X server with openbox on it, gone with the object.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        m_server.setProgram(QStandardPaths::findExecutable(QStringLiteral("Xvfb")));
        // -displayfd: the server picks a free display and says which.
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"),
                               QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1600x1200x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        // What the server says goes to the test's log; the manager's only when it fails.
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start();
        QByteArray number;
        while (!number.endsWith('\n') && m_server.waitForReadyRead(kProcessTimeoutMs))
            number += m_server.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) {
            qWarning("Xvfb named no display");
            return;
        }
        m_display = u':' + QString::fromLatin1(number);
        m_manager.setProcessEnvironment(environment());
        // A window mapped before the manager runs is not the window of a user's desktop. The
        // manager now and then ends at once on a server that has just taken a display number
        // freed a moment before; it is started again then.
        constexpr int kManagerStarts = 3;
        for (int start = 0; start < kManagerStarts && !managerRuns(); ++start) {
            m_manager.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {});
            m_manager.waitForStarted();
            if (QTest::qWaitFor(
                    [this] { return managerRuns() || m_manager.state() == QProcess::NotRunning; },
                    kProcessTimeoutMs) &&
                managerRuns())
                return;
            qWarning("openbox did not come up on %s (%s): %s", qPrintable(m_display),
                     m_manager.state() == QProcess::Running ? "running" : "ended",
                     m_manager.readAllStandardError().constData());
            m_manager.kill();
            m_manager.waitForFinished(kProcessTimeoutMs);
        }
        if (!managerRuns())
            m_display.clear();
    }
    ~VirtualDisplay()
    {
        for (QProcess *p : {&m_manager, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(5000))
                    p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    Q_DISABLE_COPY_MOVE(VirtualDisplay)

    bool isValid() const { return !m_display.isEmpty(); }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), m_display);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        e.remove(QStringLiteral("WAYLAND_DISPLAY"));
        return e;
    }
    // The display server goes away under its clients.
    bool kill()
    {
        m_server.kill();
        return m_server.waitForFinished(kProcessTimeoutMs);
    }
    // Keys as the keyboard sends them, to whichever window has the focus.
    bool pressKeys(const QString &keys) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStandardPaths::findExecutable(QStringLiteral("xdotool")),
                   {QStringLiteral("key"), keys});
        return tool.waitForFinished(kProcessTimeoutMs) && tool.exitCode() == 0;
    }

    // The manager has made a window its active one: only then do its keys (Alt+F4) reach a
    // window, however soon the program itself saw the focus.
    bool waitForActiveWindow() const
    {
        return QTest::qWaitFor(
            [this] {
                QProcess xprop;
                xprop.setProcessEnvironment(environment());
                xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                            {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
                if (!xprop.waitForFinished(kProcessTimeoutMs))
                    return false;
                const QByteArray out = xprop.readAllStandardOutput();
                return out.contains("window id # 0x") && !out.trimmed().endsWith("# 0x0");
            },
            kProcessTimeoutMs);
    }

private:
    // A running manager names itself on the root window.
    bool managerRuns() const
    {
        QProcess xprop;
        xprop.setProcessEnvironment(environment());
        xprop.start(QStandardPaths::findExecutable(QStringLiteral("xprop")),
                    {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return xprop.waitForFinished(kProcessTimeoutMs) &&
               xprop.readAllStandardOutput().contains("window id");
    }

    QProcess m_server;
    QProcess m_manager;
    QString m_display;
};

// `name`: a virtual display with openbox when `wanted` (the test skipped without the tools),
// otherwise none, for a run offscreen.
#define OPEN_DISPLAY_IF(name, wanted)                                                              \
    std::unique_ptr<VirtualDisplay> name;                                                          \
    if (wanted) {                                                                                  \
        REQUIRE_DISPLAY_TOOLS(false);                                                              \
        (name) = std::make_unique<VirtualDisplay>();                                               \
        QVERIFY((name)->isValid());                                                                \
    }                                                                                              \
    static_assert(true, "a statement follows")

// One run of the app with the driver, against per-user folders of the test's own.
class Run {
public:
    // `arguments`: the command line after the program's name (a project file).
    Run(const QTemporaryDir &home, const QString &mode, QProcessEnvironment environment,
        const QStringList &arguments = {})
        : m_report(home.filePath(QStringLiteral("report-%1.txt").arg(++s_runs)))
        , m_go(home.filePath(QStringLiteral("go-%1").arg(s_runs)))
    {
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                           home.filePath(QStringLiteral("runtime")));
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QString::fromUtf8(VOQ_DRIVER_DIR));
        environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), u"voqdriver:" + mode);
        environment.insert(QStringLiteral("VOQ_DRIVER_REPORT"), m_report);
        environment.insert(QStringLiteral("VOQ_DRIVER_GO"), m_go);
        environment.insert(QStringLiteral("VOQ_DRIVER_NOTES"), kNotes);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
        m_process.start(app(), arguments);
    }
    ~Run()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kProcessTimeoutMs);
        }
    }
    Q_DISABLE_COPY_MOVE(Run)

    QStringList lines() const
    {
        QFile file(m_report);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits for a line of the report starting with `start`; the line, or empty.
    QString waitForLine(const QString &start) const
    {
        QString found;
        // The line says what went wrong, or that it never came.
        [[maybe_unused]] const bool seen = QTest::qWaitFor(
            [&] {
                for (const QString &line : lines()) {
                    if (line.startsWith(start) || line.startsWith(u"failed"))
                        found = line;
                }
                return !found.isEmpty() || m_process.state() == QProcess::NotRunning;
            },
            kProcessTimeoutMs);
        return found;
    }
    bool go() const { return QFile(m_go).open(QIODevice::WriteOnly); }
    // waitForFinished() is false for a run that has already ended, as a quick one may have
    // while the test was reading its report.
    bool finishes()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.error() != QProcess::FailedToStart;
        return m_process.waitForFinished(kProcessTimeoutMs);
    }
    QProcess &process() { return m_process; }

private:
    static inline int s_runs = 0;
    QString m_report;
    QString m_go;
    QProcess m_process;
};

QProcessEnvironment offscreen()
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return e;
}

QByteArray storeFile(const QTemporaryDir &home)
{
    QFile file(home.filePath(QStringLiteral("data/voq/preferences.json")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Qt's xcb ends the program with exit() from inside the event loop when the connection breaks,
// so nothing the running program holds is freed; LeakSanitizer would count all of it and abort.
// The other checks of the sanitizers stay on.
QProcessEnvironment withoutLeakChecks(QProcessEnvironment environment)
{
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           environment.value(QStringLiteral("ASAN_OPTIONS")) +
                               QStringLiteral(":detect_leaks=0"));
    return environment;
}

// An empty project the app opens from its command line; its path, or empty.
QString writeProject(const QTemporaryDir &home)
{
    QString path = home.filePath(QStringLiteral("Ward round.voq"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(R"({"format":"voq-project","version":1,"name":"Ward round","steps":{}})") < 0)
        return {};
    return path;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray savedNotes()
{
    return "\"voq.STEP_4\":\"" + kNotes.toUtf8() + '"';
}

} // namespace

class TestQuitting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
#if !defined(Q_OS_LINUX)
        QSKIP("the per-user folders are set through the environment on Linux only");
#endif
    }

    void signalRightAfterSave_keepsTheSave_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGTERM") << QStringLiteral("save-then-SIGTERM");
        QTest::newRow("SIGHUP") << QStringLiteral("save-then-SIGHUP");
    }
    void signalRightAfterSave_keepsTheSave()
    {
        QFETCH(QString, mode);
        QTemporaryDir home;
        Run run(home, mode, offscreen());
        QCOMPARE(run.waitForLine(QStringLiteral("saved")), QStringLiteral("saved"));
        QVERIFY(run.finishes());
        // Ended as its own quit ends it, not by the signal.
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QVERIFY2(storeFile(home).contains(savedNotes()), storeFile(home).constData());
    }

    // A signal ends the program even with edits in the dialog: there is no one to ask.
    void signalWithEditsInTheDialog_endsTheProgram()
    {
        QTemporaryDir home;
        Run run(home, QStringLiteral("edit-then-SIGTERM"), offscreen());
        QCOMPARE(run.waitForLine(QStringLiteral("typed")), QStringLiteral("typed"));
        QVERIFY(run.finishes());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QVERIFY(!storeFile(home).contains(kNotes.toUtf8()));
    }

    void displayGoneRightAfterSave_keepsTheSave()
    {
        REQUIRE_DISPLAY_TOOLS(false);
        QTemporaryDir home;
        VirtualDisplay display;
        QVERIFY(display.isValid());
        Run run(home, QStringLiteral("save-then-display"),
                withoutLeakChecks(display.environment()));
        QCOMPARE(run.waitForLine(QStringLiteral("saved")), QStringLiteral("saved"));
        QVERIFY(display.kill());
        QVERIFY(run.go());
        QVERIFY(run.finishes());
        // Qt's own exit() on a broken connection, with nothing crashing on the way out.
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QVERIFY2(storeFile(home).contains(savedNotes()), storeFile(home).constData());
    }

    // With a project open, its last save reaches the project's file, not My notes, however the
    // program ends: the project is written by the same end of the program as My notes are.
    void projectOpen_saveRightBeforeTheEnd_reachesItsFile_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SIGTERM") << QStringLiteral("save-then-SIGTERM");
        QTest::newRow("display gone") << QStringLiteral("save-then-display");
    }
    void projectOpen_saveRightBeforeTheEnd_reachesItsFile()
    {
        QFETCH(QString, mode);
        const bool displayGoes = mode == u"save-then-display";
        std::unique_ptr<VirtualDisplay> display;
        if (displayGoes) {
            REQUIRE_DISPLAY_TOOLS(false);
            display = std::make_unique<VirtualDisplay>();
            QVERIFY(display->isValid());
        }
        QTemporaryDir home;
        const QString project = writeProject(home);
        QVERIFY(!project.isEmpty());
        QProcessEnvironment environment =
            display ? withoutLeakChecks(display->environment()) : offscreen();
        environment.insert(QStringLiteral("VOQ_DRIVER_PROJECT"), QStringLiteral("Ward round"));
        Run run(home, mode, environment, {project});
        QCOMPARE(run.waitForLine(QStringLiteral("saved")), QStringLiteral("saved"));
        if (displayGoes) {
            QVERIFY(display->kill());
            QVERIFY(run.go());
        }
        QVERIFY(run.finishes());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        if (!displayGoes)
            QCOMPARE(run.process().exitCode(), 0);
        QVERIFY2(fileBytes(project).contains(kNotes.toUtf8()), fileBytes(project).constData());
        QVERIFY(!storeFile(home).contains(kNotes.toUtf8()));
    }

    // The window manager's close (Alt+F4 under openbox), as a user closes the window.
    void realCloseWithEdits_asks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Save") << QStringLiteral("promptSave") << true;
        QTest::newRow("Discard") << QStringLiteral("promptDiscard") << false;
        QTest::newRow("Cancel") << QStringLiteral("promptCancel") << false;
    }
    void realCloseWithEdits_asks()
    {
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        REQUIRE_DISPLAY_TOOLS(true);
        QTemporaryDir home;
        VirtualDisplay display;
        QVERIFY(display.isValid());
        QProcessEnvironment environment = display.environment();
        environment.insert(QStringLiteral("VOQ_DRIVER_ANSWER"), answer);
        Run run(home, QStringLiteral("edit-then-wait"), environment);
        QCOMPARE(run.waitForLine(QStringLiteral("typed")), QStringLiteral("typed"));
        QVERIFY(display.waitForActiveWindow());
        // openbox takes Alt+F4 only once it has grabbed its keys, which on a loaded machine may
        // come after it made the window active; until then the key reaches the window, which
        // does nothing with it. So the close is pressed again until the question is asked.
        bool asked = false;
        for (int press = 0; press < kClosePresses && !asked; ++press) {
            QVERIFY(display.pressKeys(QStringLiteral("alt+F4")));
            asked = QTest::qWaitFor(
                [&run] {
                    const QStringList lines = run.lines();
                    return std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
                        return line.startsWith(u"asked") || line.startsWith(u"failed");
                    });
                },
                kClosePressWaitMs);
        }
        QCOMPARE(run.waitForLine(QStringLiteral("asked")),
                 QStringLiteral("asked Save your notes on Ideate?"));
        if (answer == u"promptCancel")
            QCOMPARE(run.waitForLine(QStringLiteral("kept open")), QStringLiteral("kept open"));
        QVERIFY(run.finishes());
        QCOMPARE(run.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.process().exitCode(), 0);
        QCOMPARE(storeFile(home).contains(savedNotes()), saved);
    }

    // Two runs: the first leaves the window somewhere, the second opens there.
    void geometry_roundTripsThroughTwoRuns_data()
    {
        QTest::addColumn<QString>("placed");
        QTest::addColumn<bool>("windowManager");
        for (const bool manager : {false, true}) {
            const char *where = manager ? "under openbox" : "offscreen";
            QTest::addRow("moved and resized, %s", where)
                << QStringLiteral("60,40,700,500") << manager;
            QTest::addRow("maximized, %s", where) << QStringLiteral("maximized") << manager;
        }
    }
    void geometry_roundTripsThroughTwoRuns()
    {
        QFETCH(QString, placed);
        QFETCH(bool, windowManager);
        OPEN_DISPLAY_IF(display, windowManager);
        QTemporaryDir home;
        QProcessEnvironment environment = display ? display->environment() : offscreen();
        environment.insert(QStringLiteral("VOQ_DRIVER_GEOMETRY"), placed);
        QString left;
        {
            Run first(home, QStringLiteral("place"), environment);
            left = first.waitForLine(QStringLiteral("placed"));
            QVERIFY2(left.startsWith(u"placed "), qPrintable(left));
            QVERIFY(first.finishes());
        }
        if (placed == u"maximized")
            QVERIFY2(left.endsWith(u" maximized"), qPrintable(left));
        else
            QCOMPARE(left, u"placed " + placed + u" normal");
        // Kept among the app's own settings, not among the notes.
        QVERIFY(!storeFile(home).contains("geometry"));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("config/voq/settings.ini"))));
        Run second(home, QStringLiteral("report-place"), environment);
        const QString line = second.waitForLine(QStringLiteral("opened"));
        // Maximised, it covers whatever the screen gives it now; otherwise the very place.
        if (placed == u"maximized")
            QVERIFY2(line.endsWith(u" maximized"), qPrintable(line));
        else
            QCOMPARE(line.section(u' ', 1), left.section(u' ', 1));
        QVERIFY(second.finishes());
    }

    // A place saved on a screen that is not there any more: the window comes back onto one.
    void geometry_offScreen_comesBackOntoTheScreen_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<QRect>("screen");
        // The same platform as this test's own: its screen.
        QTest::newRow("offscreen")
            << false << QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("under openbox") << true << QRect(0, 0, 1600, 1200);
    }
    void geometry_offScreen_comesBackOntoTheScreen()
    {
        QFETCH(bool, windowManager);
        QFETCH(QRect, screen);
        OPEN_DISPLAY_IF(display, windowManager);
        QTemporaryDir home;
        QWidget elsewhere;
        elsewhere.setGeometry(5000, 4000, 640, 480);
        {
            QSettings settings(home.filePath(QStringLiteral("config/voq/settings.ini")),
                               QSettings::IniFormat);
            settings.setValue(QStringLiteral("window/geometry"), elsewhere.saveGeometry());
        }
        Run run(home, QStringLiteral("report-place"),
                display ? display->environment() : offscreen());
        const QString line = run.waitForLine(QStringLiteral("opened"));
        const QStringList n = line.section(u' ', 1, 1).split(u',');
        QCOMPARE(n.size(), 4);
        const QRect window(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
        QVERIFY2(screen.contains(window), qPrintable(line));
        QVERIFY(run.finishes());
    }
};

QTEST_MAIN(TestQuitting)
#include "tst_quitting.moc"
