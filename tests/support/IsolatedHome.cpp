// Linked into every test program: before main() runs, the program moves into a home of its own, a
// fresh temporary directory with every XDG base directory inside it, and removes it when it ends.
// Whatever the app, Qt, fontconfig or a process the test starts writes "in the user's home" lands
// there, so running a test, from CTest or by hand, never touches the real user's files. Tests that
// need the store's file in a known place still add a TempDataHome on top.
//
// On Windows the per-user folders come from the system's known-folder look-up rather than from the
// environment; there the tests run in a fresh wine prefix instead.

#include <QtGlobal>

#if defined(Q_OS_UNIX)

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

class IsolatedHome {
public:
    IsolatedHome()
    {
        QByteArray base = qgetenv("TMPDIR");
        if (base.isEmpty())
            base = "/tmp";
        QByteArray root = base + "/voq-test-home-XXXXXX";
        // Private to the user, as XDG_RUNTIME_DIR must be.
        if (::mkdtemp(root.data()) == nullptr) {
            std::perror("IsolatedHome: mkdtemp");
            std::abort();
        }
        m_root = root;
        struct Variable {
            const char *name;
            const char *folder;
        };
        static constexpr Variable kVariables[] = {
            {"HOME", "home"},
            {"XDG_DATA_HOME", "home/.local/share"},
            {"XDG_CONFIG_HOME", "home/.config"},
            {"XDG_CACHE_HOME", "home/.cache"},
            {"XDG_STATE_HOME", "home/.local/state"},
            {"XDG_RUNTIME_DIR", "runtime"},
        };
        for (const Variable &variable : kVariables) {
            const QByteArray path = root + '/' + variable.folder;
            if (!QDir().mkpath(QFile::decodeName(path)) || ::chmod(path.constData(), 0700) != 0) {
                std::perror("IsolatedHome: making the temporary home");
                std::abort();
            }
            qputenv(variable.name, path);
        }
    }

    ~IsolatedHome() { QDir(QFile::decodeName(m_root)).removeRecursively(); }

    Q_DISABLE_COPY_MOVE(IsolatedHome)

private:
    QByteArray m_root;
};

// Made during static initialisation, so before QCoreApplication and every test's first line.
const IsolatedHome isolatedHome;

} // namespace

#endif
