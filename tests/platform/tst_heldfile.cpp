// Saving over a file that another program holds: attempts again with growing pauses for a few
// seconds, stops at once for any other failure, and never touches the file in between.
#include "platform/HeldFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

using namespace std::chrono_literals;
using platform::HeldFileRetry;
using Outcome = platform::HeldFileRetry::Outcome;

namespace {

HeldFileRetry::Timing quick()
{
    return HeldFileRetry::Timing{10ms, 40ms, 2s};
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestHeldFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldForAMoment_landsOnceReleased();
    void heldTooLong_givesUpWithPausesThatGrow();
    void otherFailure_stopsAtOnce();
    void newerSave_replacesTheAttemptOfThePendingOne();
    void notHeld_onThisSystemOrWhenNobodyHoldsIt();
#if defined(Q_OS_WIN)
    void windows_openWithoutSharing_isHeldAndTheSaveLands();
#endif
};

// The file stays whole through every refused attempt: only a rename that succeeds replaces it.
void TestHeldFile::heldForAMoment_landsOnceReleased()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Intake.voq"));
    QVERIFY(writeFile(path, "old"));

    int refusals = 3;
    QList<QByteArray> seenWhileHeld;
    HeldFileRetry retry(quick(), nullptr);
    QSignalSpy finished(&retry, &HeldFileRetry::finished);
    retry.run([&] {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3)
            return Outcome::Failed;
        if (refusals > 0) {
            --refusals; // the rename is refused; the temporary goes with the QSaveFile
            seenWhileHeld.append(readFile(path));
            return Outcome::Held;
        }
        return file.commit() ? Outcome::Done : Outcome::Failed;
    });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(seenWhileHeld, QList<QByteArray>(3, "old"));
    QCOMPARE(readFile(path), QByteArray("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestHeldFile::heldTooLong_givesUpWithPausesThatGrow()
{
    HeldFileRetry retry(HeldFileRetry::Timing{10ms, 40ms, 300ms}, nullptr);
    QSignalSpy finished(&retry, &HeldFileRetry::finished);
    int attempts = 0;
    QElapsedTimer clock;
    clock.start();
    retry.run([&] {
        ++attempts;
        return Outcome::Held;
    });
    QVERIFY(retry.isRunning());
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(!retry.isRunning());
    QVERIFY(clock.elapsed() >= 300);
    // Pauses of 10, 20, then 40 ms until 300 ms are up: about ten attempts, not a busy loop.
    QVERIFY2(attempts >= 3 && attempts <= 12, qPrintable(QString::number(attempts)));
}

void TestHeldFile::otherFailure_stopsAtOnce()
{
    HeldFileRetry retry(quick(), nullptr);
    QSignalSpy finished(&retry, &HeldFileRetry::finished);
    int attempts = 0;
    retry.run([&] {
        ++attempts;
        return Outcome::Failed;
    });
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(attempts, 1);
    QVERIFY(!retry.isRunning());
}

void TestHeldFile::newerSave_replacesTheAttemptOfThePendingOne()
{
    HeldFileRetry retry(quick(), nullptr);
    QSignalSpy finished(&retry, &HeldFileRetry::finished);
    QStringList attempts;
    retry.run([&] {
        attempts.append(QStringLiteral("first"));
        return Outcome::Held;
    });
    retry.run([&] {
        attempts.append(QStringLiteral("second"));
        return Outcome::Done;
    });
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(attempts, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TestHeldFile::notHeld_onThisSystemOrWhenNobodyHoldsIt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Intake.voq"));
    QVERIFY(writeFile(path, "x"));
    QVERIFY(!platform::isHeldByAnotherProgram(path));
    QVERIFY(!platform::isHeldByAnotherProgram(dir.filePath(QStringLiteral("absent.voq"))));
    // A reader that shares everything, deletion too, does not hold the file. (On Windows a
    // QFile shares reading and writing only, so it is opened by hand there.)
#if defined(Q_OS_WIN)
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    const HANDLE reader = CreateFileW(native.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(reader != INVALID_HANDLE_VALUE);
    const bool held = platform::isHeldByAnotherProgram(path);
    CloseHandle(reader);
    QVERIFY(!held);
#else
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    QVERIFY(!platform::isHeldByAnotherProgram(path));
#endif
}

#if defined(Q_OS_WIN)
// What Office, a scanner or a sync client does: the file open without FILE_SHARE_DELETE. The
// rename over it is refused until the handle is closed; the retry then lands.
void TestHeldFile::windows_openWithoutSharing_isHeldAndTheSaveLands()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Intake.voq"));
    QVERIFY(writeFile(path, "old"));
    const std::wstring native = QDir::toNativeSeparators(path).toStdWString();
    HANDLE holder = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    QVERIFY(holder != INVALID_HANDLE_VALUE);
    QVERIFY(platform::isHeldByAnotherProgram(path));

    HeldFileRetry retry(quick(), nullptr);
    QSignalSpy finished(&retry, &HeldFileRetry::finished);
    int attempts = 0;
    QTimer::singleShot(200ms, this, [&holder] {
        CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    });
    retry.run([&] {
        ++attempts;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("new") != 3)
            return Outcome::Failed;
        if (file.commit())
            return Outcome::Done;
        return platform::isHeldByAnotherProgram(path) ? Outcome::Held : Outcome::Failed;
    });
    QTRY_COMPARE(finished.size(), 1);
    if (holder != INVALID_HANDLE_VALUE)
        CloseHandle(holder);
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(attempts > 1);
    QCOMPARE(readFile(path), QByteArray("new"));
}
#endif

QTEST_GUILESS_MAIN(TestHeldFile)
#include "tst_heldfile.moc"
