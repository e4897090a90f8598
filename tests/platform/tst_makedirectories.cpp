// Making the data folder and the folders above it: what is missing is made, and a failure names
// the level that could not be made, with the system's reason.
#include "platform/StoreFileOperations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

using platform::StoreFileOperations;

class TestMakeDirectories : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingLevels_areMade();
    void failure_namesTheLevelThatFailed_data();
    void failure_namesTheLevelThatFailed();
};

void TestMakeDirectories::missingLevels_areMade()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    StoreFileOperations operations;
    const QString path = dir.filePath(QStringLiteral("a/b/c"));
    QCOMPARE(operations.makeDirectories(path), QString());
    QVERIFY(QFileInfo(path).isDir());
    // Folders that are there already are no failure.
    QCOMPARE(operations.makeDirectories(path), QString());
}

void TestMakeDirectories::failure_namesTheLevelThatFailed_data()
{
    QTest::addColumn<QString>("blocked"); // made as a file, or as a folder closed to writing
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("path");  // what is asked for, below the temporary folder
    QTest::addColumn<QString>("named"); // the level the reason is about
    QTest::newRow("a file at a middle level")
        << QStringLiteral("a") << true << QStringLiteral("a/b/c") << QStringLiteral("a");
    QTest::newRow("a file at the last level")
        << QStringLiteral("a/b") << true << QStringLiteral("a/b") << QStringLiteral("a/b");
    QTest::newRow("a folder closed to writing")
        << QStringLiteral("a") << false << QStringLiteral("a/b/c") << QStringLiteral("a/b");
}

void TestMakeDirectories::failure_namesTheLevelThatFailed()
{
    QFETCH(QString, blocked);
    QFETCH(bool, asFile);
    QFETCH(QString, path);
    QFETCH(QString, named);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString blockedPath = dir.filePath(blocked);
    QVERIFY(QDir().mkpath(QFileInfo(blockedPath).absolutePath()));
    if (asFile) {
        QFile file(blockedPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
#if defined(Q_OS_UNIX)
        if (::geteuid() == 0)
            QSKIP("the superuser writes into any folder");
#else
        QSKIP("a folder's permissions are not its access list on this system");
#endif
        QVERIFY(QDir().mkdir(blockedPath));
        QVERIFY(QFile::setPermissions(blockedPath, QFile::ReadOwner | QFile::ExeOwner));
    }
    const QString reason = StoreFileOperations().makeDirectories(dir.filePath(path));
    if (!asFile)
        QFile::setPermissions(blockedPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString prefix = QDir::toNativeSeparators(dir.filePath(named)) + u": ";
    QVERIFY2(reason.startsWith(prefix), qPrintable(reason));
    QVERIFY2(reason.size() > prefix.size(), qPrintable(reason));
}

QTEST_GUILESS_MAIN(TestMakeDirectories)
#include "tst_makedirectories.moc"
