// One window per user: real processes of the app (and of a helper that takes the same guard and
// reports what it sees) against a temporary per-user directory.
#include "platform/SingleInstance.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using platform::SingleInstance;

namespace {

// Starting, finishing: generous, for sanitizer builds on a machine shared with other builds.
constexpr int kProcessTimeoutMs = 60000;
constexpr int kConnectTimeoutMs = 5000;
// Longer than the running copy waits for a connection that says nothing.
constexpr int kHangUpTimeoutMs = 20000;
constexpr qsizetype kMegabyte = 1 << 20;

const QByteArray kFirst = "first\n";
const QByteArray kOther = "other\n";
const QByteArray kUnguarded = "unguarded\n";
const QByteArray kActivated = "activated\n";

QString app()
{
    return QString::fromUtf8(VOQ_EXECUTABLE);
}

QString helper()
{
    return QString::fromUtf8(VOQ_INSTANCE_HELPER);
}

// What the process has written to standard output so far, left unread.
QByteArray output(QProcess *process)
{
    while (process->waitForReadyRead(0)) {
    }
    return process->peek(process->bytesAvailable());
}

bool serverAnswers(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    return socket.waitForConnected(kConnectTimeoutMs);
}

bool exitedCleanly(QProcess *process)
{
    return process->waitForFinished(kProcessTimeoutMs) &&
           process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void secondStart_defersToTheRunningApp();
    void killedApp_staleLockIsTakenOver();
    void laterStart_asksTheRunningCopyToShowItsWindow();
    void otherMessages_areIgnored_data();
    void otherMessages_areIgnored();
    void firstCopyNotListening_laterStartStillExits();
    void differentlyNamedExecutables_doNotMeet();
    void noLockPossible_runsUnguarded_data();
    void noLockPossible_runsUnguarded();
    void commandLine_isIgnored();

private:
    QProcessEnvironment environment() const;
    QProcess *start(const QString &program, const QStringList &arguments = {});
    QProcess *start(const QString &program, const QProcessEnvironment &environment,
                    const QStringList &arguments = {});
    QString storeDirectory(const QString &program) const;
    QString lockFile(const QString &program) const;
    qint64 lockOwner(const QString &program) const;
    // True once `process` holds the lock of `program` and its server takes connections; false
    // as soon as it has exited.
    bool waitUntilUp(QProcess *process, const QString &program) const;

    // State.
    std::unique_ptr<QTemporaryDir> m_dataHome;
    std::vector<std::unique_ptr<QProcess>> m_children;
    QStringList m_serverNames;
};

void TestSingleInstance::initTestCase()
{
#if !defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    QSKIP("the environment places the per-user directory on Linux only");
#endif
    QVERIFY2(QFileInfo(app()).isExecutable(), qPrintable(app()));
    QVERIFY2(QFileInfo(helper()).isExecutable(), qPrintable(helper()));
}

void TestSingleInstance::init()
{
    m_dataHome = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dataHome->isValid());
}

void TestSingleInstance::cleanup()
{
    for (const std::unique_ptr<QProcess> &child : m_children) {
        if (child->state() != QProcess::NotRunning) {
            child->kill();
            child->waitForFinished(kProcessTimeoutMs);
        }
    }
    m_children.clear();
    // Killed copies leave their sockets behind; nothing listens on them any more.
    for (const QString &name : std::as_const(m_serverNames))
        QLocalServer::removeServer(name);
    m_serverNames.clear();
    // A directory made read-only by a test must be writable again to be removed.
    QFile::setPermissions(storeDirectory(helper()),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dataHome.reset();
}

QProcessEnvironment TestSingleInstance::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QProcess *TestSingleInstance::start(const QString &program, const QStringList &arguments)
{
    m_serverNames.append(SingleInstance::serverName(storeDirectory(program)));
    return start(program, environment(), arguments);
}

QProcess *TestSingleInstance::start(const QString &program, const QProcessEnvironment &environment,
                                    const QStringList &arguments)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(environment);
    child->start(program, arguments);
    child->waitForStarted(kProcessTimeoutMs);
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

QString TestSingleInstance::storeDirectory(const QString &program) const
{
    return platform::linuxStoreDirectory(QFile::encodeName(m_dataHome->path()), {}, program)
        .value_or(QString());
}

QString TestSingleInstance::lockFile(const QString &program) const
{
    return QDir(storeDirectory(program)).filePath(SingleInstance::kLockFileName.toString());
}

qint64 TestSingleInstance::lockOwner(const QString &program) const
{
    QFile lock(lockFile(program));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

bool TestSingleInstance::waitUntilUp(QProcess *process, const QString &program) const
{
    // The lock is taken before the server listens: wait for both.
    const QString name = SingleInstance::serverName(storeDirectory(program));
    const auto up = [&] {
        return process->state() == QProcess::Running &&
               lockOwner(program) == process->processId() && serverAnswers(name);
    };
    const bool settled = QTest::qWaitFor(
        [&] { return process->state() == QProcess::NotRunning || up(); }, kProcessTimeoutMs);
    return settled && up();
}

void TestSingleInstance::secondStart_defersToTheRunningApp()
{
    const QString directory = storeDirectory(app());
    QVERIFY(QDir().mkpath(directory));
    const QString preferences = QDir(directory).filePath(QStringLiteral("preferences.json"));
    const QByteArray notes = R"({"voq.STEP_1":"kept","other.k":1.0})";
    {
        QFile file(preferences);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(notes), notes.size());
    }

    QProcess *first = start(app());
    QVERIFY(waitUntilUp(first, app()));
    QProcess *second = start(app());
    QVERIFY(exitedCleanly(second));
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(lockOwner(app()), first->processId());

    // The second start wrote nothing: the file is as it was and nothing new lies beside it.
    QFile file(preferences);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), notes);
    const QStringList expected = {SingleInstance::kLockFileName.toString(),
                                  QStringLiteral("preferences.json")};
    QCOMPARE(QDir(directory).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected);
    // Standard output belongs to the state page's line alone.
    QCOMPARE(second->readAllStandardOutput(), QByteArray());
    QCOMPARE(output(first), QByteArray());
}

void TestSingleInstance::killedApp_staleLockIsTakenOver()
{
    QProcess *crashed = start(app());
    QVERIFY(waitUntilUp(crashed, app()));
    crashed->kill();
    QVERIFY(crashed->waitForFinished(kProcessTimeoutMs));
    // The lock and the socket of the dead copy are still there.
    QVERIFY(QFileInfo::exists(lockFile(app())));

    QProcess *next = start(app());
    QVERIFY(waitUntilUp(next, app()));
    QProcess *third = start(app());
    QVERIFY(exitedCleanly(third));
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(lockOwner(app()), next->processId());
}

void TestSingleInstance::laterStart_asksTheRunningCopyToShowItsWindow()
{
    QProcess *first = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(first), kFirst, kProcessTimeoutMs);

    QByteArray expected = kFirst;
    for (int round = 0; round < 2; ++round) {
        QProcess *later = start(helper());
        QVERIFY(exitedCleanly(later));
        QCOMPARE(later->readAllStandardOutput(), kOther);
        expected += kActivated;
        QTRY_COMPARE_WITH_TIMEOUT(output(first), expected, kProcessTimeoutMs);
    }
}

void TestSingleInstance::otherMessages_areIgnored_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("another request") << QByteArray("voq: hide the window\n");
    QTest::newRow("an empty line") << QByteArray("\n");
    QTest::newRow("a megabyte") << QByteArray(kMegabyte, 'x');
    QTest::newRow("silence") << QByteArray();
}

void TestSingleInstance::otherMessages_areIgnored()
{
    QFETCH(QByteArray, message);
    QProcess *first = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(first), kFirst, kProcessTimeoutMs);

    QLocalSocket stranger;
    stranger.connectToServer(SingleInstance::serverName(storeDirectory(helper())));
    QVERIFY(stranger.waitForConnected(kConnectTimeoutMs));
    if (!message.isEmpty())
        stranger.write(message);
    // The running copy hangs up on anything but its request, and on silence after a while.
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, kHangUpTimeoutMs);

    // It still answers a real later start, and only that one. The running copy shows its
    // window before it hangs up, so a line the stranger caused would already be there.
    QProcess *later = start(helper());
    QVERIFY(exitedCleanly(later));
    QTRY_VERIFY_WITH_TIMEOUT(output(first).contains(kActivated), kProcessTimeoutMs);
    QCOMPARE(output(first), kFirst + kActivated);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestSingleInstance::firstCopyNotListening_laterStartStillExits()
{
    // A first copy that holds the lock but is not listening yet (here: never), and holds it as
    // Qt's own lock file does, as earlier builds took it.
    QVERIFY(QDir().mkpath(storeDirectory(helper())));
    QLockFile held(lockFile(helper()));
    QVERIFY(held.tryLock());

    QProcess *later = start(helper());
    QVERIFY(exitedCleanly(later));
    QCOMPARE(later->readAllStandardOutput(), kOther);
    QVERIFY(held.isLocked());
}

void TestSingleInstance::differentlyNamedExecutables_doNotMeet()
{
    const QString renamed = m_dataHome->filePath(QStringLiteral("bin/tst_renamedhelper"));
    QVERIFY(QDir().mkpath(QFileInfo(renamed).path()));
    QVERIFY(QFile::copy(helper(), renamed));
    QVERIFY(QFile::setPermissions(renamed, QFile::ReadOwner | QFile::ExeOwner));

    QProcess *one = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(one), kFirst, kProcessTimeoutMs);
    QProcess *other = start(renamed);
    QTRY_COMPARE_WITH_TIMEOUT(output(other), kFirst, kProcessTimeoutMs);
    QCOMPARE(one->state(), QProcess::Running);
    QCOMPARE(output(one), kFirst);
}

enum class NoLock { FileInTheWay, NoDirectoryNamed, ReadOnlyDirectory };
Q_DECLARE_METATYPE(NoLock)

void TestSingleInstance::noLockPossible_runsUnguarded_data()
{
    QTest::addColumn<NoLock>("why");
    QTest::newRow("a file where the directory goes") << NoLock::FileInTheWay;
    QTest::newRow("neither XDG_DATA_HOME nor HOME") << NoLock::NoDirectoryNamed;
    QTest::newRow("a read-only directory") << NoLock::ReadOnlyDirectory;
}

void TestSingleInstance::noLockPossible_runsUnguarded()
{
    QFETCH(NoLock, why);
    QProcessEnvironment environment = this->environment();
    switch (why) {
    case NoLock::FileInTheWay: {
        const QString file = m_dataHome->filePath(QStringLiteral("file"));
        QFile blocker(file);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), file);
        break;
    }
    case NoLock::NoDirectoryNamed:
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
        environment.remove(QStringLiteral("HOME"));
        break;
    case NoLock::ReadOnlyDirectory:
#if defined(Q_OS_UNIX)
        if (::geteuid() == 0)
            QSKIP("root writes into read-only directories");
#endif
        QVERIFY(QDir().mkpath(storeDirectory(helper())));
        QVERIFY(
            QFile::setPermissions(storeDirectory(helper()), QFile::ReadOwner | QFile::ExeOwner));
        break;
    }

    // Without a lock there is nothing to defer to: each copy runs.
    QProcess *one = start(helper(), environment);
    QTRY_COMPARE_WITH_TIMEOUT(output(one), kUnguarded, kProcessTimeoutMs);
    QProcess *two = start(helper(), environment);
    QTRY_COMPARE_WITH_TIMEOUT(output(two), kUnguarded, kProcessTimeoutMs);
    QCOMPARE(one->state(), QProcess::Running);
}

void TestSingleInstance::commandLine_isIgnored()
{
    // Read, this would make the app look for a window system that does not exist, and abort.
    QProcess *running = start(app(), {QStringLiteral("-platform"), QStringLiteral("nonexistent")});
    QVERIFY2(waitUntilUp(running, app()), running->readAllStandardError().constData());
    running->terminate();
    QVERIFY(running->waitForFinished(kProcessTimeoutMs));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
