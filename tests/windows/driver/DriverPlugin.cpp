// Drives the real voq.exe from inside, as a user would: Qt loads this generic plugin into the
// unchanged program when QT_QPA_GENERIC_PLUGINS names it ("voqdriver:save" or "voqdriver:check").
// It knows the window only by its widgets' object names, and links none of the app's libraries,
// so the store, the pages and the platform plugin at work are the program's own.
//
// save:  the window opens on the home page; Ideate's notes dialog opens empty; the text of the
//        file VOQ_DRIVER_NOTES is typed and saved; the dialog closes; the window is closed once
//        the preference file holds the text.
// check: the window opens on the home page and Ideate's notes dialog shows that text.
// open:  the program was started as Explorer starts it for a project file: its one argument is
//        the file VOQ_DRIVER_PROJECT, whole; the window must then show the project's name,
//        VOQ_DRIVER_PROJECT_NAME.
// handoff: the program was started plainly and shows another project or none; a second copy,
//        started with the file VOQ_DRIVER_PROJECT as a user would from Explorer, must end at
//        once, having handed the file to this window, which must then show the project's name.
// The outcome ("ok", or what went wrong) is written to the file VOQ_DRIVER_REPORT, with what was
// checked on a second line.
#include "support/DriverSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <string>

#include <windows.h>

#include <shellapi.h>

namespace {

using driver::kStepWaitMs;
using driver::openIdeateNotes;
using driver::require;
using driver::visibleChild;
using driver::waitForChild;

// Under wine the first window of a fresh prefix takes its time to appear.
constexpr int kWindowWaitMs = 60000;

QString fromEnvironment(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

QString readUtf8(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return QString::fromUtf8(file.readAll());
}

// The home page is the one page up: no step page over it.
void requireHomePage(QWidget *window)
{
    require(visibleChild(window, "MainScreen"), "the home page is not shown");
    require(!visibleChild(window, "StepScreen"), "a step page is open at start");
}

// Types as a keyboard does. QTest knows keys for printable ASCII only; other letters come as the
// text of a key it has no code for, as from a keyboard layout that has them.
void type(QWidget *input, const QString &text)
{
    for (const QChar c : text) {
        if (c == u'\n') {
            QTest::keyClick(input, Qt::Key_Return);
            continue;
        }
        if (c.unicode() >= u' ' && c.unicode() < 0x7f) {
            QTest::keyClick(input, char(c.unicode()));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(input, &press);
        QApplication::sendEvent(input, &release);
    }
}

void save(QWidget *window, const QString &notes)
{
    QPlainTextEdit *input = openIdeateNotes(window);
    require(input->toPlainText().isEmpty(), "a first run's notes dialog is not empty");
    QTest::mouseClick(input->viewport(), Qt::LeftButton);
    type(input, notes);
    require(input->toPlainText() == notes, "the input does not hold the typed text");
    QTest::mouseClick(waitForChild<QAbstractButton>(window, "save"), Qt::LeftButton);
    require(QTest::qWaitFor([&] { return !visibleChild(window, "notesDialog"); }, kStepWaitMs),
            "the dialog did not close on Save");
    // The store rewrites its file on a later turn; closing before that would lose nothing
    // the test could see, so wait for it.
    const QString file = QDir::fromNativeSeparators(fromEnvironment("APPDATA")) +
                         QStringLiteral("/VOQ/VOQ Guide/preferences.json");
    require(QTest::qWaitFor(
                [&] {
                    QFile f(file);
                    return f.open(QIODevice::ReadOnly) && !f.readAll().isEmpty();
                },
                kStepWaitMs),
            "no preference file under %APPDATA%\\VOQ\\VOQ Guide");
}

void check(QWidget *window, const QString &notes)
{
    QPlainTextEdit *input = openIdeateNotes(window);
    require(input->toPlainText() == notes, "the notes dialog does not show the saved notes");
}

// The arguments as the process got them from whoever started it: Qt's own list holds only what
// main() handed to QApplication.
QStringList processArguments()
{
    int count = 0;
    LPWSTR *argv = CommandLineToArgvW(GetCommandLineW(), &count);
    require(argv != nullptr, "the command line cannot be parsed");
    QStringList arguments;
    for (int i = 0; i < count; ++i)
        arguments.append(QString::fromWCharArray(argv[i]));
    LocalFree(argv);
    return arguments;
}

bool samePath(const QString &a, const QString &b)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(a))
               .compare(QDir::cleanPath(QDir::fromNativeSeparators(b)), Qt::CaseInsensitive) == 0;
}

// Whether the window shows text: in its title, or on a visible button or label.
bool shows(QWidget *window, const QString &text)
{
    if (window->windowTitle().contains(text))
        return true;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text().contains(text))
            return true;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisible() && l->text().contains(text))
            return true;
    return false;
}

QByteArray openProject(QWidget *window)
{
    const QString file = fromEnvironment("VOQ_DRIVER_PROJECT");
    const QString name = fromEnvironment("VOQ_DRIVER_PROJECT_NAME");
    const QStringList arguments = processArguments();
    if (arguments.size() != 2 || !samePath(arguments.at(1), file))
        throw std::runtime_error("started with " + arguments.join(u" | ").toStdString() +
                                 ", not with the one argument " + file.toStdString());
    if (!QTest::qWaitFor([&] { return shows(window, name); }, kStepWaitMs))
        throw std::runtime_error("the window does not show the project " + name.toStdString() +
                                 ": its title is " + window->windowTitle().toStdString());
    return "the project opened";
}

QByteArray handOff(QWidget *window)
{
    const QString file = fromEnvironment("VOQ_DRIVER_PROJECT");
    const QString name = fromEnvironment("VOQ_DRIVER_PROJECT_NAME");
    require(processArguments().size() == 1, "the first copy was started with arguments");
    require(!shows(window, name), "the first copy shows the project before it is handed over");
    // The second copy is the program alone: without this driver, it would do the first's part.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_GENERIC_PLUGINS"));
    environment.remove(QStringLiteral("VOQ_DRIVER_REPORT"));
    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(QCoreApplication::applicationFilePath(), {QDir::toNativeSeparators(file)});
    require(second.waitForStarted(kStepWaitMs), "the second copy did not start");
    // This copy answers the second from its event loop, which the wait keeps turning; a blocking
    // wait would leave the second unanswered.
    if (!QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, kStepWaitMs)) {
        second.kill();
        second.waitForFinished();
        throw std::runtime_error("the second copy did not end: it opened a window of its own");
    }
    if (second.exitStatus() != QProcess::NormalExit || second.exitCode() != 0)
        throw std::runtime_error("the second copy ended with " + std::to_string(second.exitCode()) +
                                 ", not 0");
    if (!QTest::qWaitFor([&] { return shows(window, name); }, kStepWaitMs))
        throw std::runtime_error("the second copy ended, but the window does not show the "
                                 "project " +
                                 name.toStdString() + ": its title is " +
                                 window->windowTitle().toStdString());
    return "the second copy handed the project to the first";
}

void writeReport(const QString &path, const QByteArray &outcome)
{
    QFile report(path);
    if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        report.write(outcome + '\n');
}

class Driver : public QObject {
public:
    explicit Driver(const QString &mode)
        : m_mode(mode)
    {
        // Runs once the program's main() has built its window and entered the event loop.
        QTimer::singleShot(0, this, &Driver::run);
    }

private:
    void run()
    {
        const QString report = qEnvironmentVariable("VOQ_DRIVER_REPORT");
        QByteArray outcome = "ok";
        try {
            const QString notes = readUtf8(fromEnvironment("VOQ_DRIVER_NOTES"));
            QWidget *window = driver::waitForWindow(kWindowWaitMs);
            requireHomePage(window);
            if (m_mode == u"save")
                save(window, notes);
            else if (m_mode == u"check")
                check(window, notes);
            else if (m_mode == u"open")
                outcome += '\n' + openProject(window);
            else if (m_mode == u"handoff")
                outcome += '\n' + handOff(window);
            else
                throw std::runtime_error("unknown mode " + m_mode.toStdString());
            window->close();
        } catch (const std::exception &e) {
            outcome = QByteArray("failed: ") + e.what();
            QCoreApplication::exit(1);
        }
        writeReport(report, outcome);
    }

    QString m_mode;
};

} // namespace

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "voqdriver.json")
public:
    QObject *create(const QString &key, const QString &specification) override
    {
        if (key != u"voqdriver")
            return nullptr;
        return new Driver(specification);
    }
};

#include "DriverPlugin.moc"
