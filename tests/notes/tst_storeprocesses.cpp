// The store across processes: hard strings saved by one process and loaded by a fresh one, two
// processes writing the same file at once, and a process killed at random moments while it saves.
#include "helper/StoreHelperTexts.h"
#include "support/TempDataHome.h"

#include "notes/JsonObjectText.h"
#include "notes/PreferenceStore.h"
#include "notes/ProjectStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <chrono>
#include <thread>

using notes::jsonStringToken;
using notes::PreferenceStore;

namespace {

constexpr int kProcessTimeoutMs = 30000;
constexpr int kWantedKills = 300;
// Killed at least this often however slow the machine: the budget below bounds only the kills
// beyond these, so a loaded machine takes longer instead of failing.
constexpr int kLeastKills = 20;
constexpr std::chrono::seconds kKillBudget{40};
constexpr int kLoopFiller = 256 * 1024;
constexpr int kMostSavesBeforeKill = 2;
constexpr int kMostExtraDelayUs = 3000;

const QByteArray kForeignMember = R"("other.keep":[1.0,"x"])";

QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (char16_t unit : list)
        text += QChar(unit);
    return text;
}

// The helper keeps its notes where the store of a program of its name would.
QString helperStoreDirectory(const TempDataHome &home)
{
    return QDir(home.path())
        .filePath(QFileInfo(QStringLiteral(VOQ_STORE_HELPER)).completeBaseName());
}

QString helperStoreFile(const TempDataHome &home)
{
    return QDir(helperStoreDirectory(home)).filePath(PreferenceStore::kFileName.toString());
}

void startHelper(QProcess &process, const TempDataHome &home, const QStringList &arguments,
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(channels);
    process.start(QStringLiteral(VOQ_STORE_HELPER), arguments);
}

int runHelper(const TempDataHome &home, const QStringList &arguments)
{
    QProcess process;
    startHelper(process, home, arguments);
    if (!process.waitForFinished(kProcessTimeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

bool writeUtf16(const QString &path, const QString &text)
{
    QFile file(path);
    const QByteArray bytes(reinterpret_cast<const char *>(text.constData()),
                           text.size() * qsizetype(sizeof(QChar)));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString readUtf16(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    const QByteArray bytes = file.readAll();
    return QString(reinterpret_cast<const QChar *>(bytes.constData()), bytes.size() / 2);
}

std::optional<QByteArray> fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QByteArray loopFile(qint64 n)
{
    return '{' + kForeignMember + ",\"voq." + storehelper::kLoopKey.toUtf8() +
           "\":" + jsonStringToken(storehelper::loopText(n, kLoopFiller)) + '}';
}

QStringList temporariesIn(const QString &directory)
{
    static const QRegularExpression pattern(QStringLiteral("\\Apreferences\\.json\\..+\\z"));
    return QDir(directory)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .filter(pattern);
}

// Lets a saving loop that has said "open" go, and kills it after a few saves, somewhere in the
// next one; false when the helper stopped answering.
bool killWhileSaving(QProcess &helper, QRandomGenerator &random)
{
    helper.write("go\n");
    const int savesFirst = random.bounded(kMostSavesBeforeKill + 1);
    for (int saved = 0; saved < savesFirst;) {
        if (!helper.waitForReadyRead(kProcessTimeoutMs))
            return false;
        while (helper.canReadLine()) {
            helper.readLine();
            ++saved;
        }
    }
    // The moment of the kill is the point of the test: somewhere in the next rewrite.
    std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(kMostExtraDelayUs)));
    helper.kill();
    return helper.waitForFinished(kProcessTimeoutMs);
}

} // namespace

class TestStoreProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hardStrings_surviveAFreshProcess_data();
    void hardStrings_surviveAFreshProcess();
    void killedWhileSaving_leavesACompleteEarlierSave();
    void twoWritersAtOnce_loseNothingOfEachOther_data();
    void twoWritersAtOnce_loseNothingOfEachOther();
    void twoWritersAtTheSameInstant_loseNothingOfEachOther();
    void rewriteLockHeldForGood_theSaveGoesAheadAndSaysSo();
    void projectKilledWhileSaving_leavesACompleteEarlierSave();
};

void TestStoreProcesses::hardStrings_surviveAFreshProcess_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const QString step = QStringLiteral("STEP_4");

    QTest::newRow("U+FEFF first") << step << units({0xFEFF, u'X'});
    QTest::newRow("U+FEFF first in the key") << units({0xFEFF, u'k'}) << QStringLiteral("v");
    QTest::newRow("line and paragraph separators") << step << units({u'a', 0x2028, u'b', 0x2029});
    QTest::newRow("lone high surrogate") << step << units({u'a', 0xD800, u'b'});
    QTest::newRow("lone low surrogate at the end") << step << units({u'a', 0xDC00});
    QTest::newRow("reversed pair") << step << units({0xDE00, 0xD83D});
    QTest::newRow("lone surrogate in the key") << units({0xDBFF}) << QStringLiteral("v");
    QTest::newRow("CR") << step << QStringLiteral("one\rtwo\r");
    QTest::newRow("CRLF") << step << QStringLiteral("one\r\ntwo\r\n");
    QTest::newRow("NUL") << step << units({0, u'a', 0});
    QTest::newRow("quotes and backslashes") << step << QStringLiteral(R"("\u0041" \\ \")");
    QTest::newRow("emoji") << step << QString::fromUtf8("\U0001F600\U0001F469\u200D\U0001F52C");
    QTest::newRow("empty") << step << QString();
    QString big;
    for (int i = 0; big.size() < qsizetype(1024) * 1024; ++i)
        big += QString::number(i) + QString::fromUtf8(" \u00e9\U0001F600\n\t\"\\") + QChar(0xFEFF);
    QTest::newRow("1 MB") << step << big;
}

void TestStoreProcesses::hardStrings_surviveAFreshProcess()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    TempDataHome home;
    const QDir files(home.path());
    const QString keyFile = files.filePath(QStringLiteral("key"));
    const QString valueFile = files.filePath(QStringLiteral("value"));
    const QString loadedFile = files.filePath(QStringLiteral("loaded"));
    QVERIFY(writeUtf16(keyFile, key) && writeUtf16(valueFile, value));

    QCOMPARE(runHelper(home, {QStringLiteral("save"), keyFile, valueFile}), 0);
    QCOMPARE(runHelper(home, {QStringLiteral("load"), keyFile, loadedFile}), 0);
    QCOMPARE(readUtf16(loadedFile), value);
    // A second round, through the file the first load read, changes nothing.
    const std::optional<QByteArray> once = fileBytes(helperStoreFile(home));
    QVERIFY(once);
    QVERIFY(writeUtf16(valueFile, readUtf16(loadedFile)));
    QCOMPARE(runHelper(home, {QStringLiteral("save"), keyFile, valueFile}), 0);
    QCOMPARE(fileBytes(helperStoreFile(home)), once);
}

// After every kill, the file is absent (before the first save) or exactly one complete save, the
// foreign member kept; the saves never go backwards; the next opening leaves no temporaries.
void TestStoreProcesses::killedWhileSaving_leavesACompleteEarlierSave()
{
#if defined(Q_OS_WIN)
    QSKIP("killing at random moments is exercised on Linux");
#endif
    TempDataHome home;
    QVERIFY(QDir().mkpath(helperStoreDirectory(home)));
    const QString path = helperStoreFile(home);
    {
        QFile seed(path);
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write('{' + kForeignMember + '}');
    }

    QRandomGenerator random(QRandomGenerator::global()->generate());
    const auto deadline = std::chrono::steady_clock::now() + kKillBudget;
    qint64 lastSeen = 0;
    int kills = 0;
    while (kills < kWantedKills &&
           (kills < kLeastKills || std::chrono::steady_clock::now() < deadline)) {
        QProcess helper;
        startHelper(helper, home, {QStringLiteral("loop"), QString::number(kLoopFiller)});
        QVERIFY(helper.waitForReadyRead(kProcessTimeoutMs));
        QVERIFY(helper.canReadLine());
        QCOMPARE(helper.readLine(), QByteArray("open\n"));
        QCOMPARE(temporariesIn(helperStoreDirectory(home)), QStringList());

        QVERIFY(killWhileSaving(helper, random));
        ++kills;

        const std::optional<QByteArray> bytes = fileBytes(path);
        QVERIFY(bytes);
        if (*bytes == '{' + kForeignMember + '}') {
            QCOMPARE(lastSeen, 0);
            continue;
        }
        static const QRegularExpression number(QStringLiteral(R"("voq.K":"(\d+) )"));
        const QRegularExpressionMatch match = number.match(QString::fromLatin1(bytes->left(64)));
        QVERIFY2(match.hasMatch(), bytes->left(64).constData());
        const qint64 n = match.captured(1).toLongLong();
        QVERIFY(*bytes == loopFile(n));
        QVERIFY(n >= lastSeen);
        lastSeen = n;
    }
    QVERIFY2(kills >= kLeastKills, qPrintable(QString::number(kills)));
    qInfo("%d kills, %lld saves", kills, static_cast<long long>(lastSeen));

    // The opening after the last kill cleans up too.
    QProcess helper;
    startHelper(helper, home, {QStringLiteral("loop"), QString::number(kLoopFiller)});
    QVERIFY(helper.waitForReadyRead(kProcessTimeoutMs));
    QCOMPARE(temporariesIn(helperStoreDirectory(home)), QStringList());
    helper.kill();
    QVERIFY(helper.waitForFinished(kProcessTimeoutMs));
}

// Two processes with the store open on one file, as two copies of the app that slipped past the
// single-instance guard, or two machines on one network home, would have it.
class StoreSession {
public:
    // `channels`: SeparateChannels keeps what it says on standard error for standardError().
    StoreSession(const TempDataHome &home,
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        startHelper(m_process, home, {QStringLiteral("session")}, channels);
        m_open = m_process.waitForStarted(kProcessTimeoutMs) && ask({}) == "open";
    }
    ~StoreSession()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(kProcessTimeoutMs))
            m_process.kill();
    }
    Q_DISABLE_COPY_MOVE(StoreSession)

    bool isOpen() const { return m_open; }
    // Sends the command without waiting for its answer.
    void tell(const QByteArray &command)
    {
        m_process.write(command + '\n');
        m_process.waitForBytesWritten(kProcessTimeoutMs);
    }
    // Sends the command (none: only reads) and waits for its one line of answer.
    QByteArray ask(const QByteArray &command)
    {
        if (!command.isEmpty())
            tell(command);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(kProcessTimeoutMs))
                return "(no answer)";
        }
        return m_process.readLine().chopped(1);
    }
    QByteArray standardError() { return m_process.readAllStandardError(); }

private:
    QProcess m_process;
    bool m_open = false;
};

using Saves = QList<QPair<char, QByteArray>>; // the writer ('A' or 'B'), "KEY TEXT"
using Texts = QMap<QString, QString>;         // key without the prefix -> its text

void TestStoreProcesses::twoWritersAtOnce_loseNothingOfEachOther_data()
{
    QTest::addColumn<Saves>("saves");
    QTest::addColumn<Texts>("expected");
    QTest::newRow("different steps")
        << Saves{{'A', "STEP_4 note-from-A"},
                 {'B', "STEP_1 note-from-B"},
                 {'A', "STEP_4 note-from-A second-A"}}
        << Texts{{QStringLiteral("STEP_4"), QStringLiteral("note-from-A second-A")},
                 {QStringLiteral("STEP_1"), QStringLiteral("note-from-B")}};
    // The later save of a step wins; what either wrote to other steps stays.
    QTest::newRow("the same step")
        << Saves{{'A', "STEP_3 from-A"},
                 {'A', "STEP_2 from-A"},
                 {'B', "STEP_2 from-B"},
                 {'A', "STEP_5 more-from-A"},
                 {'B', "STEP_6 more-from-B"}}
        << Texts{{QStringLiteral("STEP_2"), QStringLiteral("from-B")},
                 {QStringLiteral("STEP_3"), QStringLiteral("from-A")},
                 {QStringLiteral("STEP_5"), QStringLiteral("more-from-A")},
                 {QStringLiteral("STEP_6"), QStringLiteral("more-from-B")}};
}

void TestStoreProcesses::twoWritersAtOnce_loseNothingOfEachOther()
{
    QFETCH(Saves, saves);
    QFETCH(Texts, expected);
    TempDataHome home;
    QVERIFY(QDir().mkpath(helperStoreDirectory(home)));
    {
        QFile seed(helperStoreFile(home));
        QVERIFY(seed.open(QIODevice::WriteOnly));
        seed.write('{' + kForeignMember + '}');
    }
    // Both have read the file before either writes.
    StoreSession a(home);
    StoreSession b(home);
    QVERIFY(a.isOpen() && b.isOpen());
    for (const auto &[writer, save] : std::as_const(saves))
        QCOMPARE((writer == 'A' ? a : b).ask("save " + save), QByteArray("saved"));

    const std::optional<QByteArray> bytes = fileBytes(helperStoreFile(home));
    QVERIFY(bytes);
    const std::optional<notes::JsonObjectText> file = notes::JsonObjectText::parse(*bytes);
    QVERIFY2(file, bytes->constData());
    Texts texts;
    for (const notes::JsonObjectText::Member &member : file->members()) {
        if (member.name.startsWith(PreferenceStore::kPrefix) && member.text)
            texts.insert(member.name.mid(PreferenceStore::kPrefix.size()), *member.text);
    }
    QCOMPARE(texts, expected);
    QVERIFY2(bytes->startsWith(QByteArray('{' + kForeignMember + ',')), bytes->constData());

    // The last writer's copy in memory is the merged whole; a fresh process reads it all too.
    StoreSession &last = saves.last().first == 'A' ? a : b;
    StoreSession fresh(home);
    QVERIFY(fresh.isOpen());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QByteArray wanted = "text " + it.value().toUtf8();
        QCOMPARE(last.ask("load " + it.key().toUtf8()), wanted);
        QCOMPARE(fresh.ask("load " + it.key().toUtf8()), wanted);
    }
}

// Both save at once, again and again, each under keys of its own: every save is in the file at
// the end, however their rewrites fell. Without the rewrite's lock one of two rewrites that
// overlap writes over the other's.
void TestStoreProcesses::twoWritersAtTheSameInstant_loseNothingOfEachOther()
{
    constexpr int kRounds = 40;
    TempDataHome home;
    QVERIFY(QDir().mkpath(helperStoreDirectory(home)));
    StoreSession a(home);
    StoreSession b(home);
    QVERIFY(a.isOpen() && b.isOpen());
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray n = QByteArray::number(round);
        a.tell("save A" + n + " from-A");
        b.tell("save B" + n + " from-B");
        QCOMPARE(a.ask({}), QByteArray("saved"));
        QCOMPARE(b.ask({}), QByteArray("saved"));
    }

    const std::optional<QByteArray> bytes = fileBytes(helperStoreFile(home));
    QVERIFY(bytes);
    const std::optional<notes::JsonObjectText> file = notes::JsonObjectText::parse(*bytes);
    QVERIFY2(file, bytes->constData());
    QStringList lost;
    for (int round = 0; round < kRounds; ++round) {
        for (const QString &writer : {QStringLiteral("A"), QStringLiteral("B")}) {
            const QString key = PreferenceStore::kPrefix + writer + QString::number(round);
            const notes::JsonObjectText::Member *member = file->find(key);
            if (!member || member->text != u"from-" + writer)
                lost.append(key);
        }
    }
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(u", ")));
    // The lock goes with each rewrite: nothing but the notes is left beside them.
    QCOMPARE(QDir(helperStoreDirectory(home))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{PreferenceStore::kFileName.toString()});
}

// A writer that holds the rewrite's lock and never lets go (hung, or on a machine whose clock is
// off) costs a save a bounded wait, never the save.
void TestStoreProcesses::rewriteLockHeldForGood_theSaveGoesAheadAndSaysSo()
{
    TempDataHome home;
    const QString directory = helperStoreDirectory(home);
    QVERIFY(QDir().mkpath(directory));
    QLockFile held(QDir(directory).filePath(QStringLiteral(".preferences.json.lock")));
    QVERIFY(held.tryLock(0));
    StoreSession a(home, QProcess::SeparateChannels);
    QVERIFY(a.isOpen());
    QCOMPARE(a.ask("save STEP_1 kept"), QByteArray("saved"));
    QCOMPARE(a.ask("load STEP_1"), QByteArray("text kept"));
    const std::optional<QByteArray> bytes = fileBytes(helperStoreFile(home));
    QCOMPARE(bytes.value_or("(none)"), QByteArray(R"({"voq.STEP_1":"kept"})"));
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += a.standardError()).contains("without the lock"),
                             kProcessTimeoutMs);
    QCOMPARE(said.count('\n'), 1);
    QVERIFY(held.isLocked());
}

// The same for a project file: after every kill it reads as a project, its unknown members
// kept, with step 1 as one complete save, and the saves never go backwards.
void TestStoreProcesses::projectKilledWhileSaving_leavesACompleteEarlierSave()
{
#if defined(Q_OS_WIN)
    QSKIP("killing at random moments is exercised on Linux");
#endif
    TempDataHome home;
    const QString path = QDir(home.path()).filePath(QStringLiteral("Team.voq"));
    const QByteArray seed = R"({"format":"voq-project","version":1,"name":"Team",)" +
                            kForeignMember + R"(,"steps":{}})";
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(seed);
    }

    QRandomGenerator random(QRandomGenerator::global()->generate());
    const auto deadline = std::chrono::steady_clock::now() + kKillBudget / 2;
    qint64 lastSeen = 0;
    int kills = 0;
    while (kills < kWantedKills &&
           (kills < kLeastKills || std::chrono::steady_clock::now() < deadline)) {
        QProcess helper;
        startHelper(helper, home,
                    {QStringLiteral("project-loop"), path, QString::number(kLoopFiller)});
        QVERIFY(helper.waitForReadyRead(kProcessTimeoutMs));
        QCOMPARE(helper.readLine(), QByteArray("open\n"));
        QVERIFY(killWhileSaving(helper, random));
        ++kills;

        const std::optional<QByteArray> bytes = fileBytes(path);
        QVERIFY(bytes);
        QVERIFY(bytes->contains(kForeignMember));
        const std::unique_ptr<notes::ProjectStore> store = notes::ProjectStore::open(path);
        const qint64 n = storehelper::loopNumber(store->text(1));
        if (n == 0) {
            QCOMPARE(lastSeen, 0);
            continue;
        }
        QCOMPARE(store->text(1), storehelper::loopText(n, kLoopFiller));
        QVERIFY(n >= lastSeen);
        lastSeen = n;
    }
    QVERIFY2(kills >= kLeastKills, qPrintable(QString::number(kills)));
    qInfo("%d kills, %lld saves", kills, static_cast<long long>(lastSeen));
}

QTEST_GUILESS_MAIN(TestStoreProcesses)
#include "tst_storeprocesses.moc"
