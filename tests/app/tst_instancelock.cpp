// The lock that decides which copy of the program is first, taken twice inside one process: the
// system refuses a second open file the lock as it refuses another process.
#include "platform/InstanceLock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

using platform::InstanceLock;

// Each test function gets a fresh temporary directory from init() and loses it in cleanup(), so no
// lock file survives from one test function or data row into the next.
class TestInstanceLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void secondHolder_isRefusedUntilTheFirstLetsGo();
    void leftoverFile_isTakenOver_data();
    void leftoverFile_isTakenOver();
    void qtsLockFile_andThisLock_excludeEachOther();
    void noDirectory_fails();
    void notAPlainFile_fails_andIsLeftAlone_data();
    void notAPlainFile_fails_andIsLeftAlone();

private:
    // Every InstanceLock in a test is built on this one path, so they all compete for the same
    // file.
    QString lockPath() const { return m_dir->filePath(QStringLiteral("instance.lock")); }
    // Returns "(no file)" when the file cannot be opened, so a comparison with ownLine() fails
    // visibly instead of matching an empty read.
    QByteArray contents() const;

    // State.
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// What a successful take is expected to leave in the file: this process's id and a newline, so pid
// 4242 gives "4242\n". All holders here are one process, so every take writes the same line.
QByteArray ownLine()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n';
}

} // namespace

void TestInstanceLock::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestInstanceLock::cleanup()
{
    m_dir.reset();
}

QByteArray TestInstanceLock::contents() const
{
    QFile file(lockPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

void TestInstanceLock::secondHolder_isRefusedUntilTheFirstLetsGo()
{
    auto first = std::make_unique<InstanceLock>(lockPath());
    QCOMPARE(first->tryLock(), InstanceLock::Result::Taken);
    QCOMPARE(contents(), ownLine());
    // Asking again while holding still reports Taken: the holder does not count itself as the one
    // in the way.
    QCOMPARE(first->tryLock(), InstanceLock::Result::Taken);

    InstanceLock second(lockPath());
    // Held rather than Failed: the file is usable, only someone else has it. Asking twice changes
    // nothing.
    QCOMPARE(second.tryLock(), InstanceLock::Result::Held);
    QCOMPARE(second.tryLock(), InstanceLock::Result::Held);

    first.reset();
    // Letting go deletes the file, so the next take creates it anew.
    QVERIFY(!QFile::exists(lockPath()));
    // The object that was refused can simply try again and win once the first is gone.
    QCOMPARE(second.tryLock(), InstanceLock::Result::Taken);
    QCOMPARE(contents(), ownLine());
    InstanceLock third(lockPath());
    QCOMPARE(third.tryLock(), InstanceLock::Result::Held);
}

void TestInstanceLock::leftoverFile_isTakenOver_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("an earlier build's lock of a copy that died")
        << QByteArray("4194304\nvoq\nsomehost\n0123456789abcdef\n");
    // contents() compares the whole file, so a 4096-byte leftover only passes if the file is cut
    // down to the new line rather than overwritten at its start.
    QTest::newRow("longer than the new line") << QByteArray(4096, 'x');
}

void TestInstanceLock::leftoverFile_isTakenOver()
{
    QFETCH(QByteArray, left);
    {
        QFile file(lockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(left), left.size());
    }
    {
        InstanceLock lock(lockPath());
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Taken);
        QCOMPARE(contents(), ownLine());
    }
    // Letting go removes even a file that was there before the lock was taken.
    QVERIFY(!QFile::exists(lockPath()));
}

void TestInstanceLock::qtsLockFile_andThisLock_excludeEachOther()
{
    {
        QLockFile earlier(lockPath());
        // A zero timeout: the QLockFile takes the free file at once or fails.
        QVERIFY(earlier.tryLock(0));
        InstanceLock lock(lockPath());
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Held);
    }
    InstanceLock lock(lockPath());
    QCOMPARE(lock.tryLock(), InstanceLock::Result::Taken);
    QLockFile later(lockPath());
    later.setStaleLockTime(0);
    // The other direction: a QLockFile must not take a file this lock holds, even with its stale
    // time set to zero.
    QVERIFY(!later.tryLock(0));
}

void TestInstanceLock::noDirectory_fails()
{
    // The parent directory does not exist. The result is Failed, and a second attempt gives the
    // same result.
    InstanceLock lock(m_dir->filePath(QStringLiteral("missing/instance.lock")));
    QCOMPARE(lock.tryLock(), InstanceLock::Result::Failed);
    QCOMPARE(lock.tryLock(), InstanceLock::Result::Failed);
}

// The kinds of non-plain file put at the lock path; Q_DECLARE_METATYPE lets QFETCH carry them.
enum class InTheWay { Directory, LinkToAFile, NamedPipe };
Q_DECLARE_METATYPE(InTheWay)

void TestInstanceLock::notAPlainFile_fails_andIsLeftAlone_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::newRow("a directory") << InTheWay::Directory;
#if defined(Q_OS_UNIX)
    // Only on Unix, where symbolic links and named pipes are made with the calls used below.
    QTest::newRow("a symbolic link to another file") << InTheWay::LinkToAFile;
    QTest::newRow("a named pipe") << InTheWay::NamedPipe;
#endif
}

// The link row also checks that nothing is written through the link into the file it points to.
void TestInstanceLock::notAPlainFile_fails_andIsLeftAlone()
{
    QFETCH(InTheWay, inTheWay);
    const QString other = m_dir->filePath(QStringLiteral("notes.txt"));
    const QByteArray kept = "what the user wrote\n";
    {
        QFile file(other);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(kept), kept.size());
    }
    switch (inTheWay) {
    case InTheWay::Directory:
        QVERIFY(QDir().mkdir(lockPath()));
        break;
    case InTheWay::LinkToAFile:
        QVERIFY(QFile::link(other, lockPath()));
        break;
    case InTheWay::NamedPipe:
#if defined(Q_OS_UNIX)
        // An owner-only named pipe sits where the lock file would be.
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath()).constData(), 0600), 0);
#endif
        break;
    }

    {
        InstanceLock lock(lockPath());
        QCOMPARE(lock.tryLock(), InstanceLock::Result::Failed);
    }
    QFile file(other);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kept);
    // What stood in the way is still there: nothing was locked, so nothing is removed.
    QVERIFY(QFileInfo(lockPath()).exists() || QFileInfo(lockPath()).isSymLink());
}

// Runs the tests under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestInstanceLock)
#include "tst_instancelock.moc"
