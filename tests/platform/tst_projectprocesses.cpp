// Two real processes, each with a data home of its own, on one project file in one folder, as
// two colleagues' windows on a share: saving steps in turn, and the same step at once. Afterwards
// the file holds every saved text, and each process shows them.
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"

#include "platform/ProjectFile.h"
#include "platform/ProjectStore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using platform::ProjectFile;
using sharedproject::textsOnDisk;

namespace {

constexpr int kAnswerMs = 10000;
constexpr int kSettleMs = 15000;

bool holdsAll(const QStringList &texts, const QStringList &wanted)
{
    return std::all_of(wanted.cbegin(), wanted.cend(),
                       [&texts](const QString &w) { return texts.contains(w); });
}

// One colleague's program, with a data home of its own.
class Colleague {
public:
    Colleague(const QString &project, const QString &dataHome)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VOQ_PROJECT_HELPER), {project});
    }
    ~Colleague()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(kAnswerMs))
            m_process.kill();
    }
    Q_DISABLE_COPY_MOVE(Colleague)

    void send(const QString &line) { m_process.write((line + u'\n').toUtf8()); }

    // The next line that starts with `prefix`, or the empty text when none comes in time.
    QString answer(const QString &prefix)
    {
        QDeadlineTimer deadline(kAnswerMs);
        for (;;) {
            while (m_process.canReadLine()) {
                QString line = QString::fromUtf8(m_process.readLine()).chopped(1);
                if (line.startsWith(prefix))
                    return line;
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(deadline.remainingTime())))
                return {};
        }
    }

    QStringList texts(int step)
    {
        send(u"texts " + QString::number(step));
        const QString prefix = u"texts " + QString::number(step) + u' ';
        const QString line = answer(prefix);
        const QString list = line.mid(prefix.size());
        return list.isEmpty() ? QStringList() : list.split(QStringLiteral(" | "));
    }

private:
    QProcess m_process;
};

} // namespace

class TestProjectProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoProcesses_inTurnAndAtOnce_keepEverySavedText();
};

void TestProjectProcesses::twoProcesses_inTurnAndAtOnce_keepEverySavedText()
{
    QTemporaryDir folder;
    QTemporaryDir homeOfAnn;
    QTemporaryDir homeOfBob;
    QVERIFY(folder.isValid() && homeOfAnn.isValid() && homeOfBob.isValid());
    const QString path = folder.filePath(QStringLiteral("Intake.voq"));
    platform::ProjectStore::create(path, QStringLiteral("Intake"));

    Colleague ann(path, homeOfAnn.path());
    Colleague bob(path, homeOfBob.path());
    QCOMPARE(ann.answer(QStringLiteral("open")), QStringLiteral("open"));
    QCOMPARE(bob.answer(QStringLiteral("open")), QStringLiteral("open"));

    // In turn: each saves a step once the other's save is on disk.
    for (int step = 1; step <= platform::kProjectStepCount; ++step) {
        Colleague &who = step % 2 ? ann : bob;
        const QString text =
            u"step " + QString::number(step) + (step % 2 ? u" by ann" : u" by bob");
        who.send(u"save " + QString::number(step) + u' ' + text);
        QCOMPARE(who.answer(QStringLiteral("saved")), u"saved " + QString::number(step) + u" ok");
    }
    for (int step = 1; step <= platform::kProjectStepCount; ++step) {
        const QStringList text{u"step " + QString::number(step) +
                               (step % 2 ? u" by ann" : u" by bob")};
        QCOMPARE(textsOnDisk(path, step), text);
        QTRY_COMPARE_WITH_TIMEOUT(ann.texts(step), text, kSettleMs);
        QTRY_COMPARE_WITH_TIMEOUT(bob.texts(step), text, kSettleMs);
    }

    // At once: both save Ideate without waiting for the other. Whichever order the writes
    // land in, both texts end up in the file and in both windows.
    for (int round = 1; round <= 5; ++round) {
        const QStringList both{u"ann's idea " + QString::number(round),
                               u"bob's idea " + QString::number(round)};
        ann.send(u"save 4 " + both.at(0));
        bob.send(u"save 4 " + both.at(1));
        QCOMPARE(ann.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
        QCOMPARE(bob.answer(QStringLiteral("saved")), QStringLiteral("saved 4 ok"));
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(textsOnDisk(path, 4), both), kSettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(ann.texts(4), both), kSettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(bob.texts(4), both), kSettleMs);
        // The other steps are untouched by it.
        QCOMPARE(textsOnDisk(path, 3), QStringList{QStringLiteral("step 3 by ann")});
    }
}

QTEST_GUILESS_MAIN(TestProjectProcesses)
#include "tst_projectprocesses.moc"
