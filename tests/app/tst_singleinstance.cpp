// One window per user: real processes of the app (and of a helper that takes the same guard and
// reports what it sees) against a temporary per-user directory and a private runtime directory.
#include "platform/SingleInstance.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <vector>

#if defined(Q_OS_UNIX)
#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using platform::SingleInstance;

namespace {

// Starting, finishing: generous, for sanitizer builds on a machine shared with other builds.
constexpr int kProcessTimeoutMs = 60000;
constexpr int kConnectTimeoutMs = 5000;
// Longer than the running copy waits for a connection that says nothing.
constexpr int kHangUpTimeoutMs = 20000;
// All of a later start's waits together, with room for a loaded machine to start the process:
// far below the minute an unbounded wait was once seen to hang for.
constexpr int kGiveUpTimeoutMs = int(SingleInstance::kPatience.count()) * 4;
// Later starts at once against a first copy that does not answer.
constexpr int kCrowd = 14;
constexpr qsizetype kMegabyte = 1 << 20;

const QByteArray kFirst = "first\n";
const QByteArray kOther = "other\n";
const QByteArray kUnresponsive = "unresponsive\n";
const QByteArray kUnguarded = "unguarded\n";

QByteArray activated(const QByteArray &argument = {})
{
    return "activated " + argument + '\n';
}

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

bool exitedCleanly(QProcess *process, int timeoutMs = kProcessTimeoutMs)
{
    // One that ended while the event loop ran for another has no finish left to wait for.
    const bool ended = process->state() == QProcess::NotRunning
                           ? process->error() != QProcess::FailedToStart
                           : process->waitForFinished(timeoutMs);
    return ended && process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool makeDirectory(const QString &path, QFile::Permissions permissions)
{
    return QDir().mkpath(path) && QFile::setPermissions(path, permissions);
}

const QFile::Permissions kPrivate = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void secondStart_defersToTheRunningApp();
    void killedApp_staleLockIsTakenOver();
    void copyBesideAnother_quittingLeavesTheOthersLockAndSocket();
    void laterStart_asksTheRunningCopyToShowItsWindow_data();
    void laterStart_asksTheRunningCopyToShowItsWindow();
    void otherMessages_areRefused_data();
    void otherMessages_areRefused();
    void firstCopyNotAnswering_laterStartsGiveUpInTime_data();
    void firstCopyNotAnswering_laterStartsGiveUpInTime();
    void notAPlainFileAtTheLock_isNeverWrittenThrough_data();
    void notAPlainFileAtTheLock_isNeverWrittenThrough();
    void leftoverLockFile_nobodyHolds_isTakenOver_data();
    void leftoverLockFile_nobodyHolds_isTakenOver();
    void lockHeldOnAnotherMachine_runsBesideIt();
    void sharedOrForeignRuntimeDirectory_isNeverUsed_data();
    void sharedOrForeignRuntimeDirectory_isNeverUsed();
    void windowDestroyedFromOutside_appQuits();
    void differentlyNamedExecutables_doNotMeet();
    void noLockPossible_runsUnguarded_data();
    void noLockPossible_runsUnguarded();
    void commandLine_isIgnored();
    void laterStartWithAProject_theRunningWindowOpensIt();

private:
    QProcessEnvironment environment() const;
    QString openProject() const;
    QProcess *start(const QString &program, const QStringList &arguments = {});
    QProcess *start(const QString &program, const QProcessEnvironment &environment,
                    const QStringList &arguments = {}, const QString &workingDirectory = {});
    QString storeDirectory(const QString &program) const;
    QString lockFile(const QString &program) const;
    qint64 lockOwner(const QString &program) const;
    // True once `process` holds the lock of `program` and its server takes connections; false
    // as soon as it has exited.
    bool waitUntilUp(QProcess *process, const QString &program) const;

    // State.
    std::unique_ptr<QTemporaryDir> m_dataHome;
    // The runtime directory of every process of a test, the test's own included, and the
    // temporary directory where one of the program's own would go.
    QString m_runtime;
    QString m_temp;
    std::vector<std::unique_ptr<QProcess>> m_children;
};

void TestSingleInstance::initTestCase()
{
#if !defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    QSKIP("the environment places the per-user and runtime directories on Linux only");
#endif
    QVERIFY2(QFileInfo(app()).isExecutable(), qPrintable(app()));
    QVERIFY2(QFileInfo(helper()).isExecutable(), qPrintable(helper()));
}

void TestSingleInstance::init()
{
    m_dataHome = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dataHome->isValid());
    m_runtime = m_dataHome->filePath(QStringLiteral("runtime"));
    m_temp = m_dataHome->filePath(QStringLiteral("tmp"));
    QVERIFY(makeDirectory(m_runtime, kPrivate));
    QVERIFY(QDir().mkpath(m_temp));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime));
    qputenv("TMPDIR", QFile::encodeName(m_temp));
}

void TestSingleInstance::cleanup()
{
    for (const std::unique_ptr<QProcess> &child : m_children) {
        if (child->state() != QProcess::NotRunning) {
#if defined(Q_OS_UNIX)
            ::kill(pid_t(child->processId()), SIGCONT);
#endif
            child->kill();
            child->waitForFinished(kProcessTimeoutMs);
        }
    }
    m_children.clear();
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("TMPDIR");
    // A directory made read-only by a test must be writable again to be removed.
    QFile::setPermissions(storeDirectory(helper()), kPrivate);
    m_dataHome.reset();
}

QProcessEnvironment TestSingleInstance::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome->path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    // The app's own settings (recent projects) stay out of the real home too.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       m_dataHome->filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("TMPDIR"), m_temp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

QProcess *TestSingleInstance::start(const QString &program, const QStringList &arguments)
{
    return start(program, environment(), arguments);
}

QProcess *TestSingleInstance::start(const QString &program, const QProcessEnvironment &environment,
                                    const QStringList &arguments, const QString &workingDirectory)
{
    auto child = std::make_unique<QProcess>();
    child->setProcessEnvironment(environment);
    child->setWorkingDirectory(workingDirectory);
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
    QVERIFY(QFileInfo::exists(SingleInstance::serverName(storeDirectory(app()))));

    QProcess *next = start(app());
    QVERIFY(waitUntilUp(next, app()));
    QProcess *third = start(app());
    QVERIFY(exitedCleanly(third));
    QCOMPARE(next->state(), QProcess::Running);
    QCOMPARE(lockOwner(app()), next->processId());
}

// A copy that came to run beside another, the other's lock file having been removed under it:
// the one that quits first takes nothing of the other's with it, so a later start still finds
// the copy that runs.
void TestSingleInstance::copyBesideAnother_quittingLeavesTheOthersLockAndSocket()
{
    const QString name = SingleInstance::serverName(storeDirectory(helper()));
    QProcess *first = start(helper());
    QVERIFY(waitUntilUp(first, helper()));
    QVERIFY(QFile::remove(lockFile(helper())));
    QProcess *beside = start(helper());
    QVERIFY(waitUntilUp(beside, helper()));
    QTRY_COMPARE_WITH_TIMEOUT(output(beside), kFirst, kProcessTimeoutMs);

    first->closeWriteChannel();
    QVERIFY(exitedCleanly(first));
    QCOMPARE(lockOwner(helper()), beside->processId());
    QVERIFY(serverAnswers(name));
    QProcess *later = start(helper());
    QVERIFY(exitedCleanly(later));
    QCOMPARE(later->readAllStandardOutput(), kOther);
    QTRY_COMPARE_WITH_TIMEOUT(output(beside), kFirst + activated(), kProcessTimeoutMs);

    // Its own, it does take: nothing is left at either name.
    beside->closeWriteChannel();
    QVERIFY(exitedCleanly(beside));
    QVERIFY(!QFileInfo::exists(lockFile(helper())));
    QVERIFY(!QFileInfo::exists(name));
    QCOMPARE(QDir(m_runtime).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot),
             QStringList());
}

void TestSingleInstance::laterStart_asksTheRunningCopyToShowItsWindow_data()
{
    QTest::addColumn<QByteArray>("argument");
    QTest::newRow("a plain start") << QByteArray();
    QTest::newRow("a file to open") << QByteArray("/home/u/Team project.voq");
    QTest::newRow("letters outside ASCII")
        << QByteArray("Gr\xc3\xbc\xc3\x9f \xe2\x80\x94 \xf0\x9f\x98\x80");
    QTest::newRow("the longest there is") << QByteArray(SingleInstance::kMaxArgumentBytes, 'a');
}

void TestSingleInstance::laterStart_asksTheRunningCopyToShowItsWindow()
{
    QFETCH(QByteArray, argument);
    QProcess *first = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(first), kFirst, kProcessTimeoutMs);

    QByteArray expected = kFirst;
    for (int round = 0; round < 2; ++round) {
        QProcess *later = start(helper(), {QString::fromUtf8(argument)});
        QVERIFY(exitedCleanly(later));
        QCOMPARE(later->readAllStandardOutput(), kOther);
        expected += activated(argument);
        QTRY_COMPARE_WITH_TIMEOUT(output(first), expected, kProcessTimeoutMs);
    }
}

void TestSingleInstance::otherMessages_areRefused_data()
{
    QTest::addColumn<QByteArray>("message");
    const auto header = [](QByteArrayView magic, quint32 length) {
        QByteArray bytes = magic.toByteArray();
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += char((length >> shift) & 0xff);
        return bytes;
    };
    const QByteArray request = SingleInstance::encodeRequest(QStringLiteral("x"));
    QTest::newRow("an earlier build's request") << QByteArray("voq: show the window\n");
    QTest::newRow("an empty line") << QByteArray("\n");
    QTest::newRow("a megabyte") << QByteArray(kMegabyte, 'x');
    QTest::newRow("silence") << QByteArray();
    QTest::newRow("half a header") << request.left(5);
    QTest::newRow("another version") << header("VOQ\x02", 1) + 'x';
    QTest::newRow("a longer argument than allowed")
        << header("VOQ\x01", quint32(SingleInstance::kMaxArgumentBytes + 1)) +
               QByteArray(SingleInstance::kMaxArgumentBytes + 1, 'x');
    QTest::newRow("a megabyte announced") << header("VOQ\x01", quint32(kMegabyte));
    QTest::newRow("more bytes than announced") << request + 'y';
    QTest::newRow("fewer bytes than announced") << request.chopped(1);
    QTest::newRow("an argument not UTF-8") << header("VOQ\x01", 2) + "\xc3\x28";
}

void TestSingleInstance::otherMessages_areRefused()
{
    QFETCH(QByteArray, message);
    QProcess *first = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(first), kFirst, kProcessTimeoutMs);

    QLocalSocket stranger;
    stranger.connectToServer(SingleInstance::serverName(storeDirectory(helper())));
    QVERIFY(stranger.waitForConnected(kConnectTimeoutMs));
    if (!message.isEmpty())
        stranger.write(message);
    // The running copy hangs up on anything but a request, and on silence after a while,
    // without a word of answer.
    QTRY_COMPARE_WITH_TIMEOUT(stranger.state(), QLocalSocket::UnconnectedState, kHangUpTimeoutMs);
    QCOMPARE(stranger.readAll(), QByteArray());

    // It still answers a real later start, and only that one.
    QProcess *later = start(helper());
    QVERIFY(exitedCleanly(later));
    QCOMPARE(later->readAllStandardOutput(), kOther);
    QTRY_VERIFY_WITH_TIMEOUT(output(first).contains(activated()), kProcessTimeoutMs);
    QCOMPARE(output(first), kFirst + activated());
    QCOMPARE(first->state(), QProcess::Running);
}

enum class Silent { LockHeldNoServer, StoppedCopy };
Q_DECLARE_METATYPE(Silent)

void TestSingleInstance::firstCopyNotAnswering_laterStartsGiveUpInTime_data()
{
    QTest::addColumn<Silent>("silent");
    QTest::newRow("holds the lock, never listens") << Silent::LockHeldNoServer;
#if defined(Q_OS_UNIX)
    QTest::newRow("stopped (SIGSTOP)") << Silent::StoppedCopy;
#endif
}

void TestSingleInstance::firstCopyNotAnswering_laterStartsGiveUpInTime()
{
    QFETCH(Silent, silent);
    // A first copy that holds the lock, as Qt's lock file holds it, but is not listening.
    std::optional<QLockFile> held;
    QProcess *stopped = nullptr;
    switch (silent) {
    case Silent::LockHeldNoServer:
        QVERIFY(QDir().mkpath(storeDirectory(helper())));
        held.emplace(lockFile(helper()));
        QVERIFY(held->tryLock());
        break;
    case Silent::StoppedCopy:
        stopped = start(helper());
        QTRY_COMPARE_WITH_TIMEOUT(output(stopped), kFirst, kProcessTimeoutMs);
#if defined(Q_OS_UNIX)
        QCOMPARE(::kill(pid_t(stopped->processId()), SIGSTOP), 0);
#endif
        break;
    }

    // Many at once: none waits without end for a connection or an answer.
    std::vector<QProcess *> crowd;
    crowd.reserve(kCrowd);
    for (int i = 0; i < kCrowd; ++i)
        crowd.push_back(start(helper()));
    for (QProcess *later : crowd) {
        QVERIFY(exitedCleanly(later, kGiveUpTimeoutMs));
        QCOMPARE(later->readAllStandardOutput(), kUnresponsive);
    }
    // Nobody took the lock over from its living holder, nor removed its file.
    if (held)
        QVERIFY(held->isLocked());
    if (stopped) {
        QCOMPARE(lockOwner(helper()), stopped->processId());
#if defined(Q_OS_UNIX)
        QCOMPARE(::kill(pid_t(stopped->processId()), SIGCONT), 0);
#endif
        QCOMPARE(stopped->state(), QProcess::Running);
    }
}

enum class InTheWay { Directory, LinkToAFile, DanglingLink, LinkToADirectory, NamedPipe };
Q_DECLARE_METATYPE(InTheWay)

void TestSingleInstance::notAPlainFileAtTheLock_isNeverWrittenThrough_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::newRow("a directory") << InTheWay::Directory;
    QTest::newRow("a symbolic link to the user's file") << InTheWay::LinkToAFile;
    QTest::newRow("a symbolic link to nothing") << InTheWay::DanglingLink;
    QTest::newRow("a symbolic link to a directory") << InTheWay::LinkToADirectory;
    QTest::newRow("a named pipe") << InTheWay::NamedPipe;
}

void TestSingleInstance::notAPlainFileAtTheLock_isNeverWrittenThrough()
{
    QFETCH(InTheWay, inTheWay);
    const QString lock = lockFile(helper());
    QVERIFY(QDir().mkpath(storeDirectory(helper())));
    const QString other = m_dataHome->filePath(QStringLiteral("notes.txt"));
    const QString otherDirectory = m_dataHome->filePath(QStringLiteral("folder"));
    const QByteArray kept = "what the user wrote\n";
    QVERIFY(writeFile(other, kept));
    QVERIFY(QDir().mkpath(otherDirectory));
    switch (inTheWay) {
    case InTheWay::Directory:
        QVERIFY(QDir().mkdir(lock));
        break;
    case InTheWay::LinkToAFile:
        QVERIFY(QFile::link(other, lock));
        break;
    case InTheWay::DanglingLink:
        QVERIFY(QFile::link(m_dataHome->filePath(QStringLiteral("nothing")), lock));
        break;
    case InTheWay::LinkToADirectory:
        QVERIFY(QFile::link(otherDirectory, lock));
        break;
    case InTheWay::NamedPipe:
#if defined(Q_OS_UNIX)
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
#endif
        break;
    }

    // Refused, without blocking on the pipe: the store, not the guard, keeps two copies apart.
    for (int copy = 0; copy < 2; ++copy) {
        QProcess *one = start(helper());
        QTRY_COMPARE_WITH_TIMEOUT(output(one), kUnguarded, kProcessTimeoutMs);
    }
    QCOMPARE(readFile(other), kept);
    QCOMPARE(QDir(otherDirectory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(!QFileInfo::exists(m_dataHome->filePath(QStringLiteral("nothing"))));
    // What stood in the way is still there: nothing was locked, so nothing is removed.
    QVERIFY(QFileInfo(lock).exists() || QFileInfo(lock).isSymLink());
}

void TestSingleInstance::leftoverLockFile_nobodyHolds_isTakenOver_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not a lock") << QByteArray(4096, 'x') << false;
    QTest::newRow("an earlier build's, with only a process id") << QByteArray("1\n") << false;
    QTest::newRow("a dead copy's, read-only")
        << QByteArray("4194304\ntst_instancehelper\n\n") << true;
}

void TestSingleInstance::leftoverLockFile_nobodyHolds_isTakenOver()
{
    QFETCH(QByteArray, left);
    QFETCH(bool, readOnly);
    const QString lock = lockFile(helper());
    QVERIFY(QDir().mkpath(storeDirectory(helper())));
    QVERIFY(writeFile(lock, left));
    if (readOnly)
        QVERIFY(QFile::setPermissions(lock, QFile::ReadOwner));
    // Old enough not to be a lock whose owner is still writing it.
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }

    QProcess *first = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(first), kFirst, kProcessTimeoutMs);
    QCOMPARE(lockOwner(helper()), first->processId());
    QProcess *later = start(helper());
    QVERIFY(exitedCleanly(later));
    QCOMPARE(later->readAllStandardOutput(), kOther);
}

// A home directory shared over the network: the lock is held, by a copy on another machine whose
// server cannot be reached from here.
void TestSingleInstance::lockHeldOnAnotherMachine_runsBesideIt()
{
#if defined(Q_OS_UNIX)
    const QString lock = lockFile(helper());
    QVERIFY(QDir().mkpath(storeDirectory(helper())));
    const QByteArray held = "4242\ntst_instancehelper\nanother-machine.example\n";
    QVERIFY(writeFile(lock, held));
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    const int fd = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const auto unlock = qScopeGuard([fd] { ::close(fd); });
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);

    QProcess *one = start(helper());
    QTRY_COMPARE_WITH_TIMEOUT(output(one), kUnguarded, kGiveUpTimeoutMs);
    QCOMPARE(readFile(lock), held);
#else
    QSKIP("held with the system's lock as Qt's lock file holds it on Unix");
#endif
}

enum class Runtime {
    OpenXdgDirectory,
    XdgLink,
    RelativeXdgPath,
    OpenOwnDirectory,
    OwnDirectoryALink
};
Q_DECLARE_METATYPE(Runtime)

void TestSingleInstance::sharedOrForeignRuntimeDirectory_isNeverUsed_data()
{
    QTest::addColumn<Runtime>("runtime");
    QTest::addColumn<QByteArray>("outcome");
    // Avoided: the program makes a directory of its own in the temporary directory instead.
    QTest::newRow("XDG_RUNTIME_DIR open to all") << Runtime::OpenXdgDirectory << kFirst;
    QTest::newRow("XDG_RUNTIME_DIR a link") << Runtime::XdgLink << kFirst;
    // Invalid, so as good as unset: a private directory of that name in the current directory
    // must not send the program to the one under the temporary directory.
    QTest::newRow("XDG_RUNTIME_DIR relative") << Runtime::RelativeXdgPath << kFirst;
    // Refused: somebody made the program's own name first.
    QTest::newRow("its own name taken, open to all") << Runtime::OpenOwnDirectory << kUnguarded;
    QTest::newRow("its own name a link") << Runtime::OwnDirectoryALink << kUnguarded;
}

void TestSingleInstance::sharedOrForeignRuntimeDirectory_isNeverUsed()
{
    QFETCH(Runtime, runtime);
    QFETCH(QByteArray, outcome);
    const QString leafName =
        QFileInfo(SingleInstance::serverName(storeDirectory(helper()))).fileName();
    QVERIFY(!leafName.isEmpty());
    const QFile::Permissions openToAll = kPrivate | QFile::ReadOther | QFile::WriteOther |
                                         QFile::ExeOther | QFile::ReadGroup | QFile::WriteGroup |
                                         QFile::ExeGroup;
    const QString shared = m_dataHome->filePath(QStringLiteral("shared"));
    const QString link = m_dataHome->filePath(QStringLiteral("link"));
    const QString own = m_temp + u"/voq-" + QString::number(::geteuid());

    // Where the squatter waits: the directory the program would listen in, were it not careful.
    QString squatted = shared;
    QString workingDirectory;
    QProcessEnvironment environment = this->environment();
    switch (runtime) {
    case Runtime::OpenXdgDirectory:
        QVERIFY(makeDirectory(shared, openToAll));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), shared);
        break;
    case Runtime::XdgLink:
        QVERIFY(makeDirectory(shared, kPrivate));
        QVERIFY(QFile::link(shared, link));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), link);
        break;
    case Runtime::RelativeXdgPath:
        QVERIFY(makeDirectory(shared, kPrivate));
        squatted = m_temp + u"/shared";
        QVERIFY(makeDirectory(squatted, openToAll));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("shared"));
        workingDirectory = m_dataHome->path();
        break;
    case Runtime::OpenOwnDirectory:
        QVERIFY(makeDirectory(own, openToAll));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        squatted = own;
        break;
    case Runtime::OwnDirectoryALink:
        QVERIFY(makeDirectory(shared, kPrivate));
        QVERIFY(QFile::link(shared, own));
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        break;
    }
    QLocalServer squatter;
    QVERIFY2(squatter.listen(QDir(squatted).filePath(leafName)),
             qPrintable(squatter.errorString()));

    for (int copy = 0; copy < 2; ++copy) {
        QProcess *one = start(helper(), environment, {}, workingDirectory);
        const QByteArray expected = copy == 0 || outcome == kUnguarded ? outcome : kOther;
        QTRY_COMPARE_WITH_TIMEOUT(output(one), expected, kProcessTimeoutMs);
    }
    QCoreApplication::processEvents();
    QVERIFY(!squatter.hasPendingConnections());
    if (outcome == kFirst) {
        const QFileInfo made(own);
        QVERIFY(made.isDir() && !made.isSymLink());
        QCOMPARE(made.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 kPrivate);
    }
}

// Under a real X server: another client destroys the window, and the app does not go on without
// it, holding the lock; the next start takes over.
void TestSingleInstance::windowDestroyedFromOutside_appQuits()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("needs Xvfb (scripts/install-deps.sh installs it)");
    const QString destroyer = QString::fromUtf8(VOQ_WINDOW_DESTROYER);
    if (destroyer.isEmpty())
        QSKIP("needs the X protocol C binding to build tst_windowdestroyer (libxcb1-dev)");

    QProcess server;
    server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(kProcessTimeoutMs));
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished(kProcessTimeoutMs);
    });
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), kProcessTimeoutMs);
    const QString display = u':' + QString::fromLatin1(server.readLine().trimmed());

    QProcessEnvironment environment = this->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess *first = start(app(), environment);
    QVERIFY(waitUntilUp(first, app()));
    // Its window is mapped once it has been painted; the destroyer waits for it.
    QProcess kill;
    kill.setProcessEnvironment(environment);
    kill.start(destroyer, {QString::number(first->processId())});
    QVERIFY(exitedCleanly(&kill));

    QVERIFY(exitedCleanly(first));
    QProcess *next = start(app(), environment);
    QVERIFY(waitUntilUp(next, app()));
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

// The project the running window has open, as it keeps it for the next start; empty with none.
QString TestSingleInstance::openProject() const
{
    const QSettings settings(m_dataHome->filePath(QStringLiteral("config/voq/settings.ini")),
                             QSettings::IniFormat);
    return settings.value(QStringLiteral("projects/last")).toString();
}

// A file opened from the file manager while the app runs: the later start, in another folder and
// with a relative path, hands the file to the running window, which opens it; the later start
// writes nothing and exits.
void TestSingleInstance::laterStartWithAProject_theRunningWindowOpensIt()
{
    const QString folder = m_dataHome->filePath(QStringLiteral("team"));
    QVERIFY(QDir().mkpath(folder));
    const QString project = QDir(folder).filePath(QStringLiteral("Clinic intake.voq"));
    const QByteArray bytes = R"({"format":"voq-project","version":1,"name":"Clinic intake"})";
    {
        QFile file(project);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }

    QProcess *first = start(app());
    QVERIFY(waitUntilUp(first, app()));
    QCOMPARE(openProject(), QString());
    auto second = std::make_unique<QProcess>();
    second->setProcessEnvironment(environment());
    second->setWorkingDirectory(folder);
    second->start(app(), {QStringLiteral("Clinic intake.voq")});
    QVERIFY(exitedCleanly(second.get()));
    QVERIFY(QTest::qWaitFor([&] { return openProject() == project; }, kProcessTimeoutMs));
    QCOMPARE(first->state(), QProcess::Running);
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);

    // The first start of all opens its argument too.
    first->terminate();
    QVERIFY(first->waitForFinished(kProcessTimeoutMs));
    QVERIFY(QFile::rename(project, QDir(folder).filePath(QStringLiteral("Moved.voq"))));
    QProcess *again = start(app(), {QDir(folder).filePath(QStringLiteral("Moved.voq"))});
    QVERIFY(waitUntilUp(again, app()));
    QVERIFY(QTest::qWaitFor(
        [&] { return openProject() == QDir(folder).filePath(QStringLiteral("Moved.voq")); },
        kProcessTimeoutMs));
    again->terminate();
    QVERIFY(again->waitForFinished(kProcessTimeoutMs));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
