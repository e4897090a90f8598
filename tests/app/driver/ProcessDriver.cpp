// Drives the real voq from inside, as a user would: Qt loads this generic plugin into the
// unchanged program when QT_QPA_GENERIC_PLUGINS names it ("voqdriver:<mode>"). It knows the
// window only by its widgets' object names and links none of the app's libraries. Each step it
// reaches is appended as a line to the file VOQ_DRIVER_REPORT; it waits for the test where the
// mode says so by waiting for the file VOQ_DRIVER_GO.
//
// save-then-SIGTERM, save-then-SIGHUP: types VOQ_DRIVER_NOTES into Ideate's notes, presses Save
//     and at once sends the process that signal, before the event loop turns again.
// save-then-display: the same, then waits (the event loop held, as by a long paint) until the
//     test has taken the display server away.
// edit-then-SIGTERM: types the notes, does not save them, and sends the process SIGTERM.
// edit-then-wait: types the notes and waits, so that the test closes the window as a user does;
//     then reports the question asked and presses VOQ_DRIVER_ANSWER in it.
// place: puts the window where VOQ_DRIVER_GEOMETRY says ("x,y,w,h" or "maximized"), then
//     closes it.
// report-place: reports where the window opened ("x,y,w,h maximized|normal"), then closes it.
#include "support/DriverSteps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <stdexcept>
#include <unistd.h>

namespace {

using driver::kStepWaitMs;
using driver::require;
using driver::visibleChild;
using driver::waitForChild;

constexpr int kWindowWaitMs = 30000;
// As long as the test goes on pressing the window manager's close.
constexpr int kCloseWaitMs = 50000;

void report(const QByteArray &line)
{
    QFile file(qEnvironmentVariable("VOQ_DRIVER_REPORT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line + '\n');
        file.flush();
        ::fsync(file.handle());
    }
}

// Without spinning the event loop: the program is as busy as it can be.
void holdUntilGo()
{
    const QString go = qEnvironmentVariable("VOQ_DRIVER_GO");
    for (int waited = 0; !QFile::exists(go) && waited < kStepWaitMs; waited += 10)
        QThread::msleep(10);
}

QPlainTextEdit *typeIdeateNotes(QWidget *window)
{
    QPlainTextEdit *input = driver::openIdeateNotes(window);
    QTest::mouseClick(input->viewport(), Qt::LeftButton);
    QTest::keyClicks(input, qEnvironmentVariable("VOQ_DRIVER_NOTES"));
    return input;
}

QByteArray place(const QWidget *window)
{
    const QRect g = window->geometry();
    return QByteArray::number(g.x()) + ',' + QByteArray::number(g.y()) + ',' +
           QByteArray::number(g.width()) + ',' + QByteArray::number(g.height()) +
           (window->isMaximized() ? " maximized" : " normal");
}

void run(const QString &mode)
{
    QWidget *window = driver::waitForWindow(kWindowWaitMs);
    report("started");
    if (mode.startsWith(u"save-then-")) {
        typeIdeateNotes(window);
        QTest::mouseClick(waitForChild<QAbstractButton>(window, "save"), Qt::LeftButton);
        report("saved");
        if (mode == u"save-then-SIGTERM")
            ::kill(::getpid(), SIGTERM);
        else if (mode == u"save-then-SIGHUP")
            ::kill(::getpid(), SIGHUP);
        else
            holdUntilGo();
        return;
    }
    if (mode == u"edit-then-SIGTERM") {
        typeIdeateNotes(window);
        report("typed");
        ::kill(::getpid(), SIGTERM);
        return;
    }
    if (mode == u"edit-then-wait") {
        typeIdeateNotes(window);
        // The window manager's keys go to the window it has made active.
        window->activateWindow();
        require(QTest::qWaitForWindowActive(window, kStepWaitMs), "the window is not active");
        report("typed");
        // The test presses the window manager's close until it takes it.
        QWidget *prompt = waitForChild(window, "savePrompt", kCloseWaitMs);
        report("asked " + waitForChild<QLabel>(prompt, "alertTitle")->text().toUtf8());
        const QByteArray answer = qgetenv("VOQ_DRIVER_ANSWER");
        QTest::mouseClick(waitForChild<QAbstractButton>(prompt, answer.constData()),
                          Qt::LeftButton);
        if (answer == "promptCancel") {
            require(QTest::qWaitFor([&] { return !visibleChild(window, "savePrompt"); }),
                    "the question stayed");
            require(window->isVisible() && visibleChild(window, "notesDialog"),
                    "Cancel did not keep the dialog");
            report("kept open");
            QCoreApplication::exit(0);
        }
        return;
    }
    if (mode == u"place") {
        const QString wanted = qEnvironmentVariable("VOQ_DRIVER_GEOMETRY");
        if (wanted == u"maximized") {
            window->showMaximized();
            require(QTest::qWaitFor([&] { return window->isMaximized(); }, kStepWaitMs),
                    "the window was not maximized");
        } else {
            const QStringList n = wanted.split(u',');
            require(n.size() == 4, "VOQ_DRIVER_GEOMETRY is not x,y,w,h");
            const QRect target(n[0].toInt(), n[1].toInt(), n[2].toInt(), n[3].toInt());
            window->setGeometry(target);
            require(QTest::qWaitFor([&] { return window->geometry() == target; }, kStepWaitMs),
                    "the window did not take its place");
        }
        report("placed " + place(window));
        window->close();
        return;
    }
    if (mode == u"report-place") {
        report("opened " + place(window));
        window->close();
        return;
    }
    throw std::runtime_error("unknown mode " + mode.toStdString());
}

class Driver : public QObject {
public:
    explicit Driver(QString mode)
        : m_mode(std::move(mode))
    {
        // Runs once the program's main() has built its window and entered the event loop.
        QTimer::singleShot(0, this, [this] {
            try {
                run(m_mode);
            } catch (const std::exception &e) {
                report(QByteArray("failed: ") + e.what());
                QCoreApplication::exit(3);
            }
        });
    }

private:
    QString m_mode;
};

} // namespace

class ProcessDriverPlugin : public QGenericPlugin {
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

#include "ProcessDriver.moc"
