// Stands in for the app where the single-instance tests must see inside it: it takes the same
// guard and says on standard output what it decided, and each time a later start asks it to
// show its window.
#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    platform::SingleInstance instance;
    switch (instance.claim()) {
    case platform::SingleInstance::Role::First:
        say("first");
        break;
    case platform::SingleInstance::Role::Other:
        say("other");
        return 0;
    case platform::SingleInstance::Role::Unguarded:
        say("unguarded");
        break;
    }
    QObject::connect(&instance, &platform::SingleInstance::activationRequested,
                     [] { say("activated"); });
    return app.exec();
}
