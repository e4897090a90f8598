// A real sync service between two colleagues: two Syncthing instances on the loopback address,
// each with a folder of its own, and in each folder a process with the project open (its own
// data home). They save in turn, then the same step at once, which Syncthing may turn into a
// conflict copy. Once the folders settle, both hold one project with every saved text and no
// conflict copy left unmerged. Skips, saying why, without Syncthing; bounded in time throughout.
#include "support/SharedProjectFile.h"

#include "platform/ConflictCopies.h"
#include "platform/ProjectFile.h"
#include "platform/ProjectStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::ProjectFile;
using sharedproject::Colleague;
using sharedproject::holdsAll;
using sharedproject::textsOnDisk;

namespace {

constexpr int kCommandMs = 30000;
constexpr int kSyncMs = 60000;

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

// One Syncthing instance: its home, device id, folder and listening port.
struct Peer {
    QTemporaryDir home;
    QTemporaryDir folder;
    QString id;
    int port = 0;
    int guiPort = 0;
    QProcess process;
};

// A minimal configuration: one shared folder, the other device at a fixed loopback address, and
// nothing that reaches beyond this machine (no discovery, relays, NAT, reports or upgrades).
QByteArray configuration(const Peer &self, const Peer &other)
{
    const QString device = u"<device id=\"%1\" name=\"%2\" compression=\"never\">"
                           u"<address>tcp://127.0.0.1:%3</address></device>"_qs;
    const QString folder =
        u"<folder id=\"voq\" label=\"voq\" path=\"%1\" type=\"sendreceive\" "
        u"rescanIntervalS=\"2\" fsWatcherEnabled=\"true\" fsWatcherDelayS=\"1\">"
        u"<device id=\"%2\"></device><device id=\"%3\"></device>"
        u"<maxConflicts>10</maxConflicts></folder>"_qs.arg(self.folder.path(), self.id, other.id);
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
    return (u"<configuration version=\"36\">" + folder +
            device.arg(self.id, QStringLiteral("self")).arg(self.port) +
            device.arg(other.id, QStringLiteral("other")).arg(other.port) + gui + options +
            u"</configuration>")
        .toUtf8();
}

} // namespace

class TestSyncthing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoFolders_settleOnEverySavedText();
};

void TestSyncthing::twoFolders_settleOnEverySavedText()
{
    const QString syncthing = QStandardPaths::findExecutable(QStringLiteral("syncthing"));
    if (syncthing.isEmpty())
        QSKIP("syncthing is not installed (scripts/install-deps.sh installs it)");

    Peer ann;
    Peer bob;
    QTemporaryDir dataOfAnn;
    QTemporaryDir dataOfBob;
    const int base = 20000 + int(QRandomGenerator::global()->bounded(20000));
    int next = base;
    for (Peer *peer : {&ann, &bob}) {
        QVERIFY(peer->home.isValid() && peer->folder.isValid());
        QVERIFY(run(syncthing, {QStringLiteral("generate"), u"--home=" + peer->home.path()}));
        const std::optional<QString> id =
            run(syncthing, {u"--home=" + peer->home.path(), QStringLiteral("--device-id")});
        QVERIFY(id && !id->isEmpty());
        peer->id = id->split(u'\n').last().trimmed();
        peer->port = next++;
        peer->guiPort = next++;
        // Syncthing keeps a folder only where it finds its marker.
        QVERIFY(QDir(peer->folder.path()).mkdir(QStringLiteral(".stfolder")));
    }
    for (auto [self, other] : {std::pair{&ann, &bob}, std::pair{&bob, &ann}}) {
        QFile config(QDir(self->home.path()).filePath(QStringLiteral("config.xml")));
        QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(configuration(*self, *other));
        config.close();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("STNOUPGRADE"), QStringLiteral("1"));
        environment.insert(QStringLiteral("STNODEFAULTFOLDER"), QStringLiteral("1"));
        self->process.setProcessEnvironment(environment);
        self->process.setProcessChannelMode(QProcess::MergedChannels);
        self->process.setStandardOutputFile(
            QDir(self->home.path()).filePath(QStringLiteral("log")));
        self->process.start(syncthing,
                            {QStringLiteral("serve"), u"--home=" + self->home.path(),
                             QStringLiteral("--no-browser"), QStringLiteral("--no-restart")});
        QVERIFY(self->process.waitForStarted(kCommandMs));
    }
    auto stop = qScopeGuard([&] {
        for (Peer *peer : {&ann, &bob}) {
            peer->process.terminate();
            if (!peer->process.waitForFinished(kCommandMs))
                peer->process.kill();
        }
    });

    const QString name = QStringLiteral("Intake.voq");
    const QString annFile = QDir(ann.folder.path()).filePath(name);
    const QString bobFile = QDir(bob.folder.path()).filePath(name);
    platform::ProjectStore::create(annFile, QStringLiteral("Intake"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bobFile), kSyncMs);
    QTRY_VERIFY_WITH_TIMEOUT(textsOnDisk(bobFile, 1).isEmpty() && QFile(bobFile).size() > 0,
                             kSyncMs);

    Colleague annWindow(QStringLiteral(VOQ_PROJECT_HELPER), annFile, dataOfAnn.path());
    Colleague bobWindow(QStringLiteral(VOQ_PROJECT_HELPER), bobFile, dataOfBob.path());
    QCOMPARE(annWindow.answer(QStringLiteral("open")), QStringLiteral("open"));
    QCOMPARE(bobWindow.answer(QStringLiteral("open")), QStringLiteral("open"));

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
        for (const QString &file : {annFile, bobFile}) {
            if (!holdsAll(textsOnDisk(file, 4), both) ||
                textsOnDisk(file, 1) != QStringList{QStringLiteral("discover, by ann")} ||
                textsOnDisk(file, 2) != QStringList{QStringLiteral("define, by bob")} ||
                !platform::findConflictCopies(file).isEmpty())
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
        merged += QDir(QDir(peer->folder.path()).filePath(platform::kMergedCopiesFolder.toString()))
                      .entryList(QDir::Files)
                      .size();
    qInfo("conflict copies merged and put away: %lld", qlonglong(merged));
}

QTEST_GUILESS_MAIN(TestSyncthing)
#include "tst_syncthing.moc"
