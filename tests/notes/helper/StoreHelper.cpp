// A separate process that reaches the real preference store, for the tests that need a fresh
// process or one they can kill:
//   tst_store_helper save KEYFILE VALUEFILE   saves the value under the key (files in UTF-16)
//   tst_store_helper load KEYFILE OUTFILE     writes the key's text to OUTFILE (exit 3: none)
//   tst_store_helper loop FILLER              after "open" and a line on stdin, saves the key K
//                                             again and again, each time as loopText(n + 1, ...)
//   tst_store_helper session                  after "open", one command a line on stdin:
//                                             "save KEY TEXT" answers "saved" or "failed" once
//                                             the file is rewritten, "load KEY" answers
//                                             "text TEXT" or "none"; ends with stdin
//   tst_store_helper project-loop PATH FILLER  the same with step 1 of the project file at PATH
#include "StoreHelperTexts.h"

#include "notes/PreferenceStore.h"
#include "notes/ProjectStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFuture>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

using notes::PreferenceStore;

namespace {

enum ExitCode { kOk = 0, kFailed = 1, kUsage = 2, kNoValue = 3 };

template<typename T>
T wait(QFuture<T> future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return future.result();
}

QString readUtf16(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

bool writeUtf16(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes(reinterpret_cast<const char *>(text.constData()),
                           text.size() * qsizetype(sizeof(QChar)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Says "open", waits for a line on stdin, then saves text after text through `save` (false when
// the file did not take it), counting on from `n`.
int saveLoop(qint64 n, int filler, const std::function<bool(const QString &)> &save)
{
    std::fputs("open\n", stdout);
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);
    for (;;) {
        ++n;
        if (!save(storehelper::loopText(n, filler)))
            return kFailed;
        std::printf("saved %lld\n", static_cast<long long>(n));
        std::fflush(stdout);
    }
}

void answer(const QByteArray &line)
{
    std::fputs(QByteArray(line + '\n').constData(), stdout);
    std::fflush(stdout);
}

// One store kept open while another process writes the same file, as a second copy of the app
// that slipped past the single-instance guard would.
int session()
{
    PreferenceStore *store = wait(PreferenceStore::open());
    answer("open");
    std::string command;
    while (std::getline(std::cin, command)) {
        const QString line = QString::fromStdString(command);
        const QString verb = line.section(u' ', 0, 0);
        const QString key = line.section(u' ', 1, 1);
        if (verb == u"save")
            answer(wait(store->writeText(key, line.section(u' ', 2))) ? "saved" : "failed");
        else if (verb == u"load")
            answer(store->readText(key).has_value() ? "text " + store->readText(key)->toUtf8()
                                                    : QByteArray("none"));
        else
            return kUsage;
    }
    return kOk;
}

int loop(int filler)
{
    PreferenceStore *store = wait(PreferenceStore::open());
    const qint64 n =
        storehelper::loopNumber(store->readText(storehelper::kLoopKey).value_or(QString()));
    return saveLoop(n, filler, [store](const QString &text) {
        return wait(store->writeText(storehelper::kLoopKey, text));
    });
}

int projectLoop(const QString &path, int filler)
{
    const std::unique_ptr<notes::ProjectStore> store = notes::ProjectStore::open(path);
    return saveLoop(storehelper::loopNumber(store->text(1)), filler,
                    [&store](const QString &text) { return wait(store->writeText(1, text)); });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 2 && args.at(1) == u"session")
            return session();
        if (args.size() == 3 && args.at(1) == u"loop")
            return loop(args.at(2).toInt());
        if (args.size() == 4 && args.at(1) == u"project-loop")
            return projectLoop(args.at(2), args.at(3).toInt());
        if (args.size() != 4)
            return kUsage;
        const QString key = readUtf16(args.at(2));
        PreferenceStore *store = wait(PreferenceStore::open());
        if (args.at(1) == u"save")
            return wait(store->writeText(key, readUtf16(args.at(3)))) ? kOk : kFailed;
        if (args.at(1) == u"load") {
            const std::optional<QString> text = store->readText(key);
            if (!text)
                return kNoValue;
            return writeUtf16(args.at(3), *text) ? kOk : kFailed;
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tst_store_helper: %s\n", e.what());
        return kFailed;
    }
    return kUsage;
}
