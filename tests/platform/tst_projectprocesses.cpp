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
using sharedproject::Colleague;
using sharedproject::holdsAll;
using sharedproject::textsOnDisk;

namespace {

constexpr int kSettleMs = 15000;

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

    Colleague ann(QStringLiteral(VOQ_PROJECT_HELPER), path, homeOfAnn.path());
    Colleague bob(QStringLiteral(VOQ_PROJECT_HELPER), path, homeOfBob.path());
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
