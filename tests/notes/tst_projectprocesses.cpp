// Two real processes, each with a data home of its own, on one project file in one folder, as
// two colleagues' windows on a share: saving steps in turn, and the same step at once. Afterwards
// the file holds every saved text, and each process shows them.
#include "support/SharedProjectFile.h"
#include "support/TempDataHome.h"

#include "notes/ProjectFile.h"
#include "notes/ProjectStore.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using notes::ProjectFile;
using sharedproject::Colleague;
using sharedproject::earlierOnDisk;
using sharedproject::holdsAll;
using sharedproject::textsOnDisk;

namespace {

constexpr int kSettleMs = 15000;

QString newProject(const QTemporaryDir &folder)
{
    QString path = folder.filePath(QStringLiteral("Intake.voq"));
    notes::ProjectStore::create(path, QStringLiteral("Intake"));
    return path;
}

// A new project in a folder of its own, and two colleagues' processes, each with a data home of
// its own, opening it.
struct Team {
    Team(const QString &homeOfAnn, const QString &homeOfBob)
        : path(newProject(folder))
        , ann(QStringLiteral(VOQ_PROJECT_HELPER), path, homeOfAnn)
        , bob(QStringLiteral(VOQ_PROJECT_HELPER), path, homeOfBob)
    {}

    bool opened()
    {
        return ann.answer(QStringLiteral("open")) == u"open" &&
               bob.answer(QStringLiteral("open")) == u"open";
    }

    QTemporaryDir folder;
    QString path;
    Colleague ann;
    Colleague bob;
};

// A team, each colleague with a data home of their own for this test alone.
struct TeamAtHome {
    bool opened()
    {
        return homeOfAnn.isValid() && homeOfBob.isValid() && team.folder.isValid() && team.opened();
    }

    QTemporaryDir homeOfAnn;
    QTemporaryDir homeOfBob;
    Team team{homeOfAnn.path(), homeOfBob.path()};
};

// Both save a text of their own in `step` without waiting for the other. Whichever order the
// writes land in, both texts end up in the file and in both windows.
void saveAtOnce(Colleague &ann, Colleague &bob, const QString &path, int step,
                const QStringList &both)
{
    const QString number = QString::number(step);
    ann.send(u"save " + number + u' ' + both.at(0));
    bob.send(u"save " + number + u' ' + both.at(1));
    QCOMPARE(ann.answer(QStringLiteral("saved")), u"saved " + number + u" ok");
    QCOMPARE(bob.answer(QStringLiteral("saved")), u"saved " + number + u" ok");
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(textsOnDisk(path, step), both), kSettleMs);
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(ann.texts(step), both), kSettleMs);
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(bob.texts(step), both), kSettleMs);
}

} // namespace

class TestProjectProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void twoProcesses_inTurnAndAtOnce_keepEverySavedText();
    void twoProcesses_firstTextsAtOnce_keepBoth();
    void twoProcesses_eachSidesVersionsOnBoth_aRestoreCurrentOnBoth();
};

void TestProjectProcesses::twoProcesses_inTurnAndAtOnce_keepEverySavedText()
{
    TeamAtHome home;
    QVERIFY(home.opened());
    Colleague &ann = home.team.ann;
    Colleague &bob = home.team.bob;
    const QString &path = home.team.path;

    // In turn: each saves a step once the other's save is on disk.
    for (int step = 1; step <= notes::kProjectStepCount; ++step) {
        Colleague &who = step % 2 ? ann : bob;
        const QString text =
            u"step " + QString::number(step) + (step % 2 ? u" by ann" : u" by bob");
        who.send(u"save " + QString::number(step) + u' ' + text);
        QCOMPARE(who.answer(QStringLiteral("saved")), u"saved " + QString::number(step) + u" ok");
    }
    for (int step = 1; step <= notes::kProjectStepCount; ++step) {
        const QStringList text{u"step " + QString::number(step) +
                               (step % 2 ? u" by ann" : u" by bob")};
        QCOMPARE(textsOnDisk(path, step), text);
        QTRY_COMPARE_WITH_TIMEOUT(ann.texts(step), text, kSettleMs);
        QTRY_COMPARE_WITH_TIMEOUT(bob.texts(step), text, kSettleMs);
    }

    // At once: both save Ideate without waiting for the other.
    for (int round = 1; round <= 5; ++round) {
        saveAtOnce(
            ann, bob, path, 4,
            {u"ann's idea " + QString::number(round), u"bob's idea " + QString::number(round)});
        if (QTest::currentTestFailed())
            return;
        // The other steps are untouched by it.
        QCOMPARE(textsOnDisk(path, 3), QStringList{QStringLiteral("step 3 by ann")});
    }
}

// Both write the first text of an empty step at the same instant, one step after the other, on
// two files: neither text is ever taken for gone because the other's file lacked it.
void TestProjectProcesses::twoProcesses_firstTextsAtOnce_keepBoth()
{
    QTemporaryDir homeOfAnn;
    QTemporaryDir homeOfBob;
    QVERIFY(homeOfAnn.isValid() && homeOfBob.isValid());
    for (int file = 1; file <= 2; ++file) {
        Team team(homeOfAnn.path(), homeOfBob.path());
        QVERIFY(team.folder.isValid() && team.opened());
        for (int step = 1; step <= notes::kProjectStepCount; ++step) {
            const QString number = QString::number(step);
            saveAtOnce(team.ann, team.bob, team.path, step,
                       {u"ann's first " + number, u"bob's first " + number});
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(team.ann.texts(step).size(), 2);
        }
    }
}

// Each saves in turn, then both at once, then one settles the conflict: every version either
// side saved is an earlier one in the file and in both windows. A restore of the first text on
// the other machine is the current text on both, and takes nothing away.
void TestProjectProcesses::twoProcesses_eachSidesVersionsOnBoth_aRestoreCurrentOnBoth()
{
    TeamAtHome home;
    QVERIFY(home.opened());
    Colleague &ann = home.team.ann;
    Colleague &bob = home.team.bob;
    const QString &path = home.team.path;
    constexpr int kStep = 4;
    const auto saved = [](Colleague &who, const QString &text) {
        who.send(u"save " + QString::number(kStep) + u' ' + text);
        return who.answer(QStringLiteral("saved")) == u"saved " + QString::number(kStep) + u" ok";
    };

    QVERIFY(saved(ann, QStringLiteral("ann's first")));
    QTRY_COMPARE_WITH_TIMEOUT(bob.texts(kStep), QStringList{QStringLiteral("ann's first")},
                              kSettleMs);
    QVERIFY(saved(bob, QStringLiteral("bob's first")));
    QTRY_COMPARE_WITH_TIMEOUT(ann.texts(kStep), QStringList{QStringLiteral("bob's first")},
                              kSettleMs);
    saveAtOnce(ann, bob, path, kStep,
               {QStringLiteral("ann's second"), QStringLiteral("bob's second")});
    QVERIFY(saved(ann, QStringLiteral("ann's settled")));
    for (Colleague *who : {&ann, &bob})
        QTRY_COMPARE_WITH_TIMEOUT(who->texts(kStep), QStringList{QStringLiteral("ann's settled")},
                                  kSettleMs);
    const QStringList versions{QStringLiteral("ann's first"), QStringLiteral("bob's first"),
                               QStringLiteral("ann's second"), QStringLiteral("bob's second")};
    QTRY_VERIFY_WITH_TIMEOUT(holdsAll(earlierOnDisk(path, kStep), versions), kSettleMs);
    for (Colleague *who : {&ann, &bob})
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(who->earlier(kStep), versions), kSettleMs);

    // Bob brings back the first text: a save of it over what he sees.
    QVERIFY(saved(bob, QStringLiteral("ann's first")));
    QTRY_COMPARE_WITH_TIMEOUT(textsOnDisk(path, kStep), QStringList{QStringLiteral("ann's first")},
                              kSettleMs);
    QStringList all = versions;
    all.append(QStringLiteral("ann's settled"));
    for (Colleague *who : {&ann, &bob}) {
        QTRY_COMPARE_WITH_TIMEOUT(who->texts(kStep), QStringList{QStringLiteral("ann's first")},
                                  kSettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(holdsAll(who->earlier(kStep), all), kSettleMs);
    }
    QVERIFY(holdsAll(earlierOnDisk(path, kStep), all));
}

QTEST_GUILESS_MAIN(TestProjectProcesses)
#include "tst_projectprocesses.moc"
