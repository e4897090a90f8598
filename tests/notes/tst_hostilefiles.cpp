// Files the store did not write, and things that are not files at all, where its file should be:
// what the operations give, and that the file's bytes stay as they were unless a save replaces
// one member, in which case every other member comes back byte for byte.
#include "support/TempDataHome.h"

#include "notes/PreferenceStore.h"
#include "platform/AppSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <memory>

#if !defined(Q_OS_WIN)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using notes::PreferenceStore;
using notes::StoreOpenError;
using notes::StoreTypeError;

namespace {

// What sits where the store looks.
enum class Place {
    File,                 // the bytes of the row
    HugeFile,             // a valid object of about 100 MB, made by the test itself
    Directory,            // a directory named like the file
    Fifo,                 // a FIFO named like the file, with no writer
    SymlinkLoop,          // a symbolic link to itself
    SymlinkToAFile,       // a symbolic link to a valid file elsewhere, which is never followed
    SparseFile,           // a file of 2 GB with nothing written, far larger than any store file
    UnreachableDirectory, // the file in a directory without any permission
    DirectoryIsAFile,     // a regular file where the store's directory should be
};

// Markers in the read column, none of which is a note text that any row stores.
const QString kAbsent = QStringLiteral("<absent>");
const QString kNotText = QStringLiteral("<not text>");
const QString kFails = QStringLiteral("<opening fails>");
// 100 × 1024 × 1024 = 104,857,600 bytes of letters in the member's value.
constexpr qsizetype kHugeSize = qsizetype(100) * 1024 * 1024;

// The same member goes into both the starting bytes and afterSave, so the save must keep all 100
// MB of it exactly as written.
QByteArray hugeMember()
{
    return "\"other.big\":\"" + QByteArray(kHugeSize, 'a') + '"';
}

// Folds the read into one string: the text, kAbsent when there is no value, or kNotText when
// StoreTypeError is thrown; any other exception still propagates.
QString readOutcome(const PreferenceStore &store)
{
    try {
        // The rows store this note under "voq.STEP_1", so the store adds that prefix to the key it
        // is given.
        return store.readText(QStringLiteral("STEP_1")).value_or(kAbsent);
    } catch (const StoreTypeError &) {
        return kNotText;
    }
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hostileFile_operationsAndBytes_data();
    void hostileFile_operationsAndBytes();
    void settingsNotARegularFile_leftAloneForTheDefaults_data();
    void settingsNotARegularFile_leftAloneForTheDefaults();
};

void TestHostileFiles::hostileFile_operationsAndBytes_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QByteArray>("bytes");
    // The rows that fail to open carry no afterSave, because they never reach a save.
    QTest::addColumn<QString>("read");         // what STEP_1 reads as, or kFails
    QTest::addColumn<QByteArray>("afterSave"); // the file once STEP_1 is saved as "new"

    auto file = [](const char *name, const QByteArray &bytes, const QString &read,
                   const QByteArray &afterSave) {
        QTest::newRow(name) << int(Place::File) << bytes << read << afterSave;
    };
    // Rows whose opening must fail; afterSave stays empty because no save is made.
    auto failing = [&file](const char *name, const QByteArray &bytes) {
        file(name, bytes, kFails, {});
    };
    // Null bytes tell the test body there are no file bytes to compare afterwards.
    auto special = [](const char *name, Place place) {
        QTest::newRow(name) << int(place) << QByteArray() << kFails << QByteArray();
    };

    failing("not JSON", "notes: none");
    failing("array", R"(["voq.STEP_1","x"])");
    failing("number", "42");
    failing("white space only", " \n");
    failing("overlong UTF-8", "{\"voq.STEP_1\":\"\xC0\xAF\"}");
    failing("UTF-8 surrogate", "{\"voq.STEP_1\":\"\xED\xA0\x80\"}");
    failing("above U+10FFFF", "{\"voq.STEP_1\":\"\xF4\x90\x80\x80\"}");
    failing("invalid byte", "{\"voq.STEP_1\":\"\xFF\"}");
    failing("UTF-8 cut at the end", "{\"voq.STEP_1\":\"x\"}\xE2\x82");
    failing("truncated", R"({"voq.STEP_1":"abc)");
    failing("trailing garbage", R"({"voq.STEP_1":"x"}garbage)");
    failing("unknown escape", R"({"voq.STEP_1":"a\qb"})");
    // The length is given as 20 so the embedded NUL and the bytes after it are kept; a plain C
    // string would end at the NUL.
    failing("raw NUL in a string", QByteArray("{\"voq.STEP_1\":\"a\0b\"}", 20));
    // A raw control character inside a string makes the file invalid JSON; it has to be written as
    // an escape.
    failing("raw TAB in a string", "{\"voq.STEP_1\":\"a\tb\"}");
    failing("raw LF in a string", "{\"voq.STEP_1\":\"a\nb\"}");
    // 100,000 opening brackets that are never closed.
    failing("deep unclosed nesting", "{\"other\":" + QByteArray(100000, '['));

    // Null bytes mean nothing is written, so there is no file; the save creates it with a single
    // member.
    file("no file", {}, kAbsent, R"({"voq.STEP_1":"new"})");
    // An empty string is not null, so an empty file is written and then read the same way as no
    // file.
    file("empty file", "", kAbsent, R"({"voq.STEP_1":"new"})");
    // A leading byte-order mark is accepted when reading, and the save writes the file without it
    // while keeping "o":1.
    file("byte-order mark", "\xEF\xBB\xBF{\"voq.STEP_1\":\"x\",\"o\":1}", QStringLiteral("x"),
         R"({"voq.STEP_1":"new","o":1})");
    // U+FEFF inside a name or a value is content, not a mark, and it is read and kept as it is.
    file("U+FEFF first in a name and a note",
         "{\"\xEF\xBB\xBFother.k\":1,\"voq.STEP_1\":\"\xEF\xBB\xBFX\"}",
         QString(QChar(0xFEFF)) + u'X', "{\"\xEF\xBB\xBFother.k\":1,\"voq.STEP_1\":\"new\"}");
    // The same depth as the failing row above, but closed, so it is valid and must be kept as
    // written while the new member is added at the end.
    file("deep nesting kept",
         "{\"other\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}", kAbsent,
         "{\"other\":" + QByteArray(100000, '[') + QByteArray(100000, ']') +
             ",\"voq.STEP_1\":\"new\"}");
    // The last duplicate wins on read, and the save replaces only that last occurrence, leaving
    // the earlier one and both x members in place.
    file("duplicate keys", R"({"voq.STEP_1":"first","x":1,"voq.STEP_1":"last","x":2})",
         QStringLiteral("last"), R"({"voq.STEP_1":"first","x":1,"voq.STEP_1":"new","x":2})");
    // A non-text value makes the read throw, yet a save still replaces it and keeps the member for
    // step 2.
    file("non-text notes", R"({"voq.STEP_1":42,"voq.STEP_2":"y"})", kNotText,
         R"({"voq.STEP_1":"new","voq.STEP_2":"y"})");
    // Numbers are kept as the text they were written as, including -0 and 1e400, which is beyond
    // the range of a double.
    file("numbers as written", R"({"a":12345678901234567890,"b":1.0,"c":2.50,"d":-0,"e":1e400})",
         kAbsent,
         R"({"a":12345678901234567890,"b":1.0,"c":2.50,"d":-0,"e":1e400,"voq.STEP_1":"new"})");
    file("escapes kept as written", R"({"o":"\u00e9\/","voq.STEP_1":"\u0078"})",
         QStringLiteral("x"), R"({"o":"\u00e9\/","voq.STEP_1":"new"})");
    // Spaces between members and the final newline are dropped on save, but the bytes inside a
    // value, "[ 1, 2 ]", are kept.
    file("pretty printed", "{\n  \"a\": [ 1, 2 ],\n  \"voq.STEP_1\": \"x\"\n}\n",
         QStringLiteral("x"), R"({"a":[ 1, 2 ],"voq.STEP_1":"new"})");

    // The bytes and afterSave for this row are built in the test body; the object has no step
    // note, so the read gives kAbsent.
    QTest::newRow("100 MB") << int(Place::HugeFile) << QByteArray() << kAbsent << QByteArray();
    special("a directory", Place::Directory);
    special("a FIFO", Place::Fifo);
    special("a symlink loop", Place::SymlinkLoop);
    special("a symlink to a file", Place::SymlinkToAFile);
    special("2 GB", Place::SparseFile);
    special("an unreachable directory", Place::UnreachableDirectory);
    special("the directory is a file", Place::DirectoryIsAFile);
}

void TestHostileFiles::hostileFile_operationsAndBytes()
{
    QFETCH(int, place);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, read);
    QFETCH(QByteArray, afterSave);

    TempDataHome home;
    QVERIFY(home.isValid());
    const QString path = home.storeFile();
    // The path in the file system's encoding, for the POSIX calls below.
    const QByteArray nativePath = QFile::encodeName(path);
    // Gives the owner back full access at the end, so the directory can still be cleaned up when a
    // check fails early.
    auto restorePermissions = qScopeGuard([&home] {
        QFile::setPermissions(home.storeDirectory(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    switch (Place(place)) {
    case Place::File:
        if (!bytes.isNull())
            QVERIFY(home.writeStoreFile(bytes));
        break;
    case Place::HugeFile:
        // Both sides hold the huge member, so the comparisons below check it in full.
        bytes = '{' + hugeMember() + '}';
        afterSave = '{' + hugeMember() + ",\"voq.STEP_1\":\"new\"}";
        QVERIFY(home.writeStoreFile(bytes));
        break;
    case Place::Directory:
        QVERIFY(QDir().mkpath(path));
        break;
    case Place::Fifo:
#if defined(Q_OS_WIN)
        QSKIP("no FIFOs in the file system on Windows");
#else
        QVERIFY(QDir().mkpath(home.storeDirectory()));
        // Reading a FIFO with no writer would block, so the store must refuse it without waiting.
        QCOMPARE(::mkfifo(nativePath.constData(), 0600), 0);
#endif
        break;
    case Place::SymlinkLoop:
        QVERIFY(QDir().mkpath(home.storeDirectory()));
        // The link points to itself, so any attempt to follow it fails.
        QVERIFY(QFile::link(path, path));
        break;
    case Place::SymlinkToAFile: {
        QVERIFY(QDir().mkpath(home.storeDirectory()));
        const QString elsewhere = QDir(home.storeDirectory()).filePath(QStringLiteral("elsewhere"));
        QFile target(elsewhere);
        // The target holds a valid note, yet the row still expects the opening to fail.
        QVERIFY(target.open(QIODevice::WriteOnly) && target.write(R"({"voq.STEP_1":"x"})") > 0);
        QVERIFY(QFile::link(elsewhere, path));
        break;
    }
    case Place::SparseFile: {
        QVERIFY(QDir().mkpath(home.storeDirectory()));
        QFile sparse(path);
        // 2 << 30 is 2,147,483,648 bytes; resize only extends the file, without writing any data.
        QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(qint64(2) << 30));
        break;
    }
    case Place::UnreachableDirectory: {
        QVERIFY(home.writeStoreFile(R"({"voq.STEP_1":"out of reach"})"));
        // The directory keeps no permission at all; the probe below tests whether the system
        // enforces that for this user.
        QVERIFY(QFile::setPermissions(home.storeDirectory(), {}));
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly))
            QSKIP("this user (root) reads a directory without permissions anyway");
        break;
    }
    case Place::DirectoryIsAFile: {
        // Opening for writing creates an empty regular file at the directory's path.
        QFile blocker(home.storeDirectory());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        break;
    }
    }

    QFuture<PreferenceStore *> opening = PreferenceStore::open();
    // A timeout of 60 seconds, long enough for the 100 MB row.
    QVERIFY(finishes(opening, 60000));

    if (read == kFails) {
        QVERIFY(failsWith<StoreOpenError>(opening));
        // A failing file row must leave the file's bytes as they were.
        if (Place(place) == Place::File)
            QCOMPARE(home.storeFileBytes().value_or("<no file>"), bytes);
        // Once the obstacle is gone, the next opening succeeds without a restart.
        restorePermissions.dismiss();
        // Each obstacle is taken away by its own means before the store is opened again.
        switch (Place(place)) {
        case Place::Directory:
            QVERIFY(QDir(path).removeRecursively());
            break;
        case Place::DirectoryIsAFile:
            QVERIFY(QFile::remove(home.storeDirectory()));
            break;
        case Place::UnreachableDirectory:
            QVERIFY(QFile::setPermissions(home.storeDirectory(),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            // The unreachable file still holds the bytes it was given before the permissions were
            // taken away.
            QCOMPARE(home.storeFileBytes().value_or("<no file>"),
                     QByteArray(R"({"voq.STEP_1":"out of reach"})"));
            QVERIFY(QFile::remove(path));
            break;
        default:
            // Covers the file rows, the FIFO, the sparse file and both links; removing a link
            // removes the link itself and leaves its target alone.
            QVERIFY(QFile::remove(path));
            break;
        }
        opening = PreferenceStore::open();
        QVERIFY(finishes(opening));
        QVERIFY(!opening.isCanceled());
        return;
    }

    QVERIFY(!opening.isCanceled());
    PreferenceStore *store = opening.result();
    QCOMPARE(readOutcome(*store), read);
    if (!bytes.isNull()) // opening alone never writes
        QCOMPARE(home.storeFileBytes().value_or("<no file>"), bytes);

    // The future yields whether the file took the write.
    QFuture<bool> written = store->writeText(QStringLiteral("STEP_1"), QStringLiteral("new"));
    QVERIFY(finishes(written, 60000));
    QVERIFY(written.result());
    const QByteArray saved = home.storeFileBytes().value_or("<no file>");
    // Only the first 200 bytes are shown, because afterSave may run to 100 MB.
    if (saved != afterSave)
        QFAIL(qPrintable(u"saved as " + QString::fromUtf8(saved.left(200))));
}

enum class SettingsPlace { Fifo, LinkToAFifo, Directory };
Q_DECLARE_METATYPE(SettingsPlace)

void TestHostileFiles::settingsNotARegularFile_leftAloneForTheDefaults_data()
{
    QTest::addColumn<SettingsPlace>("place");
    QTest::newRow("a FIFO") << SettingsPlace::Fifo;
    QTest::newRow("a link to a FIFO") << SettingsPlace::LinkToAFifo;
    QTest::newRow("a folder") << SettingsPlace::Directory;
}

// The window's settings are read at every start, before the window shows, with the single-
// instance lock held: what sits at their name must neither hold that up nor be replaced.
void TestHostileFiles::settingsNotARegularFile_leftAloneForTheDefaults()
{
    QFETCH(SettingsPlace, place);
    TempDataHome home;
    QVERIFY(home.isValid());
    const QString path = platform::AppSettings::filePath();
    // The FIFO for the link case sits beside the settings file, under its own name.
    const QString fifo = QFileInfo(path).dir().filePath(QStringLiteral("fifo"));
    switch (place) {
    case SettingsPlace::Fifo:
    case SettingsPlace::LinkToAFifo:
        // The FIFO goes either at the settings path itself or at the separate name that the link
        // then points to.
        QCOMPARE(::mkfifo(QFile::encodeName(place == SettingsPlace::Fifo ? path : fifo).constData(),
                          0600),
                 0);
        if (place == SettingsPlace::LinkToAFifo)
            QVERIFY(QFile::link(fifo, path));
        break;
    case SettingsPlace::Directory:
        QVERIFY(QDir().mkpath(path));
        break;
    }
    // The FIFO itself, which the rescue below opens for writing.
    const QString reader = place == SettingsPlace::LinkToAFifo ? fifo : path;

    QString read;
    QSettings::Status saved = QSettings::NoError;
    // The settings are opened, read, written and synced on their own thread, so a read that blocks
    // on a FIFO cannot stall the test, which waits 10 seconds.
    const std::unique_ptr<QThread> thread(QThread::create([&read, &saved] {
        const std::unique_ptr<QSettings> settings = platform::AppSettings::open();
        read = settings->value(QStringLiteral("window/geometry"), QStringLiteral("default"))
                   .toString();
        settings->setValue(QStringLiteral("window/geometry"), QStringLiteral("new"));
        settings->sync();
        saved = settings->status();
    }));
    thread->start();
    if (!QTest::qWaitFor([&thread] { return thread->isFinished(); }, 10000)) {
        // A writer that opens and closes the FIFO ends the read that is waiting for one.
        const int fd = ::open(QFile::encodeName(reader).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        thread->wait();
        QFAIL("the settings waited on what is not a regular file");
    }
    // The default is returned, because nothing was read from the path.
    QCOMPARE(read, QStringLiteral("default"));
    // The sync must report an error instead of writing over what sits at the path.
    QVERIFY(saved != QSettings::NoError);
    const QFileInfo after(path);
    switch (place) {
    case SettingsPlace::Fifo:
        // Still a FIFO: it exists, yet it is neither a file, a directory nor a link.
        QVERIFY(!after.isFile() && !after.isDir() && !after.isSymLink() && after.exists());
        break;
    case SettingsPlace::LinkToAFifo:
        QVERIFY(after.isSymLink());
        // The link still points to the FIFO and was not replaced by a file.
        QCOMPARE(after.symLinkTarget(), fifo);
        QVERIFY(!after.isFile());
        break;
    case SettingsPlace::Directory:
        QVERIFY(after.isDir());
        // The folder is left empty, with nothing written inside it.
        QCOMPARE(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot),
                 QStringList());
        break;
    }
    // No other entry with "settings" in its name was left beside the settings path.
    QCOMPARE(QFileInfo(path)
                 .dir()
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                 .filter(QStringLiteral("settings")),
             QStringList{QStringLiteral("settings.ini")});
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
