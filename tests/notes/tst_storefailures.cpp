// How a rewrite of the store's file fails: each step the system can refuse, a real full disk, and
// the temporaries a killed rewrite leaves behind.
#include "support/StreamCapture.h"
#include "support/TempDataHome.h"

#include "notes/PreferenceStore.h"
#include "platform/StoreFileOperations.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#include <unistd.h>
#endif

using notes::PreferenceStore;
using platform::StoreFileOperations;
using platform::StoreLocation;

namespace {

enum class Step { MakeDirectories, OpenTemporary, Write, Flush, SyncToDisk, Commit };

// The system's own steps, except that the chosen one fails with the chosen error while armed.
class FailingOperations final : public StoreFileOperations {
public:
    // The armed flag is shared with the test. The operations are built inside the backend factory,
    // out of the test's reach, and the flag is how the test turns the failure on after opening and
    // off again for the retry.
    FailingOperations(Step step, int error, std::shared_ptr<bool> armed)
        : m_step(step)
        , m_error(error)
        , m_armed(std::move(armed))
    {}

    QString makeDirectories(const QString &path) override
    {
        // Only the directory step puts the path before the system's reason. The other failing
        // steps return the reason alone.
        return fails(Step::MakeDirectories) ? path + u": " + reason()
                                            : StoreFileOperations::makeDirectories(path);
    }
    QString openTemporary(platform::StoreTemporary &file) override
    {
        return fails(Step::OpenTemporary) ? reason() : StoreFileOperations::openTemporary(file);
    }
    QString write(platform::StoreTemporary &file, const QByteArray &bytes) override
    {
        return fails(Step::Write) ? reason() : StoreFileOperations::write(file, bytes);
    }
    QString flush(platform::StoreTemporary &file) override
    {
        return fails(Step::Flush) ? reason() : StoreFileOperations::flush(file);
    }
    QString syncToDisk(platform::StoreTemporary &file) override
    {
        return fails(Step::SyncToDisk) ? reason() : StoreFileOperations::syncToDisk(file);
    }
    QString commit(platform::StoreTemporary &file) override
    {
        return fails(Step::Commit) ? reason() : StoreFileOperations::commit(file);
    }

private:
    // A step fails only while the test's flag is true and only if it is the chosen step. Every
    // other call goes to the real StoreFileOperations.
    bool fails(Step step) const { return *m_armed && step == m_step; }
    // qt_error_string turns the errno into the system's message text. The test then looks for that
    // same text in the printed line.
    QString reason() const { return qt_error_string(m_error); }

    Step m_step;
    int m_error;
    std::shared_ptr<bool> m_armed;
};

void useFileBackendIn(
    const QString &directory,
    const std::function<std::unique_ptr<StoreFileOperations>()> &makeOperations = {})
{
    // The factory calls makeOperations again for each backend it builds, so each backend gets its
    // own FailingOperations, all sharing one armed flag. Without makeOperations, nullptr is passed
    // for the operations.
    PreferenceStore::setBackendFactoryForTesting([directory, makeOperations] {
        return notes::makeJsonFileBackend(StoreLocation{StoreLocation::Status::Ok, directory, {}},
                                          makeOperations ? makeOperations() : nullptr);
    });
}

PreferenceStore *openStore()
{
    QFuture<PreferenceStore *> opening = PreferenceStore::open();
    // Gives null when finishes reports false or the opening was canceled, so callers can QVERIFY
    // the pointer.
    if (!finishes(opening) || opening.isCanceled())
        return nullptr;
    return opening.result();
}

QStringList entriesOf(const QString &directory)
{
    // Hidden and System are included so dot-named temporaries such as
    // ".~preferences.json.AbCd1234.tmp" are listed too. Sorting makes the comparison independent
    // of directory order.
    QStringList names = QDir(directory).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names.sort();
    return names;
}

// "other" has no "voq." prefix and must survive every rewrite. After the failed save and the
// retry, the file reads {"voq.STEP_1":"new","other":[1.0],"voq.STEP_2":"then"}.
const QByteArray kOldFile = R"({"voq.STEP_1":"old","other":[1.0]})";

} // namespace

class TestStoreFailures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void failedStep_failsTheSaveWithOneLineAndKeepsTheOldFile_data();
    void failedStep_failsTheSaveWithOneLineAndKeepsTheOldFile();
    void fullDisk_namesTheSystemsReason();
    void opening_removesOnlyItsOwnLeftoverTemporaries();
};

void TestStoreFailures::failedStep_failsTheSaveWithOneLineAndKeepsTheOldFile_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("what");

    // Each row pairs one step with an errno the system could give there and the phrase the printed
    // line must hold. For example, EXDEV on the commit step gives "cannot rename over the old
    // file".
    QTest::newRow("directory") << int(Step::MakeDirectories) << EACCES
                               << QStringLiteral("cannot create the directory");
    QTest::newRow("temporary") << int(Step::OpenTemporary) << EMFILE
                               << QStringLiteral("cannot open a temporary file");
    QTest::newRow("write") << int(Step::Write) << ENOSPC << QStringLiteral("cannot write");
    QTest::newRow("flush") << int(Step::Flush) << EFBIG << QStringLiteral("cannot flush");
    QTest::newRow("sync") << int(Step::SyncToDisk) << EIO << QStringLiteral("cannot sync to disk");
    QTest::newRow("rename") << int(Step::Commit) << EXDEV
                            << QStringLiteral("cannot rename over the old file");
}

void TestStoreFailures::failedStep_failsTheSaveWithOneLineAndKeepsTheOldFile()
{
    QFETCH(int, step);
    QFETCH(int, error);
    QFETCH(QString, what);

    TempDataHome home;
    QVERIFY(home.writeStoreFile(kOldFile));
    // Starts unarmed so that opening the store, before the armed write, runs on the real steps.
    auto armed = std::make_shared<bool>(false);
    useFileBackendIn(home.storeDirectory(), [step, error, armed] {
        return std::make_unique<FailingOperations>(Step(step), error, armed);
    });
    PreferenceStore *store = openStore();
    QVERIFY(store);

    *armed = true;
    // Captures standard error around the failing save. Exactly one newline in it means the failure
    // was reported as a single line.
    StreamCapture capture(stderr);
    QFuture<bool> failed = store->writeText(QStringLiteral("STEP_1"), QStringLiteral("new"));
    QVERIFY(finishes(failed));
    const QByteArray printed = capture.take();
    QCOMPARE(failed.result(), false);
    QCOMPARE(printed.count('\n'), 1);
    const QString line = QString::fromLocal8Bit(printed);
    // The line must name the store file, the failed step and the system's reason for the injected
    // errno.
    QVERIFY2(line.contains(home.storeFile()) && line.contains(what) &&
                 line.contains(qt_error_string(error)),
             printed.constData());
    // The old file is byte-for-byte intact, and the directory holds nothing else, so the failed
    // step left no temporary behind.
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), kOldFile);
    QCOMPARE(entriesOf(home.storeDirectory()), QStringList{PreferenceStore::kFileName.toString()});

    *armed = false;
    QFuture<bool> retried = store->writeText(QStringLiteral("STEP_2"), QStringLiteral("then"));
    QVERIFY(finishes(retried) && retried.result());
    QCOMPARE(home.storeFileBytes().value_or("<no file>"),
             QByteArray(R"({"voq.STEP_1":"new","other":[1.0],"voq.STEP_2":"then"})"));
}

// A small tmpfs filled to the last block: the real system's answers, not the seam's.
void TestStoreFailures::fullDisk_namesTheSystemsReason()
{
#if !defined(Q_OS_LINUX)
    QSKIP("a small file system of its own is made on Linux only");
#else
    TempDataHome home;
    QTemporaryDir mountPoint;
    QVERIFY(mountPoint.isValid());
    const QByteArray target = QFile::encodeName(mountPoint.path());
    // Mounting needs privilege. When it is refused, the test is skipped rather than failed, and
    // the system's reason goes into the skip message.
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        QSKIP(qPrintable(u"mounting a small tmpfs needs root (CAP_SYS_ADMIN): " +
                         qt_error_string(errno)));
    // The guard also runs when a QVERIFY returns early. MNT_DETACH lets the unmount go ahead even
    // if a file there is still open.
    const auto unmount = qScopeGuard([&target] { ::umount2(target.constData(), MNT_DETACH); });

    const QString directory = QDir(mountPoint.path()).filePath(QStringLiteral("voq"));
    useFileBackendIn(directory);
    PreferenceStore *store = openStore();
    QVERIFY(store);
    // The first save must succeed so there is a complete file to compare against after the
    // failure.
    QFuture<bool> first = store->writeText(QStringLiteral("STEP_1"), QStringLiteral("kept"));
    QVERIFY(finishes(first) && first.result());
    const QString file = QDir(directory).filePath(PreferenceStore::kFileName.toString());
    QFile saved(file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();

    const QString fillerPath = QDir(mountPoint.path()).filePath(QStringLiteral("filler"));
    {
        QFile filler(fillerPath);
        // Unbuffered, so each 4096-byte block reaches the system at once. The loop stops at the
        // first short write, when the 256k tmpfs has no block left.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

    StreamCapture capture(stderr);
    // 64K characters, far more than any room left after filling, so the rewrite runs into ENOSPC
    // from the real file system.
    QFuture<bool> failed =
        store->writeText(QStringLiteral("STEP_2"), QString(qsizetype(64) * 1024, QLatin1Char('n')));
    QVERIFY(finishes(failed));
    const QByteArray printed = capture.take();
    QCOMPARE(failed.result(), false);
    QCOMPARE(printed.count('\n'), 1);
    const QString line = QString::fromLocal8Bit(printed);
    QVERIFY2(line.contains(file) && line.contains(qt_error_string(ENOSPC)), printed.constData());
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), before);
    saved.close();

    // Freeing the filler gives back room, and the next save has to succeed again.
    QVERIFY(QFile::remove(fillerPath));
    QFuture<bool> retried = store->writeText(QStringLiteral("STEP_3"), QStringLiteral("room"));
    QVERIFY(finishes(retried) && retried.result());
    // Resets the store while the mount still exists. The scope guard unmounts only afterwards, at
    // the end of the block.
    PreferenceStore::resetForTesting();
#endif
}

void TestStoreFailures::opening_removesOnlyItsOwnLeftoverTemporaries()
{
    TempDataHome home;
    QVERIFY(home.writeStoreFile(kOldFile));
    const QDir directory(home.storeDirectory());
    // These should be removed when the store opens: preferences.json plus a six-letter suffix, or
    // ".~preferences.json." plus eight characters plus ".tmp".
    const QStringList leftovers{QStringLiteral("preferences.json.AbCdEf"),
                                QStringLiteral("preferences.json.zzzzzz"),
                                QStringLiteral(".~preferences.json.AbCd1234.tmp")};
    // Near misses that must stay: a wrong suffix length, digits in a six-character suffix, a wrong
    // base name, or a missing dot.
    const QStringList others{QStringLiteral("preferences.json.AbCdE"),   // five
                             QStringLiteral("preferences.json.AbCdEfG"), // seven
                             QStringLiteral("preferences.json.abc123"),  // digits: not QSaveFile's
                             QStringLiteral("preferences.json.bak"),
                             QStringLiteral("preferences.jsonXAbCdEf"),
                             QStringLiteral("other.json.AbCdEf"),
                             QStringLiteral("notes.txt"),
                             QStringLiteral(".~preferences.json.AbCd123.tmp"), // seven
                             QStringLiteral(".~other.json.AbCd1234.tmp")};
    for (const QString &name : leftovers + others) {
        QFile file(directory.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // Matching names that are not regular files are not ours either.
    QVERIFY(directory.mkdir(QStringLiteral("preferences.json.Dirdir")));
    // The link's name matches the six-letter form but it is not a regular file, so the cleanup
    // must leave it, like the matching directory.
    QVERIFY(QFile::link(directory.filePath(QStringLiteral("notes.txt")),
                        directory.filePath(QStringLiteral("preferences.json.Linked"))));

    // Opening alone does the cleanup. What remains is the near misses, the store file, the
    // directory and the link, and the old file's bytes are untouched.
    QVERIFY(openStore());
    QStringList expected = others;
    expected << PreferenceStore::kFileName.toString() << QStringLiteral("preferences.json.Dirdir")
             << QStringLiteral("preferences.json.Linked");
    expected.sort();
    QCOMPARE(entriesOf(directory.path()), expected);
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), kOldFile);
}

QTEST_GUILESS_MAIN(TestStoreFailures)
#include "tst_storefailures.moc"
