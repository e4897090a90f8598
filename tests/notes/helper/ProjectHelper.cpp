// A process of its own with one project open, as a colleague's window would have it: its store
// watches the file while commands arrive on stdin, one a line:
//   save STEP TEXT   saves TEXT (the rest of the line) in STEP, then prints "saved STEP ok"
//                    or "saved STEP failed" once the file took it or did not; edited from the
//                    step as this colleague last saw it (at the opening, their last save of it
//                    or look at it), as a notes dialog opened then would have it
//   texts STEP       prints "texts STEP " and the step's texts, current first, joined by " | "
//   earlier STEP     prints "earlier STEP " and the texts of the step's earlier versions, newest
//                    first, joined by " | "
//   quit             saves what is pending and ends
// Usage: tst_project_helper PATH
#include "notes/ProjectStore.h"

#include <QCoreApplication>
#include <QThread>

#include <array>
#include <optional>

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

// The steps as this colleague last saw them. A save made from the step as it is at the moment
// the command arrives would take a colleague's text that came in a moment before for one the
// user had seen, and replace it.
using Seen = std::array<std::optional<notes::StepState>, notes::kProjectStepCount>;

void handle(notes::ProjectStore &store, Seen &seen, const QString &line)
{
    const QString command = line.section(u' ', 0, 0);
    const int step = line.section(u' ', 1, 1).toInt();
    const bool known = step >= 1 && step <= notes::kProjectStepCount;
    if (command == u"save") {
        const std::optional<notes::StepState> from =
            known ? seen.at(std::size_t(step - 1)) : std::nullopt;
        store.writeText(step, line.section(u' ', 2), from).then(&store, [step](bool written) {
            say(u"saved " + QString::number(step) + (written ? u" ok" : u" failed"));
        });
        if (known)
            seen.at(std::size_t(step - 1)) = store.steps().at(step - 1);
    } else if (command == u"texts" && known) {
        const notes::StepState &state = store.steps().at(step - 1);
        seen.at(std::size_t(step - 1)) = state;
        QStringList texts;
        if (state.current)
            texts.append(state.current->text);
        for (const notes::StepRevision &conflict : state.conflicts)
            texts.append(conflict.text);
        say(u"texts " + QString::number(step) + u' ' + texts.join(QStringLiteral(" | ")));
    } else if (command == u"earlier" && known) {
        QStringList texts;
        for (const notes::StepRevision &version : store.steps().at(step - 1).earlier)
            texts.append(version.text);
        say(u"earlier " + QString::number(step) + u' ' + texts.join(QStringLiteral(" | ")));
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
    std::unique_ptr<notes::ProjectStore> store;
    try {
        store = notes::ProjectStore::open(app.arguments().at(1));
    } catch (const notes::ProjectFileError &error) {
        say(u"cannot open: " + error.reason());
        return 1;
    }
    notes::ProjectWatcher::Timing timing;
    timing.poll = 100ms;
    timing.quiet = 50ms;
    timing.longestWait = 500ms;
    store->setWatchTiming(timing);

    // Lines are read on a thread of their own, so that the event loop, and the watcher with it,
    // runs between commands.
    Seen seen;
    for (int step = 1; step <= notes::kProjectStepCount; ++step)
        seen.at(std::size_t(step - 1)) = store->steps().at(step - 1);
    QThread *reader = QThread::create([&store, &seen] {
        std::string line;
        while (std::getline(std::cin, line)) {
            const QString text = QString::fromStdString(line);
            QMetaObject::invokeMethod(store.get(),
                                      [&store, &seen, text] { handle(*store, seen, text); });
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
