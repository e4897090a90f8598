// A process of its own with one project open, as a colleague's window would have it: its store
// watches the file while commands arrive on stdin, one a line:
//   save STEP TEXT   saves TEXT (the rest of the line) in STEP, then prints "saved STEP ok"
//                    or "saved STEP failed" once the file took it or did not
//   texts STEP       prints "texts STEP " and the step's texts, current first, joined by " | "
//   quit             saves what is pending and ends
// Usage: tst_project_helper PATH
#include "platform/ProjectStore.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace std::chrono_literals;

namespace {

void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void handle(platform::ProjectStore &store, const QString &line)
{
    const QString command = line.section(u' ', 0, 0);
    const int step = line.section(u' ', 1, 1).toInt();
    if (command == u"save") {
        store.writeText(step, line.section(u' ', 2)).then(&store, [step](bool written) {
            say(u"saved " + QString::number(step) + (written ? u" ok" : u" failed"));
        });
    } else if (command == u"texts") {
        const platform::StepState &state = store.steps().at(step - 1);
        QStringList texts;
        if (state.current)
            texts.append(state.current->text);
        for (const platform::StepRevision &conflict : state.conflicts)
            texts.append(conflict.text);
        say(u"texts " + QString::number(step) + u' ' + texts.join(QStringLiteral(" | ")));
    } else if (command == u"quit") {
        QCoreApplication::quit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    std::unique_ptr<platform::ProjectStore> store;
    try {
        store = platform::ProjectStore::open(app.arguments().at(1));
    } catch (const platform::ProjectFileError &error) {
        say(u"cannot open: " + error.reason());
        return 1;
    }
    platform::ProjectWatcher::Timing timing;
    timing.poll = 100ms;
    timing.quiet = 50ms;
    timing.longestWait = 500ms;
    store->setWatchTiming(timing);

    // Lines are read on a thread of their own, so that the event loop, and the watcher with it,
    // runs between commands.
    QThread *reader = QThread::create([&store] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(store.get(), [&store, text] { handle(*store, text); });
            if (text == u"quit")
                return;
        }
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit);
    });
    reader->start();
    say(QStringLiteral("open"));
    const int status = QCoreApplication::exec();
    store->flush();
    reader->wait();
    delete reader;
    return status;
}
