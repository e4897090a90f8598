// Stands in for the app where the single-instance tests must see inside it: it takes the same
// guard, passing on its one command-line argument, and says on standard output what it decided,
// and each time a later start asks it to show its window, with the argument that start sent. It
// quits, as the app does when its window closes, once its standard input ends.
#include "platform/SingleInstance.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {

void say(const QByteArray &line)
{
    std::puts(line.constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    platform::SingleInstance instance;
    switch (instance.claim(arguments.value(1))) {
    case platform::SingleInstance::Role::First:
        say("first");
        break;
    case platform::SingleInstance::Role::Other:
        say("other");
        return 0;
    case platform::SingleInstance::Role::Unresponsive:
        say("unresponsive");
        return 0;
    case platform::SingleInstance::Role::Unguarded:
        say("unguarded");
        break;
    }
    QObject::connect(&instance, &platform::SingleInstance::activationRequested,
                     [](const QString &argument) { say("activated " + argument.toUtf8()); });
    const std::unique_ptr<QThread> input(QThread::create([&app] {
        while (std::fgetc(stdin) != EOF) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    }));
    input->start();
    const int status = app.exec();
    input->wait();
    return status;
}
