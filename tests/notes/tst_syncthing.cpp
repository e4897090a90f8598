// A real sync service between colleagues: Syncthing instances on the loopback address, each with a
// folder of its own, and in each folder a process with the project open (its own data home). They
// save in turn, then the same step at once, which Syncthing may turn into a conflict copy; one
// settles that conflict and the other brings an earlier text back; and they save one step while
// apart, then meet again. Once the folders settle, every one holds one project with every saved
// text (the replaced ones as earlier versions), byte for byte the same, and no conflict copy left
// unmerged; and with nobody saving, nobody writes. Skips, saying why, without Syncthing; bounded
// in time throughout.
#include "support/SharedProjectFile.h"

#include "notes/ConflictCopies.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

#include <sys/stat.h>

using notes::ProjectFile;
using sharedproject::Colleague;
using sharedproject::earlierOnDisk;
using sharedproject::fileBytes;
using sharedproject::holdsAll;
using sharedproject::textsOnDisk;

namespace {

constexpr int kCommandMs = 30000;
constexpr int kSyncMs = 60000;
// Nobody saves for this long: a folder at rest is not written in it.
constexpr int kRestMs = 30000;

// What Syncthing prints for a command, or nothing when it fails or takes too long.
std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(kCommandMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// One Syncthing instance: its home, device id, folder and listening port, and a colleague's
// process with the project in its folder open.
struct Peer {
    QTemporaryDir home;
    QTemporaryDir folder;
    QTemporaryDir data;
    QString id;
    int port = 0;
    int guiPort = 0;
    QProcess process;
    std::unique_ptr<Colleague> window;

    QString file() const { return QDir(folder.path()).filePath(QStringLiteral("Intake.voq")); }
};

// A minimal configuration: one shared folder, the other devices at fixed loopback addresses, and
// nothing that reaches beyond this machine (no discovery, relays, NAT, reports or upgrades).
QByteArray configuration(const Peer &self, const std::vector<const Peer *> &others)
{
    const QString device = u"<device id=\"%1\" name=\"%2\" compression=\"never\">"
                           u"<address>tcp://127.0.0.1:%3</address></device>"_qs;
    QString folderDevices = u"<device id=\"%1\"></device>"_qs.arg(self.id);
    QString devices = device.arg(self.id, QStringLiteral("self")).arg(self.port);
    for (const Peer *other : others) {
        folderDevices += u"<device id=\"%1\"></device>"_qs.arg(other->id);
        devices += device.arg(other->id, QStringLiteral("other")).arg(other->port);
    }
    const QString folder =
        u"<folder id=\"voq\" label=\"voq\" path=\"%1\" type=\"sendreceive\" "
        u"rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">"
        u"%2<maxConflicts>10</maxConflicts></folder>"_qs.arg(self.folder.path(), folderDevices);
    const QString options =
        u"<options><listenAddress>tcp://127.0.0.1:%1</listenAddress>"
        u"<globalAnnounceEnabled>false</globalAnnounceEnabled>"
        u"<localAnnounceEnabled>false</localAnnounceEnabled>"
        u"<relaysEnabled>false</relaysEnabled><natEnabled>false</natEnabled>"
        u"<startBrowser>false</startBrowser><urAccepted>-1</urAccepted>"
        u"<autoUpgradeIntervalH>0</autoUpgradeIntervalH>"
        u"<crashReportingEnabled>false</crashReportingEnabled>"
        u"<reconnectionIntervalS>1</reconnectionIntervalS></options>"_qs.arg(self.port);
    const QString gui = u"<gui enabled=\"true\" tls=\"false\"><address>127.0.0.1:%1</address>"
                        u"</gui>"_qs.arg(self.guiPort);
    return (u"<configuration version=\"36\">" + folder + devices + gui + options +
            u"</configuration>")
        .toUtf8();
}

// Which file the name stands for now: a replace (a save, or Syncthing's delivery) makes a new one.
quint64 inodeOf(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? quint64(status.st_ino) : 0;
}

// Counts the replaces of each peer's project file, looking every few milliseconds.
class ReplaceCount : public QObject {
public:
    explicit ReplaceCount(const std::vector<std::unique_ptr<Peer>> &peers)
    {
        for (const std::unique_ptr<Peer> &peer : peers)
            m_files.push_back({peer->file(), inodeOf(peer->file()), 0});
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (Watched &watched : m_files) {
                if (const quint64 now = inodeOf(watched.path); now != watched.inode) {
                    watched.inode = now;
                    ++watched.replaces;
                }
            }
        });
        m_timer.start();
    }

    int total() const
    {
        int sum = 0;
        for (const Watched &watched : m_files)
            sum += watched.replaces;
        return sum;
    }
    int most() const
    {
        int most = 0;
        for (const Watched &watched : m_files)
            most = std::max(most, watched.replaces);
        return most;
    }

private:
    struct Watched {
        QString path;
        quint64 inode;
        int replaces;
    };
    std::vector<Watched> m_files;
    QTimer m_timer;
};

// Whether the files come to rest: a whole `quietMs` without a replace, waited for until
// `deadlineMs`. Once the files agree, Syncthing may still hand a peer the same bytes under its
// own newer version; on a loaded machine those deliveries come late, but they end.
bool comesToRest(const ReplaceCount &replaces, int quietMs, int deadlineMs)
{
    const QDeadlineTimer deadline(deadlineMs);
    for (;;) {
        const int seen = replaces.total();
        if (!QTest::qWaitFor([&] { return replaces.total() > seen; }, quietMs))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

// Peers that share one folder, each connected to every other.
class Network {
public:
    // Makes `count` peers and starts them; false, with the test failed, when it cannot.
    bool start(int count)
    {
        m_syncthing = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
        const int base = 20000 + int(QRandomGenerator::global()->bounded(20000));
        int next = base;
        for (int i = 0; i < count; ++i) {
            auto peer = std::make_unique<Peer>();
            if (!peer->home.isValid() || !peer->folder.isValid() || !peer->data.isValid() ||
                !run(m_syncthing, {QStringLiteral("generate"), u"--home=" + peer->home.path()}))
                return false;
            const std::optional<QString> id =
                run(m_syncthing, {u"--home=" + peer->home.path(), QStringLiteral("--device-id")});
            if (!id || id->isEmpty())
                return false;
            peer->id = id->split(u'\n').last().trimmed();
            peer->port = next++;
            peer->guiPort = next++;
            // Syncthing keeps a folder only where it finds its marker.
            if (!QDir(peer->folder.path()).mkdir(QStringLiteral(".stfolder")))
                return false;
            peers.push_back(std::move(peer));
        }
        for (const std::unique_ptr<Peer> &self : peers) {
            std::vector<const Peer *> others;
            for (const std::unique_ptr<Peer> &other : peers) {
                if (other != self)
                    others.push_back(other.get());
            }
            QFile config(QDir(self->home.path()).filePath(QStringLiteral("config.xml")));
            if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                config.write(configuration(*self, others)) < 0)
                return false;
            config.close();
            if (!resume(*self))
                return false;
        }
        return true;
    }

    ~Network()
    {
        for (const std::unique_ptr<Peer> &peer : peers) {
            peer->window.reset();
            pause(*peer);
        }
    }
    Q_DISABLE_COPY_MOVE(Network)
    Network() = default;

    // The peer's machine leaves the network, and comes back.
    static void pause(Peer &peer)
    {
        peer.process.terminate();
        if (!peer.process.waitForFinished(kCommandMs))
            peer.process.kill();
        peer.process.waitForFinished();
    }
    bool resume(Peer &peer) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        peer.process.setProcessEnvironment(environment);
        peer.process.setProcessChannelMode(QProcess::MergedChannels);
        peer.process.setStandardOutputFile(QDir(peer.home.path()).filePath(QStringLiteral("log")),
                                           QIODevice::Append);
        peer.process.start(m_syncthing,
                           {QStringLiteral("serve"), u"--home=" + peer.home.path(),
                            QStringLiteral("--no-browser"), QStringLiteral("--no-restart")});
        return peer.process.waitForStarted(kCommandMs);
    }

    // The first peer creates the project; once it reached every folder, each peer's window
    // opens it.
    bool openProject()
    {
        notes::ProjectStore::create(peers.front()->file(), QStringLiteral("Intake"));
        for (const std::unique_ptr<Peer> &peer : peers) {
            const QString file = peer->file();
            if (!QTest::qWaitFor([&] { return readable(file); }, kSyncMs))
                return false;
        }
        for (const std::unique_ptr<Peer> &peer : peers) {
            peer->window = std::make_unique<Colleague>(QStringLiteral(VOQ_PROJECT_HELPER),
                                                       peer->file(), peer->data.path());
            if (peer->window->answer(QStringLiteral("open")) != u"open")
                return false;
        }
        return true;
    }

    // Every folder holds one project, the same bytes, with `texts` in `step` and no conflict
    // copy left unmerged.
    bool settledOn(int step, const QStringList &texts) const
    {
        const QByteArray first = fileBytes(peers.front()->file());
        for (const std::unique_ptr<Peer> &peer : peers) {
            const QString file = peer->file();
            QStringList onDisk = textsOnDisk(file, step);
            QStringList wanted = texts;
            onDisk.sort();
            wanted.sort();
            if (onDisk != wanted || fileBytes(file) != first ||
                !notes::findConflictCopies(file).isEmpty())
                return false;
        }
        return true;
    }

    std::vector<std::unique_ptr<Peer>> peers;

private:
    static bool readable(const QString &file)
    {
        try {
            ProjectFile::fromJson(fileBytes(file));
            return true;
        } catch (const notes::ProjectFileError &) {
            return false;
        }
    }

    QString m_syncthing;
};

bool syncthingInstalled()
{
    return !QStandardPaths::findExecutable(QStringLiteral("syncthing")).isEmpty();
}

} // namespace

class TestSyncthing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoFolders_settleOnEverySavedText();
    void apartThenTogether_comeToRest_data();
    void apartThenTogether_comeToRest();
};

void TestSyncthing::twoFolders_settleOnEverySavedText()
{
    if (!syncthingInstalled())
        QSKIP("syncthing is not installed (scripts/install-deps.sh installs it)");
    Network network;
    QVERIFY(network.start(2));
    QVERIFY(network.openProject());
    Peer &ann = *network.peers.at(0);
    Peer &bob = *network.peers.at(1);
    Colleague &annWindow = *ann.window;
    Colleague &bobWindow = *bob.window;

    // In turn: each saves once the other's save has come through.
    annWindow.send(QStringLiteral("save 1 discover, by ann"));
    QCOMPARE(annWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 1 ok"));
    QTRY_COMPARE_WITH_TIMEOUT(bobWindow.texts(1), QStringList{QStringLiteral("discover, by ann")},
                              kSyncMs);
    bobWindow.send(QStringLiteral("save 2 define, by bob"));
    QCOMPARE(bobWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 2 ok"));
    QTRY_COMPARE_WITH_TIMEOUT(annWindow.texts(2), QStringList{QStringLiteral("define, by bob")},
                              kSyncMs);

    // At once: the same step on both sides before either has the other's.
    const QStringList both{QStringLiteral("ann's idea"), QStringLiteral("bob's idea")};
    annWindow.send(u"save 4 " + both.at(0));
    bobWindow.send(u"save 4 " + both.at(1));
    QCOMPARE(annWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
    QCOMPARE(bobWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));

    const auto settled = [&] {
        for (const QString &file : {ann.file(), bob.file()}) {
            if (!holdsAll(textsOnDisk(file, 4), both) ||
                textsOnDisk(file, 1) != QStringList{QStringLiteral("discover, by ann")} ||
                textsOnDisk(file, 2) != QStringList{QStringLiteral("define, by bob")} ||
                !notes::findConflictCopies(file).isEmpty())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(settled(), kSyncMs);
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(annWindow.texts(4), both), kSyncMs);
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(bobWindow.texts(4), both), kSyncMs);
    // Whether Syncthing made a conflict copy depends on who was first; say which way it went.
    qsizetype merged = 0;
    for (const Peer *peer : {&ann, &bob})
        merged += QDir(QDir(peer->folder.path()).filePath(notes::kMergedCopiesFolder.toString()))
                      .entryList(QDir::Files)
                      .size();
    qInfo("conflict copies merged and put away: %lld", qlonglong(merged));

    // Ann settles it: both ideas are earlier versions in both folders.
    const QStringList settledText{QStringLiteral("both ideas")};
    annWindow.send(u"save 4 " + settledText.first());
    QCOMPARE(annWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
    const auto holdsVersions = [&](const QStringList &current, const QStringList &earlier) {
        for (const QString &file : {ann.file(), bob.file()}) {
            if (textsOnDisk(file, 4) != current || !holdsAll(earlierOnDisk(file, 4), earlier))
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(holdsVersions(settledText, both), kSyncMs);
    // Bob brings his own idea back: it is the current text on both machines, nothing taken away.
    QTRY_COMPARE_WITH_TIMEOUT(bobWindow.texts(4), settledText, kSyncMs);
    bobWindow.send(u"save 4 " + both.at(1));
    QCOMPARE(bobWindow.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
    QTRY_VERIFY_WITH_TIMEOUT(holdsVersions({both.at(1)}, both + settledText), kSyncMs);
    QTRY_COMPARE_WITH_TIMEOUT(annWindow.texts(4), QStringList{both.at(1)}, kSyncMs);
}

void TestSyncthing::apartThenTogether_comeToRest_data()
{
    QTest::addColumn<int>("peers");
    QTest::addColumn<int>("restMs");
    QTest::newRow("two machines") << 2 << kRestMs;
    QTest::newRow("three machines") << 3 << kRestMs / 2;
}

// Every machine but the first leaves the network; each saves its own text in Ideate; they meet
// again. The merge is the same wherever it is made: after it, each file is replaced at most once
// by its window, and then, with nobody saving, the files come to rest. A save that resolves it
// settles the same.
void TestSyncthing::apartThenTogether_comeToRest()
{
    QFETCH(int, peers);
    QFETCH(int, restMs);
    if (!syncthingInstalled())
        QSKIP("syncthing is not installed (scripts/install-deps.sh installs it)");
    Network network;
    QVERIFY(network.start(peers));
    QVERIFY(network.openProject());

    for (std::size_t i = 1; i < network.peers.size(); ++i)
        Network::pause(*network.peers.at(i));
    QStringList texts;
    for (std::size_t i = 0; i < network.peers.size(); ++i) {
        const QString text = u"idea of machine " + QString::number(i + 1);
        network.peers.at(i)->window->send(u"save 4 " + text);
        QCOMPARE(network.peers.at(i)->window->answer(QStringLiteral("saved")),
                 QStringLiteral("saved 4 ok"));
        texts.append(text);
    }
    {
        const ReplaceCount replaces(network.peers);
        for (std::size_t i = 1; i < network.peers.size(); ++i)
            QVERIFY(network.resume(*network.peers.at(i)));
        QTRY_VERIFY_WITH_TIMEOUT(network.settledOn(4, texts), kSyncMs);
        for (const std::unique_ptr<Peer> &peer : network.peers)
            QTRY_VERIFY_WITH_TIMEOUT(holdsAll(peer->window->texts(4), texts), kSyncMs);
        QVERIFY(comesToRest(replaces, restMs, kSyncMs));
        QVERIFY(network.settledOn(4, texts));
        // Its own window's merge and Syncthing's deliveries of the others' merges and copies
        // (seen: 2 for two machines, 4 for three), not a write for every look.
        qInfo("replaces of the busiest file after the meeting: %d", replaces.most());
        QVERIFY2(replaces.most() <= 2 * peers, qPrintable(QString::number(replaces.most())));
    }

    // The first machine's user keeps what they want.
    const QStringList resolved{QStringLiteral("every idea")};
    Colleague &first = *network.peers.front()->window;
    first.send(u"save 4 " + resolved.first());
    QCOMPARE(first.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
    const ReplaceCount replaces(network.peers);
    QTRY_VERIFY_WITH_TIMEOUT(network.settledOn(4, resolved), kSyncMs);
    for (const std::unique_ptr<Peer> &peer : network.peers)
        QTRY_COMPARE_WITH_TIMEOUT(peer->window->texts(4), resolved, kSyncMs);
    QVERIFY(comesToRest(replaces, restMs / 3, kSyncMs));
    QVERIFY(network.settledOn(4, resolved));
}

QTEST_GUILESS_MAIN(TestSyncthing)
#include "tst_syncthing.moc"
