// The copies sync services leave beside a project: which names are one, which only look like
// one, and how a merged copy is put away without anything being deleted or written over.
#include "notes/ConflictCopies.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using notes::ConflictCopyKind;

namespace {

// Returns true only if the file opened for writing and took every byte, so a short write fails the
// setup check instead of leaving a partial file behind.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Gives an empty array when the file cannot be opened, so a missing file never matches any of the
// non-empty contents the tests expect.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestConflictCopies : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kind_data();
    void kind();
    void find_listsOnlyCopiesOfThisProject();
    void move_keepsEveryCopyUnderAFreeName();
    void move_refusesWhenTheFolderIsAFile();
};

// Each row names a project file, a candidate beside it and the kind conflictCopyKind must report;
// from "the project itself" on, every row must come back as None.
void TestConflictCopies::kind_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<ConflictCopyKind>("expected");
    const QString intake = QStringLiteral("Clinic intake.voq");
    using K = ConflictCopyKind;

    // The accepted shape here is the project's base name, ".sync-conflict-", eight digits, six
    // digits and seven capitals or digits, then the project's own extension; the rows further down
    // shorten each field to show the lengths are checked.
    QTest::newRow("Syncthing") << intake
                               << "Clinic intake.sync-conflict-20261217-101500-ABCDEF7.voq"
                               << K::Syncthing;
    QTest::newRow("Nextcloud") << intake << "Clinic intake (conflicted copy 2026-12-17 101500).voq"
                               << K::Nextcloud;
    // Extra words between "conflicted copy" and the digits are still accepted for this kind.
    QTest::newRow("Nextcloud with the user's name")
        << intake << "Clinic intake (conflicted copy Ana Lima 2026-12-17 101500).voq"
        << K::Nextcloud;
    QTest::newRow("Dropbox") << intake << "Clinic intake (Ana's conflicted copy 2026-12-17).voq"
                             << K::Dropbox;
    // A trailing "(1)" counter inside the parentheses is still accepted for this kind.
    QTest::newRow("Dropbox, a second copy that day")
        << intake << "Clinic intake (Ana's conflicted copy 2026-12-17 (1)).voq" << K::Dropbox;
    QTest::newRow("Dropbox, a typographic apostrophe")
        << intake << QString::fromUtf8("Clinic intake (Ana\u2019s conflicted copy 2026-12-17).voq")
        << K::Dropbox;
    // The apostrophe inside the person's name must not end the match; only the one before "s
    // conflicted copy" counts.
    QTest::newRow("Dropbox, a name with an apostrophe")
        << intake << "Clinic intake (Mary O'Neil's conflicted copy 2026-12-17).voq" << K::Dropbox;
    QTest::newRow("OneDrive") << intake << "Clinic intake-DESKTOP-4F8G2H1.voq" << K::OneDrive;
    // Four characters after the hyphen are enough to count as a computer name.
    QTest::newRow("OneDrive, a short computer name")
        << intake << "Clinic intake-LAB2.voq" << K::OneDrive;
    // The project's name holds parentheses, a plus and a star, so it only matches if it is
    // compared as literal text and not used as a pattern.
    QTest::newRow("characters that patterns use, in the project's name")
        << "Q1 (a+b)*.voq"
        << "Q1 (a+b)*.sync-conflict-20261217-101500-ABCDEF7.voq" << K::Syncthing;
    // With no extension the copy suffix ends the name, and nothing may follow it.
    QTest::newRow("a project without an extension")
        << "intake"
        << "intake.sync-conflict-20261217-101500-ABCDEF7" << K::Syncthing;

    QTest::newRow("the project itself") << intake << intake << K::None;
    QTest::newRow("a numbered copy") << intake << "Clinic intake (1).voq" << K::None;
    QTest::newRow("a copy made by hand") << intake << "Clinic intake copy.voq" << K::None;
    QTest::newRow("another project")
        << intake << "Ward rounds.sync-conflict-20261217-101500-ABCDEF7.voq" << K::None;
    // The base name must be followed directly by the copy suffix; a candidate that merely starts
    // with the project's name is not a copy.
    QTest::newRow("a project whose name starts the same")
        << intake << "Clinic intake 2.sync-conflict-20261217-101500-ABCDEF7.voq" << K::None;
    QTest::newRow("Syncthing, time cut short")
        << intake << "Clinic intake.sync-conflict-20261217-1015-ABCDEF7.voq" << K::None;
    QTest::newRow("Syncthing, device id too short")
        << intake << "Clinic intake.sync-conflict-20261217-101500-ABC.voq" << K::None;
    // A hidden temporary file that contains the project's full name is still not a copy.
    QTest::newRow("Syncthing's temporary")
        << intake << ".syncthing.Clinic intake.voq.tmp" << K::None;
    QTest::newRow("Syncthing's conflict of another extension")
        << intake << "Clinic intake.sync-conflict-20261217-101500-ABCDEF7.txt" << K::None;
    QTest::newRow("Nextcloud without the time")
        << intake << "Clinic intake (conflicted copy 2026-12-17).voq" << K::None;
    // Without a possessive before "conflicted copy" the candidate matches no kind at all.
    QTest::newRow("Dropbox without a user")
        << intake << "Clinic intake (conflicted copy 2026-12-17 (1)).voq" << K::None;
    QTest::newRow("Dropbox, another extension")
        << intake << "Clinic intake (Ana's conflicted copy 2026-12-17).voq.bak" << K::None;
    // Together with the three rows below: the part after the hyphen must be capitals, must not be
    // digits alone and has an upper length limit.
    QTest::newRow("a lower-case suffix is a name, not a computer")
        << intake << "Clinic intake-draft.voq" << K::None;
    QTest::newRow("a year is not a computer") << intake << "Clinic intake-2024.voq" << K::None;
    QTest::newRow("a computer name too long")
        << intake << "Clinic intake-DESKTOP-ABCDEFGHI.voq" << K::None;
    QTest::newRow("a leading hyphen") << intake << "Clinic intake--ABC.voq" << K::None;
    QTest::newRow("nothing between name and extension")
        << intake << "Clinic intake-.voq" << K::None;
    // Names are compared with case kept, so a copy of a differently cased project is not counted.
    QTest::newRow("another case of the project's name")
        << intake << "clinic intake.sync-conflict-20261217-101500-ABCDEF7.voq" << K::None;
    // Only ASCII digits count in the numeric fields; digits of other scripts make the name a
    // non-copy.
    QTest::newRow("digits of another script")
        << intake
        << QString::fromUtf8("Clinic intake.sync-conflict-"
                             "\u0662\u0660\u0662\u0666\u0661\u0662\u0661"
                             "\u0667-101500-ABCDEF7.voq")
        << K::None;
}

void TestConflictCopies::kind()
{
    QFETCH(QString, project);
    QFETCH(QString, candidate);
    QFETCH(ConflictCopyKind, expected);
    // The candidate is the first argument and the project the second.
    QCOMPARE(notes::conflictCopyKind(candidate, project), expected);
}

void TestConflictCopies::find_listsOnlyCopiesOfThisProject()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString project = dir.filePath(QStringLiteral("Intake.voq"));
    // Only the second and third names are copies of Intake.voq; the numbered copy and the other
    // project's copy must be left out.
    const QStringList names{
        QStringLiteral("Intake.voq"),
        QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq"),
        QStringLiteral("Intake (Ana's conflicted copy 2026-12-17).voq"),
        QStringLiteral("Intake (1).voq"),
        QStringLiteral("Rounds.sync-conflict-20261217-101500-ABCDEF7.voq"),
    };
    for (const QString &name : names)
        QVERIFY(writeFile(dir.filePath(name), "{}"));
    // A folder or a link named like a copy is not a copy to move.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Intake-LAB.voq")));
#if defined(Q_OS_UNIX)
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("Intake (1).voq")),
                        dir.filePath(QStringLiteral("Intake-DESK.voq"))));
#endif

    // QCOMPARE on lists depends on order; the copy with "(" comes before the one with "." in plain
    // character order, since '(' sorts before '.'.
    const QStringList expected{
        dir.filePath(QStringLiteral("Intake (Ana's conflicted copy 2026-12-17).voq")),
        dir.filePath(QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq")),
    };
    QCOMPARE(notes::findConflictCopies(project), expected);
}

void TestConflictCopies::move_keepsEveryCopyUnderAFreeName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7.voq");
    const QString copy = dir.filePath(name);
    // The merged folder sits in the same directory as the copy and is not created here, so
    // moveIntoMergedFolder must create it when it is absent.
    const QString mergedFolder = dir.filePath(notes::kMergedCopiesFolder.toString());

    QVERIFY(writeFile(copy, "first"));
    QString error;
    // The result is the copy's new path, under the same name inside the merged folder.
    QCOMPARE(notes::moveIntoMergedFolder(copy, &error), QDir(mergedFolder).filePath(name));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The copy is moved, not duplicated: nothing is left at the old path.
    QVERIFY(!QFile::exists(copy));

    // The same name again (the service made another copy that second): kept beside the first.
    QVERIFY(writeFile(copy, "second"));
    const QString second = notes::moveIntoMergedFolder(copy, &error);
    // When the name is taken, " (2)" goes before the extension; numbering starts at 2, not 1.
    QCOMPARE(second,
             QDir(mergedFolder)
                 .filePath(QStringLiteral("Intake.sync-conflict-20261217-101500-ABCDEF7 (2).voq")));
    // The first moved copy keeps its bytes; the second never writes over it.
    QCOMPARE(readFile(QDir(mergedFolder).filePath(name)), QByteArray("first"));
    QCOMPARE(readFile(second), QByteArray("second"));
}

void TestConflictCopies::move_refusesWhenTheFolderIsAFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("Intake-LAB.voq"));
    QVERIFY(writeFile(copy, "copy"));
    // A regular file holds the merged folder's name, so the folder cannot be made there.
    QVERIFY(writeFile(dir.filePath(notes::kMergedCopiesFolder.toString()), "in the way"));
    QString error;
    // On refusal the result is an empty path and the error text is filled in.
    QVERIFY(notes::moveIntoMergedFolder(copy, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // The copy stays where it was with its bytes untouched.
    QCOMPARE(readFile(copy), QByteArray("copy"));
}

QTEST_GUILESS_MAIN(TestConflictCopies)
#include "tst_conflictcopies.moc"
