// The single-instance guard inside one process, on every system (under wine too): the request's
// format, and a later claim from another thread, which reaches the first over the system's own
// local socket or named pipe.
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

using platform::SingleInstance;

namespace {

// How long claimElsewhere() waits for the later claim's thread before giving it up as Unguarded.
constexpr int kTimeoutMs = 30000;
// Well within a later claim's patience.
constexpr int kListenLaterMs = 300;

// The header of a request: the format's name and version, then a 32-bit big-endian length.
QByteArray header(QByteArrayView magic, quint32 length)
{
    // Example: header("VOQ\x01", 300) gives the four magic bytes, then 0x00 0x00 0x01 0x2C, eight
    // bytes in all, which matches request.left(8) below.
    QByteArray bytes = magic.toByteArray();
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += char((length >> shift) & 0xff);
    return bytes;
}

} // namespace

// Each test gets its own temporary directory and, on Unix, its own owner-only runtime directory
// through XDG_RUNTIME_DIR. cleanup() undoes both.
class TestInstanceRequest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void request_roundTrip_data();
    void request_roundTrip();
    void foreignBytes_areNoRequest_data();
    void foreignBytes_areNoRequest();
    void laterClaim_reachesTheFirst_withItsArgument();
    void laterClaim_givesUpOnAFirstThatDoesNotListen();
    void laterClaim_beforeTheFirstListens_reachesItOnceItDoes();
    void claimBesideAnother_endingLeavesTheOthersNames();

private:
    // Claims `directory` on a thread of its own, as a later start would in its own process.
    SingleInstance::Role claimElsewhere(const QString &argument);

    // State.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The store path passed to every claim. init() does not create it; the one test that needs it
    // made creates it itself.
    QString m_directory;
};

void TestInstanceRequest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_directory = m_dir->filePath(QStringLiteral("store"));
#if defined(Q_OS_UNIX)
    const QString runtime = m_dir->filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // Owner-only access, as the XDG base directory rules require of a runtime directory.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Points this process's runtime directory at the test's own, so claims made here, on any
    // thread, see it.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
#endif
}

void TestInstanceRequest::cleanup()
{
    qunsetenv("XDG_RUNTIME_DIR");
    m_dir.reset();
}

void TestInstanceRequest::request_roundTrip_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("none") << QString();
    QTest::newRow("a path") << QStringLiteral("C:\\Users\\u\\Team project.voq");
    QTest::newRow("outside ASCII") << QString::fromUtf8("Gr\u00fc\u00df \U0001F600");
    // ASCII, so the byte count equals the character count: exactly at the limit, one byte under
    // what the "one byte too long" row sends.
    QTest::newRow("the longest") << QString(SingleInstance::kMaxArgumentBytes, u'a');
}

void TestInstanceRequest::request_roundTrip()
{
    QFETCH(QString, argument);
    const QByteArray request = SingleInstance::encodeRequest(argument);
    // The announced length is the UTF-8 byte count, not the QString length: "Grüß 😀" is 7 QChars
    // but 11 bytes (1+1+2+2+1+4).
    QCOMPARE(request.left(8), header("VOQ\x01", quint32(argument.toUtf8().size())));
    QCOMPARE(SingleInstance::decodeRequest(request), std::optional<QString>(argument));
}

void TestInstanceRequest::foreignBytes_areNoRequest_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray request = SingleInstance::encodeRequest(QStringLiteral("x"));
    QTest::newRow("nothing") << QByteArray();
    // Six of the eight header bytes.
    QTest::newRow("half a header") << request.left(6);
    QTest::newRow("another version") << header("VOQ\x02", 1) + 'x';
    QTest::newRow("another name") << header("QOV\x01", 1) + 'x';
    // The header still announces one byte, but the payload "x" is gone.
    QTest::newRow("fewer bytes than announced") << request.chopped(1);
    // The decoder wants exactly the announced length, with no trailing bytes either.
    QTest::newRow("more bytes than announced") << request + 'y';
    // The announced length and the bytes agree here, so only the size limit can reject it.
    QTest::newRow("one byte too long")
        << header("VOQ\x01", quint32(SingleInstance::kMaxArgumentBytes + 1)) +
               QByteArray(SingleInstance::kMaxArgumentBytes + 1, 'a');
    QTest::newRow("not UTF-8") << header("VOQ\x01", 2) + "\xc3\x28";
    QTest::newRow("a UTF-8 surrogate") << header("VOQ\x01", 3) + "\xed\xa0\x80";
}

void TestInstanceRequest::foreignBytes_areNoRequest()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(SingleInstance::decodeRequest(bytes), std::nullopt);
}

SingleInstance::Role TestInstanceRequest::claimElsewhere(const QString &argument)
{
    // This stays empty if the thread never assigns it, and is then reported as Unguarded.
    std::optional<SingleInstance::Role> role;
    // The directory is copied into the lambda, so the thread reads nothing of the test object.
    const QString directory = m_directory;
    std::unique_ptr<QThread> thread(QThread::create([&role, directory, argument] {
        // Built on the worker thread, so the later instance and its connection live there, as in a
        // separate process.
        SingleInstance later;
        role = later.claim(directory, argument);
    }));
    thread->start();
    // The first answers from this thread's event loop, which the wait keeps turning.
    if (!QTest::qWaitFor([&thread] { return thread->isFinished(); }, kTimeoutMs)) {
        // On timeout the thread is still joined, because a QThread destroyed while running aborts
        // the program. Unguarded then makes the caller's comparison fail.
        thread->wait();
        return SingleInstance::Role::Unguarded;
    }
    return role.value_or(SingleInstance::Role::Unguarded);
}

void TestInstanceRequest::laterClaim_reachesTheFirst_withItsArgument()
{
    SingleInstance first;
    QCOMPARE(first.claim(m_directory, {}), SingleInstance::Role::First);
    // The spy is made after the first claim, so it only counts activations from later claims.
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    QCOMPARE(claimElsewhere({}), SingleInstance::Role::Other);
    // QTRY: the signal is delivered through the event loop, possibly after claimElsewhere() has
    // returned.
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(activations.at(0).at(0).toString(), QString());

    const QString project = QString::fromUtf8("D:\\Projekte\\Gr\u00fc\u00dfe.voq");
    QCOMPARE(claimElsewhere(project), SingleInstance::Role::Other);
    QTRY_COMPARE(activations.size(), 2);
    QCOMPARE(activations.at(1).at(0).toString(), project);
}

void TestInstanceRequest::laterClaim_givesUpOnAFirstThatDoesNotListen()
{
    QVERIFY(QDir().mkpath(m_directory));
    // A plain QLockFile holds the lock file, but no server listens, so the later claim finds the
    // lock taken and no one to ask.
    QLockFile held(QDir(m_directory).filePath(SingleInstance::kLockFileName.toString()));
    QVERIFY(held.tryLock());
    QCOMPARE(claimElsewhere(QStringLiteral("x")), SingleInstance::Role::Unresponsive);
    // Giving up leaves the lock with its holder.
    QVERIFY(held.isLocked());
}

void TestInstanceRequest::laterClaim_beforeTheFirstListens_reachesItOnceItDoes()
{
    SingleInstance first;
    // Called before claim(), so claim() takes only the lock and starts no server.
    first.deferListening();
    QCOMPARE(first.claim(m_directory, {}), SingleInstance::Role::First);
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
#if defined(Q_OS_UNIX)
    // Nothing listens yet: the lock alone is taken.
    QLocalSocket probe;
    probe.connectToServer(SingleInstance::serverName(m_directory));
    // A zero wait: the probe must not connect, proving that nothing listens yet.
    QVERIFY(!probe.waitForConnected(0) && probe.state() != QLocalSocket::ConnectedState);
#endif
    // The first starts listening while the later claim retries.
    QTimer::singleShot(kListenLaterMs, &first, [&first] { first.startListening(); });
    QCOMPARE(claimElsewhere(QStringLiteral("x")), SingleInstance::Role::Other);
    QTRY_COMPARE(activations.size(), 1);
    QCOMPARE(activations.at(0).at(0).toString(), QStringLiteral("x"));
}

// A second claim that succeeds because the first's lock file was removed: whichever ends first
// leaves the other's lock file and server where they are.
void TestInstanceRequest::claimBesideAnother_endingLeavesTheOthersNames()
{
    const QString lock = QDir(m_directory).filePath(SingleInstance::kLockFileName.toString());
    auto first = std::make_unique<SingleInstance>();
    QCOMPARE(first->claim(m_directory, {}), SingleInstance::Role::First);
    // Where a held file cannot be deleted, this situation cannot arise, so the test is skipped.
    if (!QFile::remove(lock))
        QSKIP("a held lock file cannot be removed here");
    SingleInstance beside;
    // With the file gone, this second instance also claims First, now holding the new file.
    QCOMPARE(beside.claim(m_directory, {}), SingleInstance::Role::First);
    const QByteArray besideLock = [&lock] {
        QFile file(lock);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    QVERIFY(!besideLock.isEmpty());

    // Ending the first instance must neither delete nor rewrite the lock file the other now holds.
    first.reset();
    QFile file(lock);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), besideLock);
    QSignalSpy activations(&beside, &SingleInstance::activationRequested);
    // The remaining instance still answers, so the first's ending left its server in place.
    QCOMPARE(claimElsewhere({}), SingleInstance::Role::Other);
    QTRY_COMPARE(activations.size(), 1);
#if defined(Q_OS_UNIX)
    // On Unix the server name is a filesystem path, and it still exists.
    QVERIFY(QFileInfo::exists(SingleInstance::serverName(m_directory)));
#endif
}

// Runs the tests under a QCoreApplication, whose event loop the waits above turn.
QTEST_GUILESS_MAIN(TestInstanceRequest)
#include "tst_instancerequest.moc"
