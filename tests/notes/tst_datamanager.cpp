// The notes of the six steps as the pages see them: through DataManager, against a real file in
// a temporary per-user directory, with restarts of the store in between.
#include "support/Idle.h"
#include "support/StreamCapture.h"
#include "support/TempDataHome.h"

#include "notes/DataManager.h"
#include "notes/PreferenceStore.h"
#include "platform/StoreLocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using notes::PreferenceStore;
using notes::StoreOpenError;
using notes::StoreTypeError;

using notes::DataEvents;
using notes::DataManager;

namespace {

// The shape getSavedNotesList gives when nothing is saved; tests set index step - 1 for a saved
// step.
QStringList sixEmptyTexts()
{
    return QStringList(6, QString());
}

// A missing or unparsable file gives an empty object, so a QTRY comparison built on it keeps
// retrying until the write lands.
QJsonObject fileObject(const TempDataHome &home)
{
    return QJsonDocument::fromJson(home.storeFileBytes().value_or(QByteArray())).object();
}

} // namespace

class TestDataManager : public QObject {
    Q_OBJECT
private Q_SLOTS:

    void notes_surviveARestart_data();
    void notes_surviveARestart();
    void firstRun_directoryAtFirstOperationFileAtFirstSave();
    void list_isInStepOrderWhateverTheOrderOfSaves();
    void emptyText_keepsTheKey();

    void corruptFile_failsEveryOperationAndIsNeverOverwritten_data();
    void corruptFile_failsEveryOperationAndIsNeverOverwritten();
    void nonTextNotes_failLoadAndList_untilSaved_data();
    void nonTextNotes_failLoadAndList_untilSaved();
    void noUsableDirectory_failsEveryOperation();
    void failedRewrite_signalsAndKeepsTheText();
};

void TestDataManager::notes_surviveARestart_data()
{
    QTest::addColumn<QString>("notes");

    // Every C0 control character from 0 to 0x1f, plus DEL, must survive escaping on the way out
    // and unescaping on the way back.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    controls += QChar(0x7f);

    QTest::newRow("empty") << QString();
    QTest::newRow("many lines") << QStringLiteral("first\nsecond\r\nthird\rfourth\n\n\n");
    QTest::newRow("blank around") << QStringLiteral("  \t padded \t  ");
    QTest::newRow("quotes") << QStringLiteral(R"("double" 'single' "")");
    // Backslash sequences meant as literal text, which the store must escape instead of passing
    // through as JSON escapes.
    QTest::newRow("backslashes") << QStringLiteral(R"(C:\path\n \" \\ \u0041 \)");
    // Text that looks like the store's own file content must come back as plain text.
    QTest::newRow("json inside") << QStringLiteral(R"({"voq.STEP_1":"x"}, [1,2])");
    QTest::newRow("control characters") << controls;
    QTest::newRow("non-ascii") << QString::fromUtf8(
        "Gr\u00fc\u00dfe, \u4e2d\u6587, \u05e9\u05dc\u05d5\u05dd, \u2028\u2029\ufeff");
    // Characters outside the Basic Multilingual Plane, each stored as a surrogate pair in QString,
    // and a joined sequence.
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F600 \U0001F469\u200D\U0001F52C \U0001D11E");
    // Each repeat is 9 UTF-16 units ("line " 5, the accented letter 1, the emoji 2, the newline
    // 1), so the text is 450,000 units.
    QTest::newRow("very long") << QString::fromUtf8("line \u00e9\U0001F600\n").repeated(50'000);
}

// Saved, read back at once (before the save has completed), and again after a restart.
void TestDataManager::notes_surviveARestart()
{
    QFETCH(QString, notes);
    TempDataHome home;

    QFuture<void> saved = DataManager::saveNotes(4, notes);
    QFuture<QString> loaded = DataManager::getSavedNotes(4);
    // Both operations return before they finish, so neither result is ready yet.
    QVERIFY(!saved.isFinished() && !loaded.isFinished());
    QVERIFY(finishes(loaded));
    // By the time the load completes the earlier save has completed too, so the load sees the text
    // saved before it.
    QVERIFY(saved.isFinished());
    QCOMPARE(loaded.result(), notes);
    // The file may be written after the save's future completes, so this polls until it appears.
    QTRY_VERIFY(home.storeFileBytes().has_value());

    // Restarts the store, so the reads below must get the text back from what was written to the
    // file.
    PreferenceStore::resetForTesting();
    QFuture<QString> reloaded = DataManager::getSavedNotes(4);
    QVERIFY(finishes(reloaded));
    QCOMPARE(reloaded.result(), notes);
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QVERIFY(finishes(list));
    QStringList expected = sixEmptyTexts();
    // Step 4 sits at index 3.
    expected[3] = notes;
    QCOMPARE(list.result(), expected);
}

void TestDataManager::firstRun_directoryAtFirstOperationFileAtFirstSave()
{
    TempDataHome home;
    QVERIFY(!QFileInfo::exists(home.storeDirectory()));

    // Reading a step on a first run gives an empty text and creates the store's directory, but not
    // its file.
    QFuture<QString> loaded = DataManager::getSavedNotes(1);
    QVERIFY(finishes(loaded));
    QCOMPARE(loaded.result(), QString());
    QVERIFY(QFileInfo(home.storeDirectory()).isDir());
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QVERIFY(finishes(list));
    QCOMPARE(list.result(), sixEmptyTexts());
    // Lets pending work run to the end, so a late write would already have made the file before
    // the check below.
    QVERIFY(support::runUntilIdle());
    QVERIFY(!QFileInfo::exists(home.storeFile()));

    QVERIFY(finishes(DataManager::saveNotes(1, QStringLiteral("x"))));
    // The file holds compact JSON with a single member, keyed by the step number after
    // "voq.STEP_".
    QTRY_COMPARE(home.storeFileBytes().value_or(QByteArray()), QByteArray(R"({"voq.STEP_1":"x"})"));
}

void TestDataManager::list_isInStepOrderWhateverTheOrderOfSaves()
{
    TempDataHome home;
    // Saves are not waited on, so the list below still has to see both of them, which makes it
    // follow them in call order.
    DataManager::saveNotes(6, QStringLiteral("six"));
    DataManager::saveNotes(2, QStringLiteral("two"));
    // Outside the six steps is just another key: stored, never listed.
    DataManager::saveNotes(7, QStringLiteral("seven"));
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QVERIFY(finishes(list));
    QStringList expected = sixEmptyTexts();
    expected[1] = QStringLiteral("two");
    expected[5] = QStringLiteral("six");
    QCOMPARE(list.result(), expected);

    QFuture<QString> seventh = DataManager::getSavedNotes(7);
    QVERIFY(finishes(seventh));
    QCOMPARE(seventh.result(), QStringLiteral("seven"));
}

void TestDataManager::emptyText_keepsTheKey()
{
    TempDataHome home;
    DataManager::saveNotes(5, QStringLiteral("something"));
    // Saving an empty text replaces the earlier one but keeps the member, with an empty string as
    // its value.
    DataManager::saveNotes(5, QString());
    QFuture<QString> loaded = DataManager::getSavedNotes(5);
    QVERIFY(finishes(loaded));
    QCOMPARE(loaded.result(), QString());
    QTRY_COMPARE(fileObject(home), (QJsonObject{{QStringLiteral("voq.STEP_5"), QString()}}));
}

void TestDataManager::corruptFile_failsEveryOperationAndIsNeverOverwritten_data()
{
    // QByteArray() is null while QByteArray("") is not; this is how the directory row is told
    // apart from the "only white space" and other rows.
    QTest::addColumn<QByteArray>("content"); // null: the file is a directory

    QTest::newRow("not json") << QByteArray(R"({"voq.STEP_1":"cut off)");
    QTest::newRow("json array") << QByteArray(R"(["voq.STEP_1","x"])");
    QTest::newRow("json text") << QByteArray(R"("just a string")");
    QTest::newRow("only white space") << QByteArray(" \n");
    QTest::newRow("invalid utf-8 byte") << QByteArray("{\"voq.STEP_1\":\"caf\xe9\"}");
    QTest::newRow("overlong utf-8") << QByteArray("{\"voq.STEP_1\":\"\xc0\xaf\"}");
    QTest::newRow("utf-8 surrogate") << QByteArray("{\"voq.STEP_1\":\"\xed\xa0\x80\"}");
    QTest::newRow("utf-8 cut at the end") << QByteArray("{}\xe2\x82");
    QTest::newRow("file is a directory") << QByteArray();
}

void TestDataManager::corruptFile_failsEveryOperationAndIsNeverOverwritten()
{
    QFETCH(QByteArray, content);
    TempDataHome home;
    if (content.isNull())
        QVERIFY(QDir().mkpath(home.storeFile()));
    else
        QVERIFY(home.writeStoreFile(content));

    for (int attempt = 0; attempt < 2; ++attempt) { // a failed opening is not remembered
        // All three operations are queued together, and each must fail with StoreOpenError on its
        // own.
        QFuture<QString> loaded = DataManager::getSavedNotes(1);
        QFuture<QStringList> list = DataManager::getSavedNotesList();
        QFuture<void> saved = DataManager::saveNotes(1, QStringLiteral("must not land"));
        QVERIFY(finishes(loaded) && finishes(list) && finishes(saved));
        QVERIFY(failsWith<StoreOpenError>(loaded));
        QVERIFY(failsWith<StoreOpenError>(list));
        QVERIFY(failsWith<StoreOpenError>(saved));
    }
    // Lets any background work finish, so a write that slipped through would show up in the byte
    // comparison below.
    QVERIFY(support::runUntilIdle());
    if (content.isNull()) {
        QVERIFY(QFileInfo(home.storeFile()).isDir());
        QVERIFY(QDir(home.storeFile()).removeRecursively());
    } else {
        // The bad content must still be there byte for byte, and must not have been replaced by
        // the save attempts.
        QCOMPARE(home.storeFileBytes().value_or("<no file>"), content);
        QVERIFY(QFile::remove(home.storeFile()));
    }

    // Repaired without a restart: the very next operation opens the store.
    QVERIFY(finishes(DataManager::saveNotes(1, QStringLiteral("now it lands"))));
    QFuture<QString> loaded = DataManager::getSavedNotes(1);
    QVERIFY(finishes(loaded));
    QCOMPARE(loaded.result(), QStringLiteral("now it lands"));
    QTRY_COMPARE(fileObject(home).value(QStringLiteral("voq.STEP_1")).toString(),
                 QStringLiteral("now it lands"));
}

void TestDataManager::nonTextNotes_failLoadAndList_untilSaved_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("null") << QByteArray("null");
    QTest::newRow("bool") << QByteArray("true");
    QTest::newRow("number") << QByteArray("42");
    QTest::newRow("array") << QByteArray(R"(["text"])");
    QTest::newRow("object") << QByteArray(R"({"text":"x"})");
}

void TestDataManager::nonTextNotes_failLoadAndList_untilSaved()
{
    QFETCH(QByteArray, value);
    TempDataHome home;
    // Step 3 holds the non-text value under test, while step 1 holds a proper string beside it.
    QVERIFY(home.writeStoreFile(R"({"voq.STEP_3":)" + value + R"(,"voq.STEP_1":"fine"})"));

    QFuture<QString> broken = DataManager::getSavedNotes(3);
    QFuture<QString> other = DataManager::getSavedNotes(1);
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QVERIFY(finishes(broken) && finishes(other) && finishes(list));
    // Only the bad key fails to read; step 1 still reads, but the list fails as a whole because it
    // includes step 3.
    QVERIFY(failsWith<StoreTypeError>(broken));
    QCOMPARE(other.result(), QStringLiteral("fine"));
    QVERIFY(failsWith<StoreTypeError>(list));

    // Saving a string over the bad value repairs it; the save is not waited on, and the list
    // queued after it sees the new text.
    DataManager::saveNotes(3, QStringLiteral("replaced"));
    list = DataManager::getSavedNotesList();
    QVERIFY(finishes(list));
    QCOMPARE(list.result(),
             (QStringList{QStringLiteral("fine"), QString(), QStringLiteral("replaced"), QString(),
                          QString(), QString()}));
    QTRY_COMPARE(fileObject(home).value(QStringLiteral("voq.STEP_3")),
                 QJsonValue(QStringLiteral("replaced")));
}

void TestDataManager::noUsableDirectory_failsEveryOperation()
{
#if !defined(Q_OS_LINUX) || defined(Q_OS_ANDROID)
    QSKIP("the environment places the store on Linux only");
#else
    TempDataHome home;
    // With both variables empty the store has no directory to use, which the QSKIP above limits to
    // Linux.
    qputenv("XDG_DATA_HOME", "");
    qputenv("HOME", "");
    QFuture<QString> loaded = DataManager::getSavedNotes(1);
    QFuture<QStringList> list = DataManager::getSavedNotesList();
    QFuture<void> saved = DataManager::saveNotes(1, QStringLiteral("nowhere"));
    QVERIFY(finishes(loaded) && finishes(list) && finishes(saved));
    QVERIFY(failsWith<StoreOpenError>(loaded));
    QVERIFY(failsWith<StoreOpenError>(list));
    QVERIFY(failsWith<StoreOpenError>(saved));
#endif
}

// A directory put where the file goes once the store is open (which stops root as well): the
// save completes at once, and the user is told when the rewrite fails.
void TestDataManager::failedRewrite_signalsAndKeepsTheText()
{
    TempDataHome home;
    // The store is opened first, so the directory made next blocks the rewrite and not the
    // opening.
    QFuture<QString> opened = DataManager::getSavedNotes(2);
    QVERIFY(finishes(opened));
    QVERIFY(QDir().mkpath(home.storeFile()));
    int failures = 0;
    QObject listener; // the connection goes with it at the end of the test
    QObject::connect(DataManager::events(), &DataEvents::saveFailed, &listener,
                     [&failures] { ++failures; });

    StreamCapture capture(stderr);
    QFuture<void> saved = DataManager::saveNotes(2, QStringLiteral("kept in memory"));
    // The save completes as soon as the copy has the text; the file's answer comes after.
    int failuresWhenSaved = -1;
    // Records the failure count at the moment the save completes; 0 proves the future completes
    // before saveFailed is emitted.
    saved.then([&] { failuresWhenSaved = failures; });
    QVERIFY(finishes(saved));
    QVERIFY(!saved.isCanceled());
    QCOMPARE(failuresWhenSaved, 0);
    // The failure is signalled exactly once for one save.
    QTRY_COMPARE(failures, 1);
    const QByteArray printed = capture.take();
    // Exactly one line goes to stderr, and it names the store's file.
    QCOMPARE(printed.count('\n'), 1);
    QVERIFY2(printed.contains("preferences.json"), printed.constData());

    QFuture<QString> loaded = DataManager::getSavedNotes(2);
    QVERIFY(finishes(loaded));
    // The text stays readable from the open store even though the file never took it.
    QCOMPARE(loaded.result(), QStringLiteral("kept in memory"));

    // Every later save tells again; none of them leaves anything on disk.
    DataManager::saveNotes(3, QStringLiteral("again"));
    QTRY_COMPARE(failures, 2);
    // The directory standing in for the file stays empty: the failed rewrites leave nothing inside
    // it.
    QCOMPARE(QDir(home.storeFile()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

QTEST_GUILESS_MAIN(TestDataManager)
#include "tst_datamanager.moc"
