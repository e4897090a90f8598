// Project files: hard texts through a write and a fresh read, members the program does not know
// kept at every level, files it must refuse (and leave as they are), saves that meet a file
// someone else changed, and a folder that takes no writes.
#include "support/TempDataHome.h"

#include "notes/ProjectFile.h"
#include "notes/ProjectStore.h"
#include "platform/CommandLine.h"
#include "platform/StoreFileOperations.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#endif

using notes::ProjectFile;
using notes::ProjectFileError;
using notes::ProjectStore;
using platform::StoreFileOperations;

namespace {

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text += QChar(unit);
    return text;
}

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// What an opening fails with; nothing when it opens.
std::optional<ProjectFileError> openingError(const QString &path)
{
    try {
        ProjectStore::open(path);
    } catch (const ProjectFileError &error) {
        return error;
    }
    return std::nullopt;
}

// A folder that refuses every new file, as a read-only share would, whoever runs the test.
class ReadOnlyFolder final : public StoreFileOperations {
public:
    QString replaceableReason(const QString &) override
    {
        return QStringLiteral("its folder is read-only");
    }
};

const QByteArray kForeignFile =
    R"({"format":"voq-project","version":1,"name":"Clinic intake",)"
    R"("later":{"a":[1,2.50,null]},"steps":{"STEP_1":{"text":"one",)"
    R"("changedBy":"ann","changedAt":"2026-12-01T09:30:00.125Z",)"
    R"("rev":"r1","history":["r0"],"colour":"#fff","colour":"#000","conflicts":[)"
    R"({"text":"uno","changedBy":"bob","rev":"c1","history":[],)"
    R"("device":"phone"}]},"STEP_9":{"x":1},"note":"kept"}})";

} // namespace

class TestProjectFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();

    void hardText_survivesAWriteAndAFreshRead_data();
    void hardText_survivesAWriteAndAFreshRead();
    void savedStep_namesItsAuthorTimeAndAncestry();
    void history_namesEveryEarlierSaveNewestFirst();
    void unknownMembers_keptAtEveryLevel();
    void unknownMembers_travelWithTheVersionIntoEarlier();
    void readAgain_sameAsAFreshRead_data();
    void readAgain_sameAsAFreshRead();
    void refusedFile_namesTheReasonAndStaysAsItWas_data();
    void refusedFile_namesTheReasonAndStaysAsItWas();
    void refusedPlace_namesTheReason_data();
    void refusedPlace_namesTheReason();
    void save_keepsStepsAnotherWindowChanged();
    void save_neverWritesOverAFileThatBecameUnreadable();
    void save_recreatesAFileThatWasRemoved();
    void readOnlyFolder_opensReadOnlyAndWritesNothing();
    void readOnlyFolder_realPermissions();
    void create_inAFolderThatIsNotThere_fails();
    void commandLine_readsOneProjectFileAndNothingElse_data();
    void commandLine_readsOneProjectFileAndNothingElse();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestProjectFile::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("Clinic intake.voq"));
    QFile::remove(m_path);
}

void TestProjectFile::hardText_survivesAWriteAndAFreshRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("U+FEFF first") << units({0xFEFF, u'X'});
    QTest::newRow("line and paragraph separators") << units({u'a', 0x2028, u'b', 0x2029});
    QTest::newRow("lone high surrogate") << units({u'a', 0xD800, u'b'});
    QTest::newRow("lone low surrogate at the end") << units({u'a', 0xDC00});
    QTest::newRow("CRLF") << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("NUL") << units({0, u'a', 0});
    QTest::newRow("quotes and backslashes") << QStringLiteral(R"("\u0041" \\ \" </script>)");
    QTest::newRow("markup") << QStringLiteral("<b>bold</b> &amp; <img src=x>");
    QTest::newRow("emoji") << QString::fromUtf8("\U0001F600\U0001F469\u200D\U0001F52C");
    QString big;
    for (int i = 0; big.size() < qsizetype(1024) * 1024; ++i)
        big += QString::number(i) + QString::fromUtf8(" \u00e9\U0001F600\n\t\"\\") + QChar(0xFEFF);
    QTest::newRow("1 MB") << big;
}

void TestProjectFile::hardText_survivesAWriteAndAFreshRead()
{
    QFETCH(QString, text);
    const QString name = QString::fromUtf8("Klinik \u00e9t\u00e9 \"2027\" \U0001F600");
    {
        const std::unique_ptr<ProjectStore> created =
            ProjectStore::create(m_path, name, {{}, {}, text});
        QCOMPARE(created->text(3), text);
    }
    {
        const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
        QCOMPARE(store->name(), name);
        QCOMPARE(store->text(3), text);
        QVERIFY(!store->steps().at(0).current);
        // The same text again through a save.
        QVERIFY(finishes(store->writeText(5, text)));
    }
    const std::optional<QByteArray> once = fileBytes(m_path);
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
    QCOMPARE(store->text(5), text);
    QCOMPARE(store->text(3), text);
    // Saving what a step already holds changes nothing in the file.
    QFuture<bool> again = store->writeText(5, text);
    QVERIFY(finishes(again));
    QVERIFY(again.result());
    QCOMPARE(fileBytes(m_path), once);
}

void TestProjectFile::savedStep_namesItsAuthorTimeAndAncestry()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    const std::unique_ptr<ProjectStore> store = ProjectStore::create(m_path, QStringLiteral("P"));
    QVERIFY(finishes(store->writeText(2, QStringLiteral("first"))));
    QVERIFY(finishes(store->writeText(2, QStringLiteral("second"))));
    const notes::StepRevision first = *ProjectStore::open(m_path)->steps().at(1).current;
    QCOMPARE(first.text, QStringLiteral("second"));
    QCOMPARE(first.changedBy, ProjectStore::userName());
    QVERIFY(!first.changedBy.isEmpty());
    QVERIFY(first.changedAt >= before && first.changedAt <= QDateTime::currentDateTimeUtc());
    QCOMPARE(first.changedAt.timeSpec(), Qt::UTC);
    QCOMPARE(first.history.size(), 1);

    const QString json = QString::fromUtf8(*fileBytes(m_path));
    static const QRegularExpression shape(QStringLiteral(
        R"re(\A\{"format":"voq-project","version":1,"name":"P","steps":\{"STEP_2":\{)re"
        R"re("text":"second","changedBy":"[^"]+",)re"
        R"re("changedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z",)re"
        R"re("rev":"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})",)re"
        R"re("history":\["([0-9a-f-]{36})"\],)re"
        // The version it replaced, whole, as the earlier one.
        R"re("earlier":\[\{"text":"first","changedBy":"[^"]+",)re"
        R"re("changedAt":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z","rev":"\2","history":\[\]\}\]\}\}\}\z)re"));
    const QRegularExpressionMatch match = shape.match(json);
    QVERIFY2(match.hasMatch(), qPrintable(json));
    QVERIFY(match.captured(1) != match.captured(2));
}

void TestProjectFile::history_namesEveryEarlierSaveNewestFirst()
{
    // Longer than an older version's bound of 32: the history names every earlier save, newest
    // first (the merge bounds it by size, tst_projectmerge).
    constexpr int kSaves = 40;
    const std::unique_ptr<ProjectStore> store = ProjectStore::create(m_path, QStringLiteral("P"));
    QStringList revs;
    for (int i = 0; i < kSaves; ++i) {
        QVERIFY(finishes(store->writeText(1, QString::number(i))));
        revs.prepend(store->steps().at(0).current->rev);
    }
    const notes::StepRevision last = *ProjectStore::open(m_path)->steps().at(0).current;
    QCOMPARE(last.rev, revs.first());
    QCOMPARE(last.history, revs.mid(1));
}

void TestProjectFile::unknownMembers_keptAtEveryLevel()
{
    QVERIFY(writeBytes(m_path, kForeignFile));
    {
        const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
        QCOMPARE(store->name(), QStringLiteral("Clinic intake"));
        QCOMPARE(store->text(1), QStringLiteral("one"));
        QCOMPARE(store->steps().at(0).conflicts.size(), 1);
        QCOMPARE(store->steps().at(0).conflicts.at(0).text, QStringLiteral("uno"));
        QCOMPARE(store->steps().at(0).current->changedAt,
                 QDateTime(QDate(2026, 12, 1), QTime(9, 30, 0, 125), Qt::UTC));
        QVERIFY(finishes(store->writeText(3, QStringLiteral("three"))));
    }
    const QByteArray after = *fileBytes(m_path);
    // Everything step 3's save did not touch is there as it was read, at every level.
    for (const QByteArray &kept :
         {QByteArray(R"("later":{"a":[1,2.50,null]})"),
          QByteArray(R"("colour":"#fff","colour":"#000")"), QByteArray(R"("device":"phone")"),
          QByteArray(R"("STEP_9":{"x":1})"), QByteArray(R"("note":"kept")"),
          QByteArray(R"("STEP_1":{"text":"one","changedBy":"ann",)"
                     R"("changedAt":"2026-12-01T09:30:00.125Z","rev":"r1","history":["r0"],)")}) {
        QVERIFY2(after.contains(kept), kept.constData());
    }
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
    QCOMPARE(store->text(3), QStringLiteral("three"));
    QCOMPARE(store->steps().at(0).conflicts.at(0).text, QStringLiteral("uno"));
}

// A conflict resolved by a save becomes an earlier version, and what the file held of it that
// this program does not know goes with it; so do an earlier version's own.
void TestProjectFile::unknownMembers_travelWithTheVersionIntoEarlier()
{
    QVERIFY(writeBytes(m_path, R"({"format":"voq-project","version":1,"name":"P","steps":{)"
                               R"("STEP_1":{"text":"one","rev":"r1","history":["r0"],)"
                               R"("conflicts":[{"text":"uno","rev":"c1","device":"phone"}],)"
                               R"("earlier":[{"text":"zero","rev":"r0","mood":"calm"}]}}})"));
    {
        const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
        const notes::StepState &step = store->steps().at(0);
        QCOMPARE(step.earlier.size(), 1);
        QCOMPARE(step.earlier.first().text, QStringLiteral("zero"));
        QVERIFY(finishes(store->writeText(1, QStringLiteral("both"))));
    }
    const QByteArray after = *fileBytes(m_path);
    for (const QByteArray &kept :
         {QByteArray(R"("text":"uno","changedBy":"","rev":"c1","history":[],"device":"phone")"),
          QByteArray(R"("text":"zero","changedBy":"","rev":"r0","history":[],"mood":"calm")")})
        QVERIFY2(after.contains(kept), after.constData());
    const std::unique_ptr<ProjectStore> store = ProjectStore::open(m_path);
    const notes::StepState &step = store->steps().at(0);
    QCOMPARE(store->text(1), QStringLiteral("both"));
    QVERIFY(step.conflicts.isEmpty());
    QStringList earlier;
    for (const notes::StepRevision &version : step.earlier)
        earlier.append(version.text);
    // Without times, newest first is by their ids.
    QCOMPARE(earlier,
             (QStringList{QStringLiteral("one"), QStringLiteral("zero"), QStringLiteral("uno")}));
}

// A file read again beside what was read before takes the steps whose bytes are the same from
// that reading: what it gives must be what a fresh reading gives, whatever changed where.
void TestProjectFile::readAgain_sameAsAFreshRead_data()
{
    QTest::addColumn<QByteArray>("after");
    const QByteArray before = kForeignFile;
    auto changed = [&before](const char *from, const char *to) {
        QByteArray after = before;
        return after.replace(from, to);
    };
    QTest::newRow("unchanged") << before;
    QTest::newRow("a text") << changed(R"("text":"one")", R"("text":"eins")");
    QTest::newRow("a conflict's unknown member")
        << changed(R"("device":"phone")", R"("device":"tablet")");
    QTest::newRow("white space in a step") << changed(R"("STEP_1":{)", R"("STEP_1": { )");
    QTest::newRow("another step beside it")
        << changed(R"("STEP_9")", R"("STEP_2":{"text":"two","rev":"r2"},"STEP_9")");
    QTest::newRow("the same step under another number") << changed(R"("STEP_1")", R"("STEP_3")");
}

void TestProjectFile::readAgain_sameAsAFreshRead()
{
    QFETCH(QByteArray, after);
    const ProjectFile first = ProjectFile::fromJson(kForeignFile);
    const ProjectFile again = ProjectFile::fromJson(after, &first);
    const ProjectFile fresh = ProjectFile::fromJson(after);
    QCOMPARE(again.name, fresh.name);
    QVERIFY(again.steps == fresh.steps);
    QCOMPARE(again.toJson(), fresh.toJson());
    // And once more from that reading, as the next save reads.
    QCOMPARE(ProjectFile::fromJson(kForeignFile, &again).toJson(), first.toJson());
}

void TestProjectFile::refusedFile_namesTheReasonAndStaysAsItWas_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // a part of the reason given
    QTest::addColumn<ProjectFileError::Kind>("kind");

    const QString notAProject = QStringLiteral("not a VOQ Guide project");
    const QString damaged = QStringLiteral("damaged");
    auto row = [&](const char *name, const QByteArray &bytes, const QString &reason) {
        using Kind = ProjectFileError::Kind;
        const Kind kind = reason == notAProject                      ? Kind::NotAProject
                          : reason.contains(QStringLiteral("newer")) ? Kind::Newer
                                                                     : Kind::Damaged;
        QTest::newRow(name) << bytes << reason << kind;
    };
    auto project = [](const QByteArray &steps, const QByteArray &more = {}) -> QByteArray {
        return R"({"format":"voq-project","version":1,"name":"P")" + more + R"(,"steps":)" + steps +
               '}';
    };

    // The store's hostile files, as project files.
    row("empty file", "", notAProject);
    row("not JSON", "notes: none", notAProject);
    row("array", R"(["voq-project",1])", notAProject);
    row("overlong UTF-8", "{\"format\":\"voq-project\",\"name\":\"\xC0\xAF\"}", notAProject);
    row("UTF-8 surrogate", "{\"format\":\"\xED\xA0\x80\"}", notAProject);
    row("invalid byte", "{\"format\":\"voq-project\",\"name\":\"\xFF\"}", notAProject);
    row("truncated", R"({"format":"voq-project","version":1,"name":"P","steps":{"STEP_1":{)",
        notAProject);
    row("trailing garbage", project("{}") + "garbage", notAProject);
    row("raw LF in a text", "{\"format\":\"voq-project\",\"name\":\"a\nb\"}", notAProject);
    row("deep unclosed nesting", "{\"other\":" + QByteArray(100000, '['), notAProject);
    // Well-formed JSON that is not a project this program reads.
    row("preferences file", R"({"voq.STEP_1":"notes"})", notAProject);
    row("another format", R"({"format":"voq-report","version":1,"name":"P"})", notAProject);
    row("no version", R"({"format":"voq-project","name":"P"})", notAProject);
    row("newer version", R"({"format":"voq-project","version":2,"name":"P","steps":{}})",
        QStringLiteral("newer version of VOQ Guide"));
    row("much newer version", R"({"format":"voq-project","version":100,"name":"P"})",
        QStringLiteral("newer version of VOQ Guide (project format 100)"));
    row("version as text", R"({"format":"voq-project","version":"1","name":"P"})", damaged);
    row("version with a fraction", R"({"format":"voq-project","version":1.5,"name":"P"})", damaged);
    row("version 0", R"({"format":"voq-project","version":0,"name":"P"})", damaged);
    row("no name", R"({"format":"voq-project","version":1,"steps":{}})", damaged);
    row("name not a text", R"({"format":"voq-project","version":1,"name":7})", damaged);
    row("steps a list", project("[]"), damaged);
    row("step a text", project(R"({"STEP_2":"notes"})"), damaged);
    row("step without text", project(R"({"STEP_2":{"rev":"r"}})"), damaged);
    row("text a number", project(R"({"STEP_2":{"text":5}})"), damaged);
    row("bad time", project(R"({"STEP_2":{"text":"t","changedAt":"yesterday"}})"), damaged);
    row("history of numbers", project(R"({"STEP_2":{"text":"t","history":[1]}})"), damaged);
    row("conflicts of texts", project(R"({"STEP_2":{"text":"t","conflicts":["u"]}})"), damaged);
    row("conflict without text", project(R"({"STEP_2":{"text":"t","conflicts":[{}]}})"), damaged);
    // A name read twice: one of the two would be shown and the other gone after the next save.
    const QString twice = QStringLiteral("more than once");
    row("a step twice", project(R"({"STEP_1":{"text":"first"},"STEP_1":{"text":"second"}})"),
        u"STEP_1 " + twice);
    row("a step twice, apart",
        project(R"({"STEP_3":{"text":"a"},"STEP_1":{"text":"b"},"STEP_3":{"text":"c"}})"),
        u"STEP_3 " + twice);
    row("an unknown member of the steps twice", project(R"({"STEP_9":{},"STEP_9":{}})"), twice);
    row("two names", project("{}", R"(,"name":"Q")"), u"name " + twice);
    row("two formats", R"({"format":"voq-project","format":"voq-project","version":1,"name":"P"})",
        u"format " + twice);
    row("two versions", R"({"format":"voq-project","version":1,"version":2,"name":"P"})",
        u"version " + twice);
    row("two step lists", project("{}", R"(,"steps":{})"), u"steps " + twice);
    row("a text twice in a step", project(R"({"STEP_2":{"text":"a","text":"b"}})"),
        u"STEP_2 holds text " + twice);
    row("a history twice in a step",
        project(R"({"STEP_2":{"text":"a","history":["r0"],"history":[]}})"), twice);
    row("conflicts twice in a step",
        project(R"({"STEP_2":{"text":"a","conflicts":[],"conflicts":[{"text":"b"}]}})"), twice);
    row("a rev twice in a conflict",
        project(R"({"STEP_2":{"text":"a","conflicts":[{"text":"b","rev":"x","rev":"y"}]}})"),
        u"conflicts holds rev " + twice);
    row("earlier not a list", project(R"({"STEP_2":{"text":"t","earlier":{}}})"), damaged);
    row("earlier of texts", project(R"({"STEP_2":{"text":"t","earlier":["u"]}})"), damaged);
    row("earlier version without text",
        project(R"({"STEP_2":{"text":"t","earlier":[{"rev":"r0"}]}})"), damaged);
    row("earlier version with a bad time",
        project(R"({"STEP_2":{"text":"t","earlier":[{"text":"u","changedAt":7}]}})"), damaged);
    row("earlier version's history of numbers",
        project(R"({"STEP_2":{"text":"t","earlier":[{"text":"u","history":[1]}]}})"), damaged);
    row("one earlier version twice",
        project(R"({"STEP_2":{"text":"t","earlier":[{"text":"u","rev":"r0"},)"
                R"({"text":"v","rev":"r0"}]}})"),
        QStringLiteral("holds the version r0 more than once"));
    row("earlier twice in a step",
        project(R"({"STEP_2":{"text":"a","earlier":[],"earlier":[{"text":"b"}]}})"), twice);
    {
        QByteArray many = R"({"STEP_2":{"text":"t","earlier":[)";
        for (int i = 0; i < 10001; ++i)
            many += (i ? "," : "") + QByteArray(R"({"text":")") + QByteArray::number(i) + "\"}";
        many += "]}}";
        row("more earlier versions than any project keeps", project(many),
            QStringLiteral("more versions than any project keeps"));
    }
}

void TestProjectFile::refusedFile_namesTheReasonAndStaysAsItWas()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QFETCH(ProjectFileError::Kind, kind);
    QVERIFY(writeBytes(m_path, bytes));
    const std::optional<ProjectFileError> error = openingError(m_path);
    QVERIFY(error);
    QVERIFY2(error->reason().contains(reason), qPrintable(error->reason()));
    // What the user is told is the kind's words; what the reader found stays in the detail.
    QCOMPARE(error->kind(), kind);
    QVERIFY(!error->detail().isEmpty());
    QVERIFY2(!error->summary().contains(error->detail()), qPrintable(error->summary()));
    QCOMPARE(fileBytes(m_path), bytes);
}

void TestProjectFile::refusedPlace_namesTheReason_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<ProjectFileError::Kind>("kind");
    using Kind = ProjectFileError::Kind;
    QTest::newRow("no file") << QStringLiteral("none") << QStringLiteral("does not exist")
                             << Kind::Missing;
    QTest::newRow("a folder") << QStringLiteral("folder") << QStringLiteral("cannot be read")
                              << Kind::Unreadable;
#if !defined(Q_OS_WIN)
    // Windows makes shortcut files, not links, of QFile::link.
    QTest::newRow("a link to itself")
        << QStringLiteral("loop") << QStringLiteral("cannot be read") << Kind::Unreadable;
    QTest::newRow("a FIFO") << QStringLiteral("fifo")
                            << QStringLiteral("cannot be read (it is not a file)")
                            << Kind::Unreadable;
#endif
}

void TestProjectFile::refusedPlace_namesTheReason()
{
    QFETCH(QString, place);
    QFETCH(QString, reason);
    if (place == u"folder")
        QVERIFY(QDir().mkpath(m_path));
    auto removeFolder = qScopeGuard([this] { QDir(m_path).removeRecursively(); });
    if (place == u"loop")
        QVERIFY(QFile::link(m_path, m_path));
#if !defined(Q_OS_WIN)
    if (place == u"fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(m_path).constData(), 0600), 0);
#endif
    QFETCH(ProjectFileError::Kind, kind);
    const std::optional<ProjectFileError> error = openingError(m_path);
    QVERIFY(error);
    QVERIFY2(error->reason().contains(reason), qPrintable(error->reason()));
    QCOMPARE(error->kind(), kind);
}

void TestProjectFile::save_keepsStepsAnotherWindowChanged()
{
    ProjectStore::create(m_path, QStringLiteral("P"), {QStringLiteral("one")});
    const std::unique_ptr<ProjectStore> mine = ProjectStore::open(m_path);
    const std::unique_ptr<ProjectStore> theirs = ProjectStore::open(m_path);
    QVERIFY(finishes(theirs->writeText(1, QStringLiteral("their one"))));
    QVERIFY(finishes(theirs->writeText(6, QStringLiteral("their six"))));
    QFuture<bool> saved = mine->writeText(2, QStringLiteral("my two"));
    QVERIFY(finishes(saved));
    QVERIFY(saved.result());
    // The save brought the others' steps in, and the file holds all three.
    QCOMPARE(mine->text(1), QStringLiteral("their one"));
    const std::unique_ptr<ProjectStore> fresh = ProjectStore::open(m_path);
    QCOMPARE(fresh->text(1), QStringLiteral("their one"));
    QCOMPARE(fresh->text(2), QStringLiteral("my two"));
    QCOMPARE(fresh->text(6), QStringLiteral("their six"));
}

void TestProjectFile::save_neverWritesOverAFileThatBecameUnreadable()
{
    const std::unique_ptr<ProjectStore> store =
        ProjectStore::create(m_path, QStringLiteral("P"), {QStringLiteral("one")});
    for (const QByteArray &bytes :
         {QByteArray("garbage"),
          QByteArray(R"({"format":"voq-project","version":2,"name":"P"})")}) {
        QVERIFY(writeBytes(m_path, bytes));
        QSignalSpy failed(store.get(), &ProjectStore::saveFailed);
        QFuture<bool> saved = store->writeText(1, QStringLiteral("two"));
        QVERIFY(finishes(saved));
        QVERIFY(!saved.result());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(fileBytes(m_path), bytes);
        // What the user typed is still there for the rest of the run.
        QCOMPARE(store->text(1), QStringLiteral("two"));
    }
}

void TestProjectFile::save_recreatesAFileThatWasRemoved()
{
    const std::unique_ptr<ProjectStore> store =
        ProjectStore::create(m_path, QStringLiteral("P"), {QStringLiteral("one")});
    QVERIFY(QFile::remove(m_path));
    QVERIFY(finishes(store->writeText(2, QStringLiteral("two"))));
    const std::unique_ptr<ProjectStore> fresh = ProjectStore::open(m_path);
    QCOMPARE(fresh->text(1), QStringLiteral("one"));
    QCOMPARE(fresh->text(2), QStringLiteral("two"));
}

void TestProjectFile::readOnlyFolder_opensReadOnlyAndWritesNothing()
{
    ProjectStore::create(m_path, QStringLiteral("P"), {QStringLiteral("one")});
    const QByteArray bytes = *fileBytes(m_path);
    const std::unique_ptr<ProjectStore> store =
        ProjectStore::open(m_path, std::make_unique<ReadOnlyFolder>());
    QVERIFY(store->isReadOnly());
    QCOMPARE(store->readOnlyReason(), QStringLiteral("its folder is read-only"));
    QCOMPARE(store->text(1), QStringLiteral("one"));
    QFuture<bool> saved = store->writeText(1, QStringLiteral("two"));
    QVERIFY(finishes(saved));
    QVERIFY(!saved.result());
    QCOMPARE(fileBytes(m_path), bytes);
}

void TestProjectFile::readOnlyFolder_realPermissions()
{
#if defined(Q_OS_WIN)
    QSKIP("folder permissions are POSIX bits here");
#else
    const QString folder = m_dir.filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("P.voq"));
    ProjectStore::create(path, QStringLiteral("P"));
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    auto restore = qScopeGuard([&folder] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    if (QFileInfo(folder).isWritable())
        QSKIP("this user (root) writes into a read-only folder anyway");
    QCOMPARE(ProjectStore::open(path)->readOnlyReason(), QStringLiteral("its folder is read-only"));
#endif
}

void TestProjectFile::create_inAFolderThatIsNotThere_fails()
{
    const QString path = m_dir.filePath(QStringLiteral("gone/P.voq"));
    try {
        ProjectStore::create(path, QStringLiteral("P"));
        QFAIL("created");
    } catch (const ProjectFileError &error) {
        QVERIFY2(error.reason().contains(QStringLiteral("cannot be written")),
                 qPrintable(error.reason()));
    }
    QVERIFY(!QFile::exists(path));
}

void TestProjectFile::commandLine_readsOneProjectFileAndNothingElse_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QString>("project");
    const QString here = QDir::current().filePath(QStringLiteral("Clinic intake.voq"));
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("a relative file") << QStringList{QStringLiteral("Clinic intake.voq")} << here;
    QTest::newRow("an absolute file") << QStringList{here} << here;
    QTest::newRow("more after it") << QStringList{here, QStringLiteral("b.voq")} << here;
    QTest::newRow("Qt's options") << QStringList{QStringLiteral("-platform"),
                                                 QStringLiteral("offscreen")}
                                  << QString();
    QTest::newRow("an option") << QStringList{QStringLiteral("--help")} << QString();
    QTest::newRow("empty") << QStringList{QString()} << QString();
}

void TestProjectFile::commandLine_readsOneProjectFileAndNothingElse()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows reads the process's own command line");
#endif
    QFETCH(QStringList, arguments);
    QFETCH(QString, project);
    std::vector<QByteArray> encoded{QByteArrayLiteral("voq")};
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<const char *> argv;
    argv.reserve(encoded.size());
    for (const QByteArray &argument : encoded)
        argv.push_back(argument.constData());
    QCOMPARE(platform::projectArgument(int(argv.size()), argv.data()), project);
}

QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
