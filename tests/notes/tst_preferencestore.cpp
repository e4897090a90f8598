// The preference store on its own: where it lives, the bytes it writes, what it keeps of a
// file it did not write, how it batches rewrites and how a failed rewrite shows.
#include "support/StreamCapture.h"
#include "support/TempDataHome.h"

#include "notes/PreferenceStore.h"
#include "notes/Projects.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using notes::JsonObjectText;
using notes::PreferenceBackend;
using notes::PreferenceStore;
using platform::StoreLocation;

namespace {

PreferenceStore *openStore()
{
    QFuture<PreferenceStore *> opening = PreferenceStore::open();
    if (!finishes(opening) || opening.isCanceled())
        return nullptr;
    return opening.result();
}

// Remembers every object it is asked to save, in memory only.
class RecordingBackend final : public PreferenceBackend {
public:
    explicit RecordingBackend(QList<JsonObjectText> *saves)
        : m_saves(saves)
    {}
    JsonObjectText load() override { return {}; }
    // Nobody else writes to it.
    std::optional<JsonObjectText> reread() override { return std::nullopt; }
    bool save(const JsonObjectText &entries) override
    {
        m_saves->append(entries);
        return true;
    }

private:
    QList<JsonObjectText> *m_saves;
};

} // namespace

class TestPreferenceStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linuxDirectory_data();
    void linuxDirectory();
    void storeLocation_followsTheEnvironment();

    void open_completesOnALaterTurnWithTheOneStore();
    void open_readsTheFileOncePerRun();
    void file_isCompactPrefixedAndEscapesOnlyWhatJsonRequires();
    void save_keepsEveryForeignMemberWithItsType();
    void writeBurst_sharesOneRewriteOfTheWholeCopy();
    void failedRewrite_printsOneLineAndTheNextRewriteWritesEverything();
    void quit_doesTheRewriteStillPending();
    void rewrite_keepsWhatAnotherWriterChanged_data();
    void rewrite_keepsWhatAnotherWriterChanged();
    void asNotesStore_stepsAreTheirKeysAndWhatArrivesIsTold();
    void unreadableAtRewrite_isNeverWrittenOver_andTheNextSaveRetries_data();
    void unreadableAtRewrite_isNeverWrittenOver_andTheNextSaveRetries();

    void settingsBackend_roundTrip_data();
    void settingsBackend_roundTrip();
};

// Each row gives the raw bytes of XDG_DATA_HOME and HOME plus an executable path. The rows show
// the rule: an absolute XDG_DATA_HOME wins; otherwise the base is HOME/.local/share. The last
// segment is the executable's file name with only its last extension dropped. For example,
// "/b/voq.v2.bin" under "/d" gives "/d/voq.v2".
void TestPreferenceStore::linuxDirectory_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("expected"); // empty: no directory

    QTest::newRow("xdg wins over home")
        << QByteArray("/x/data") << QByteArray("/home/u") << QStringLiteral("/opt/bin/voq")
        << QStringLiteral("/x/data/voq");
    QTest::newRow("empty xdg counts as unset")
        << QByteArray("") << QByteArray("/home/u") << QStringLiteral("/opt/bin/voq")
        << QStringLiteral("/home/u/.local/share/voq");
    QTest::newRow("relative xdg counts as unset")
        << QByteArray("data") << QByteArray("/home/u") << QStringLiteral("/opt/bin/voq")
        << QStringLiteral("/home/u/.local/share/voq");
    QTest::newRow("xdg of the current directory counts as unset")
        << QByteArray("./") << QByteArray("/home/u") << QStringLiteral("/opt/bin/voq")
        << QStringLiteral("/home/u/.local/share/voq");
    QTest::newRow("relative xdg and no home")
        << QByteArray("data") << QByteArray() << QStringLiteral("/opt/bin/voq") << QString();
    // A trailing slash on the base is not doubled: "/x/data/" with "voq" gives "/x/data/voq".
    QTest::newRow("trailing slashes") << QByteArray("/x/data/") << QByteArray()
                                      << QStringLiteral("/b/voq") << QStringLiteral("/x/data/voq");
    // A HOME of "/" must give "/.local/share/voq", with a single leading slash.
    QTest::newRow("home is the root") << QByteArray() << QByteArray("/") << QStringLiteral("/b/voq")
                                      << QStringLiteral("/.local/share/voq");
    QTest::newRow("extension removed") << QByteArray("/d") << QByteArray()
                                       << QStringLiteral("/b/voq.bin") << QStringLiteral("/d/voq");
    QTest::newRow("only the last extension")
        << QByteArray("/d") << QByteArray() << QStringLiteral("/b/voq.v2.bin")
        << QStringLiteral("/d/voq.v2");
    QTest::newRow("dot in a directory name")
        << QByteArray("/d") << QByteArray() << QStringLiteral("/b.d/voq")
        << QStringLiteral("/d/voq");
    // A leading dot does not start an extension, so ".voq" is kept whole.
    QTest::newRow("name that is all extension")
        << QByteArray("/d") << QByteArray() << QStringLiteral("/b/.voq")
        << QStringLiteral("/d/.voq");
    QTest::newRow("non-ascii path")
        << QByteArray("/d/\xc3\xa9t\xc3\xa9") << QByteArray() << QStringLiteral("/b/voq")
        << QString::fromUtf8("/d/\u00e9t\u00e9/voq");
    // With no absolute base from either variable, no directory is produced at all, rather than a
    // relative one.
    QTest::newRow("neither variable")
        << QByteArray() << QByteArray() << QStringLiteral("/b/voq") << QString();
    QTest::newRow("both empty") << QByteArray("") << QByteArray("") << QStringLiteral("/b/voq")
                                << QString();
}

void TestPreferenceStore::linuxDirectory()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, executable);
    QFETCH(QString, expected);
#if defined(Q_OS_WIN)
    // The rule serves Linux only. Windows reads a leading "//" as the start of a network path,
    // and decodes the environment's bytes from its ANSI code page, not from UTF-8.
    const QByteArray tag = QTest::currentDataTag();
    if (tag == "home is the root" || tag == "non-ascii path")
        QSKIP("Linux path semantics");
#endif

    // The executable path is a parameter rather than read from the running process, so each row
    // can vary it without touching the test binary.
    const std::optional<QString> directory = platform::linuxStoreDirectory(xdg, home, executable);
    // An empty expected value means the optional must be empty. Otherwise value_or turns a missing
    // directory into a visible placeholder in the comparison failure.
    if (expected.isEmpty())
        QVERIFY(!directory);
    else
        QCOMPARE(directory.value_or(QStringLiteral("<none>")), expected);
}

// Under TempDataHome's environment the location is Ok and matches its store directory. Clearing
// both variables then has to turn into an OpenFails status that carries a reason.
void TestPreferenceStore::storeLocation_followsTheEnvironment()
{
#if !defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    QSKIP("the environment places the store on Linux only");
#else
    TempDataHome home;
    StoreLocation location = platform::storeLocation();
    QCOMPARE(location.status, StoreLocation::Status::Ok);
    QCOMPARE(location.directory, home.storeDirectory());

    // Empty values count as unset per the rows above, so setting both to "" reaches the
    // no-directory case without unsetting anything.
    qputenv("XDG_DATA_HOME", "");
    qputenv("HOME", "");
    location = platform::storeLocation();
    QCOMPARE(location.status, StoreLocation::Status::OpenFails);
    QVERIFY(!location.reason.isEmpty());
#endif
}

// Both opens happen before the event loop has run. The first not being finished yet shows
// completion is deferred to a later turn, and both futures must yield the same pointer.
void TestPreferenceStore::open_completesOnALaterTurnWithTheOneStore()
{
    TempDataHome home;
    QFuture<PreferenceStore *> first = PreferenceStore::open();
    QFuture<PreferenceStore *> second = PreferenceStore::open();
    QVERIFY(!first.isFinished());
    QVERIFY(finishes(first) && finishes(second));
    QVERIFY(first.result() != nullptr);
    QCOMPARE(second.result(), first.result());
}

void TestPreferenceStore::open_readsTheFileOncePerRun()
{
    TempDataHome home;
    QVERIFY(home.writeStoreFile(R"({"voq.K":"from the file"})"));
    PreferenceStore *store = openStore();
    QVERIFY(store);

    // Another program changing the file meanwhile is not seen by loads: only the next rewrite
    // reads the file again.
    QVERIFY(home.writeStoreFile(R"({"voq.K":"changed behind our back"})"));
    // A second open hands back the same instance with its copy in memory, so the file's new text
    // is not seen.
    QCOMPARE(openStore(), store);
    QCOMPARE(store->readText(QStringLiteral("K")), QStringLiteral("from the file"));
    QCOMPARE(store->readText(QStringLiteral("missing")), std::nullopt);

    // Dropping the instance makes the next open read the file again, which is the only way this
    // test reaches the changed text.
    PreferenceStore::resetForTesting();
    store = openStore();
    QVERIFY(store);
    QCOMPARE(store->readText(QStringLiteral("K")), QStringLiteral("changed behind our back"));
}

void TestPreferenceStore::file_isCompactPrefixedAndEscapesOnlyWhatJsonRequires()
{
    TempDataHome home;
    PreferenceStore *store = openStore();
    QVERIFY(store);

    // Quote, backslash and the C0 controls are escaped; '/', DEL, U+2028, non-ASCII and a
    // character outside the BMP go out as plain UTF-8.
    QString value = QStringLiteral("a\"b\\c/d\n\t\r\b\f");
    value += QChar(0x00);
    value += QChar(0x1f);
    value += QChar(0x7f);
    value += QString::fromUtf8("\u00e9\u2028\U0001F600");
    QFuture<bool> written = store->writeText(QStringLiteral("K"), value);
    QVERIFY(finishes(written));
    QVERIFY(written.result());

    // The key gains the "voq." prefix and nothing is added between tokens. The value shows each
    // required escape, then the last three characters as their raw UTF-8 bytes before the closing
    // quote.
    const QByteArray expected = "{\"voq.K\":\"a\\\"b\\\\c/d\\n\\t\\r\\b\\f\\u0000\\u001f\x7f"
                                "\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80\"}";
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), expected);
}

void TestPreferenceStore::save_keepsEveryForeignMemberWithItsType()
{
    TempDataHome home;
    // The foreign members cover every JSON type, keys that resemble ours without being ours, and
    // numbers a double cannot hold exactly. 9007199254740993 is 2^53+1, and 0.1 is not exact in
    // binary. Because the comparison is byte for byte, none of them may pass through a parsed
    // value.
    const QByteArray original =
        R"({"voq.null":null,"voq.bool":false,"voq.int":-7,)"
        R"("voq.big":9007199254740993,"voq.real":0.1,)"
        R"("voq.array":[1,"two",[null],{"x":true}],"voq.object":{"a":{"b":[]}},)"
        R"("voq.text":"keep me","voq.":"empty key","plain":1,"":"no name",)"
        R"("other.STEP_1":"not ours","VOQ.STEP_1":"case matters"})";
    QVERIFY(home.writeStoreFile(original));
    PreferenceStore *store = openStore();
    QVERIFY(store);

    QFuture<bool> written = store->writeText(QStringLiteral("STEP_1"), QStringLiteral("new"));
    QVERIFY(finishes(written) && written.result());

    // Every member it did not write comes back as the very bytes it was read as.
    QByteArray expected = original;
    // The one new member is appended just before the closing brace. The order and bytes of
    // everything before it stay as read.
    expected.insert(expected.size() - 1, R"(,"voq.STEP_1":"new")");
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), expected);
}

void TestPreferenceStore::writeBurst_sharesOneRewriteOfTheWholeCopy()
{
    TempDataHome home;
    QList<JsonObjectText> saves;
    // The factory is installed before opening so the store uses the recording backend. The lambda
    // captures the local list by reference, which outlives the store's use of it within this test.
    PreferenceStore::setBackendFactoryForTesting(
        [&saves] { return std::make_unique<RecordingBackend>(&saves); });
    PreferenceStore *store = openStore();
    QVERIFY(store);

    QFuture<bool> a = store->writeText(QStringLiteral("A"), QStringLiteral("1"));
    QFuture<bool> b = store->writeText(QStringLiteral("B"), QStringLiteral("2"));
    // A is written twice in the burst; the copy keeps the later value.
    QFuture<bool> c = store->writeText(QStringLiteral("A"), QStringLiteral("3"));
    // The copy answers at once, long before any rewrite.
    QCOMPARE(store->readText(QStringLiteral("A")), QStringLiteral("3"));
    // No save happens inside writeText itself; the rewrite waits for a later turn.
    QVERIFY(saves.isEmpty());

    QVERIFY(finishes(a) && finishes(b) && finishes(c));
    QVERIFY(!a.isCanceled() && !b.isCanceled() && !c.isCanceled());
    QVERIFY(a.result() && b.result() && c.result());
    // Three writes, one save: the burst shares a single rewrite carrying the whole copy (A=3,
    // B=2), and each of the three futures gets its result.
    QCOMPARE(saves.size(), 1);
    JsonObjectText expected;
    expected.setText(QStringLiteral("voq.A"), QStringLiteral("3"));
    expected.setText(QStringLiteral("voq.B"), QStringLiteral("2"));
    QCOMPARE(saves.first().toJson(), expected.toJson());

    // A write after the burst gets a rewrite of its own. That save carries all three members, not
    // only C.
    QFuture<bool> later = store->writeText(QStringLiteral("C"), QStringLiteral("4"));
    QVERIFY(finishes(later) && later.result());
    QCOMPARE(saves.size(), 2);
    QCOMPARE(saves.last().members().size(), 3);
}

void TestPreferenceStore::failedRewrite_printsOneLineAndTheNextRewriteWritesEverything()
{
    TempDataHome home;
    PreferenceStore *store = openStore();
    QVERIFY(store);

    // A directory where the file should go: the final rename fails, for root as well.
    QVERIFY(QDir().mkpath(home.storeFile()));
    // Everything the failed rewrite prints to stderr is captured, so it can be counted and
    // searched.
    StreamCapture capture(stderr);
    QFuture<bool> failed = store->writeText(QStringLiteral("A"), QStringLiteral("first"));
    QVERIFY(finishes(failed));
    const QByteArray printed = capture.take();
    QCOMPARE(failed.result(), false);
    // The failure must be reported as exactly one newline-terminated line that names the file's
    // path, encoded as the file system expects.
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY2(printed.endsWith('\n') && printed.contains(QFile::encodeName(home.storeFile())),
             printed.constData());
    // A failed rewrite does not undo the write in memory.
    QCOMPARE(store->readText(QStringLiteral("A")), QStringLiteral("first"));
    // No half-written temporary file is left beside it.
    QCOMPARE(QDir(home.storeDirectory()).entryList(QDir::Files | QDir::Hidden), QStringList());

    QVERIFY(QDir(home.storeFile()).removeRecursively());
    // With the obstruction gone, the next save also writes A, which never reached disk, so the
    // file holds both members.
    QFuture<bool> retried = store->writeText(QStringLiteral("B"), QStringLiteral("second"));
    QVERIFY(finishes(retried) && retried.result());
    QCOMPARE(home.storeFileBytes().value_or("<no file>"),
             QByteArray(R"({"voq.A":"first","voq.B":"second"})"));
}

// Save, then quit within the same turn: the queued rewrite never gets its turn, so the owner of
// the notes layer does it as the application quits (the window does so in the app).
void TestPreferenceStore::quit_doesTheRewriteStillPending()
{
    TempDataHome home;
    // The notes layer's flush is tied to aboutToQuit. That is the only path left to write a
    // rewrite still queued when the loop stops.
    notes::Projects layer;
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, &layer,
            &notes::Projects::flush);
    PreferenceStore *store = openStore();
    QVERIFY(store);
    // A zero timeout runs the write and the quit together in the loop's first turn, so the store's
    // own queued rewrite never gets a turn of its own.
    QTimer::singleShot(0, store, [store] {
        store->writeText(QStringLiteral("K"), QStringLiteral("last words"));
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    // The file must still hold the last write, written by the flush at quit.
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), QByteArray(R"({"voq.K":"last words"})"));
}

void TestPreferenceStore::rewrite_keepsWhatAnotherWriterChanged_data()
{
    // A null array means the row removes the file. "emptied" uses QByteArray(""), which is empty
    // but not null, and so writes a zero-byte file instead.
    QTest::addColumn<QByteArray>("behindOurBack"); // null: the file is removed
    QTest::addColumn<QByteArray>("afterSave");
    QTest::addColumn<QString>("readA");
    // Another copy changed A, added X and kept its foreign member as it was.
    QTest::newRow("changed and added")
        << QByteArray(R"({"voq.A":"a2","voq.B":"b","voq.X":"x","o":[1.0]})")
        << QByteArray(R"({"voq.A":"a2","voq.B":"mine","voq.X":"x","o":[1.0]})")
        << QStringLiteral("a2");
    // The other writer saved B as well, but this copy's later write of B wins. Their member order,
    // B before A, is kept.
    QTest::newRow("its own save of the same member loses to the later one")
        << QByteArray(R"({"voq.B":"theirs","voq.A":"a"})")
        << QByteArray(R"({"voq.B":"mine","voq.A":"a"})") << QStringLiteral("a");
    // Nothing to merge with: the notes in memory are not lost with the file.
    QTest::newRow("removed") << QByteArray() << QByteArray(R"({"voq.A":"a","voq.B":"mine"})")
                             << QStringLiteral("a");
    // A zero-byte file is treated like a missing one: the copy in memory is written out whole.
    QTest::newRow("emptied") << QByteArray("") << QByteArray(R"({"voq.A":"a","voq.B":"mine"})")
                             << QStringLiteral("a");
}

void TestPreferenceStore::rewrite_keepsWhatAnotherWriterChanged()
{
    QFETCH(QByteArray, behindOurBack);
    QFETCH(QByteArray, afterSave);
    QFETCH(QString, readA);
    TempDataHome home;
    QVERIFY(home.writeStoreFile(R"({"voq.A":"a","voq.B":"b"})"));
    PreferenceStore *store = openStore();
    QVERIFY(store);
    // The file is changed after open, so only the rewrite triggered by writeStep can see it.
    if (behindOurBack.isNull())
        QVERIFY(QFile::remove(home.storeFile()));
    else
        QVERIFY(home.writeStoreFile(behindOurBack));

    QFuture<bool> written = store->writeText(QStringLiteral("B"), QStringLiteral("mine"));
    QVERIFY(finishes(written) && written.result());
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), afterSave);
    // The merged whole is the copy in memory now.
    QCOMPARE(store->readText(QStringLiteral("A")), readA);
    QCOMPARE(store->readText(QStringLiteral("B")), QStringLiteral("mine"));
}

// My notes through the interface both stores share: step n is STEP_n, another writer's notes on a
// step taken in by a rewrite are told as a change on disk, and a rewrite the file refuses as a
// failed save with its reason.
void TestPreferenceStore::asNotesStore_stepsAreTheirKeysAndWhatArrivesIsTold()
{
    TempDataHome home;
    QVERIFY(home.writeStoreFile(R"({"voq.STEP_2":"two","voq.STEP_3":"three","voq.STEP_7":"7"})"));
    PreferenceStore *store = openStore();
    QVERIFY(store);
    QCOMPARE(store->readStep(2).current->text, QStringLiteral("two"));
    // Step 1 has no key in the file, so its current entry is empty rather than holding empty text.
    QVERIFY(!store->readStep(1).current);
    QCOMPARE(store->readStep(7).current->text, QStringLiteral("7"));

    // The spies are attached before the other writer's change, so they count only what this
    // rewrite reports.
    QSignalSpy arrived(store, &notes::NotesStore::stepsChangedOnDisk);
    QSignalSpy failed(store, &notes::NotesStore::saveFailed);
    // The other writer changes step 3, adds step 5, and leaves steps 2 and 7 as they were.
    QVERIFY(home.writeStoreFile(
        R"({"voq.STEP_2":"two","voq.STEP_3":"their three","voq.STEP_5":"five","voq.STEP_7":"7"})"));
    QFuture<bool> written = store->writeStep(2, QStringLiteral("mine"));
    QVERIFY(finishes(written) && written.result());
    QCOMPARE(arrived.size(), 1);
    // The signal carries only the steps whose text arrived from disk, 3 and 5. Step 2 is this
    // copy's own write and step 7 did not change.
    QCOMPARE(arrived.first().first().value<QList<int>>(), (QList<int>{3, 5}));
    QCOMPARE(store->readStep(3).current->text, QStringLiteral("their three"));
    QCOMPARE(store->readStep(2).current->text, QStringLiteral("mine"));
    QCOMPARE(failed.size(), 0);

    // A directory where the file should go: the rename fails.
    QVERIFY(QFile::remove(home.storeFile()) && QDir().mkpath(home.storeFile()));
    StreamCapture capture(stderr);
    QFuture<bool> refused = store->writeStep(4, QStringLiteral("four"));
    QVERIFY(finishes(refused));
    QCOMPARE(refused.result(), false);
    QCOMPARE(failed.size(), 1);
    // The refused rewrite is reported once through saveFailed, and its argument is a non-empty
    // reason.
    QVERIFY(!failed.first().first().toString().isEmpty());
    // The failed step still reads back from the copy in memory.
    QCOMPARE(store->readStep(4).current->text, QStringLiteral("four"));
}

void TestPreferenceStore::unreadableAtRewrite_isNeverWrittenOver_andTheNextSaveRetries_data()
{
    // Each row is a file the rewrite cannot read as a JSON object: cut short, holding a byte that
    // is not valid UTF-8, or an array.
    QTest::addColumn<QByteArray>("unreadable");
    QTest::newRow("not JSON") << QByteArray("{\"voq.A\":");
    QTest::newRow("not UTF-8") << QByteArray("{\"voq.A\":\"\xff\"}");
    QTest::newRow("not an object") << QByteArray("[\"voq.A\"]");
}

void TestPreferenceStore::unreadableAtRewrite_isNeverWrittenOver_andTheNextSaveRetries()
{
    QFETCH(QByteArray, unreadable);
    TempDataHome home;
    QVERIFY(home.writeStoreFile(R"({"voq.A":"a"})"));
    PreferenceStore *store = openStore();
    QVERIFY(store);
    // Another writer, of a later build perhaps, left what this one cannot read.
    QVERIFY(home.writeStoreFile(unreadable));

    StreamCapture capture(stderr);
    QFuture<bool> failed = store->writeText(QStringLiteral("B"), QStringLiteral("kept"));
    QVERIFY(finishes(failed));
    const QByteArray printed = capture.take();
    QCOMPARE(failed.result(), false);
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY2(printed.contains(QFile::encodeName(home.storeFile())), printed.constData());
    // The file the store could not read is left byte for byte, and the failure is a single line
    // naming it.
    QCOMPARE(home.storeFileBytes().value_or("<no file>"), unreadable);
    QCOMPARE(store->readText(QStringLiteral("B")), QStringLiteral("kept"));

    // Mended: the next save writes both texts of this copy beside what the other left.
    QVERIFY(home.writeStoreFile(R"({"voq.A":"a","voq.C":"c"})"));
    QFuture<bool> retried = store->writeText(QStringLiteral("D"), QStringLiteral("d"));
    QVERIFY(finishes(retried) && retried.result());
    QCOMPARE(home.storeFileBytes().value_or("<no file>"),
             QByteArray(R"({"voq.A":"a","voq.C":"c","voq.B":"kept","voq.D":"d"})"));
}

void TestPreferenceStore::settingsBackend_roundTrip_data()
{
    // The rows are texts an INI file or QSettings could mangle: the empty string, line breaks,
    // commas that look like a list, quoting characters, text beyond ASCII, and the "@Variant("
    // prefix QSettings uses for serialized values.
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("lines") << QStringLiteral("one\ntwo\r\nthree\n\n");
    QTest::newRow("list-like") << QStringLiteral("a, b, c");
    QTest::newRow("quotes and backslashes") << QStringLiteral(R"("q" \n \\ 'x' ; # = [s])");
    QTest::newRow("non-ascii and emoji") << QString::fromUtf8("Caf\u00e9 \u4e2d\u6587 \U0001F600");
    QTest::newRow("looks like a variant") << QStringLiteral("@Variant(\\0\\0\\0\\x7f)");
}

// The systems without a file of our own keep the same keys in QSettings; an INI file stands in
// for the native format here.
void TestPreferenceStore::settingsBackend_roundTrip()
{
    QFETCH(QString, text);
    TempDataHome home;
    // The INI file sits inside the temporary home, so each row starts from a fresh file.
    const QString iniPath = QDir(home.path()).filePath(QStringLiteral("voq.ini"));
    auto makeSettings = [iniPath] {
        return std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
    };
    {
        // The seed lives in its own scope, so it is destroyed and writes the foreign key to the
        // file before the backend opens it.
        QSettings seed(iniPath, QSettings::IniFormat);
        seed.setValue(QStringLiteral("foreign/key"), QStringLiteral("untouched"));
    }
    // Each call of the factory builds a settings backend over a new QSettings on the same INI
    // path, so the reopened store reads what the first one wrote.
    PreferenceStore::setBackendFactoryForTesting(
        [makeSettings] { return notes::makeSettingsBackend(makeSettings); });

    PreferenceStore *store = openStore();
    QVERIFY(store);
    QFuture<bool> written = store->writeText(QStringLiteral("STEP_4"), text);
    QVERIFY(finishes(written) && written.result());

    // Dropping the instance forces the reopened store to load the text back through QSettings
    // rather than from memory.
    PreferenceStore::resetForTesting();
    store = openStore();
    QVERIFY(store);
    QCOMPARE(store->readText(QStringLiteral("STEP_4")), text);

    QSettings check(iniPath, QSettings::IniFormat);
    // The key is stored with the same "voq." prefix as in the JSON file, and the seeded foreign
    // key survives the rewrite.
    QCOMPARE(check.value(QStringLiteral("voq.STEP_4")).toString(), text);
    QCOMPARE(check.value(QStringLiteral("foreign/key")).toString(), QStringLiteral("untouched"));
}

// The main function creates a QCoreApplication and no GUI, which the quit test needs for exec,
// quit and aboutToQuit.
QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preferencestore.moc"
