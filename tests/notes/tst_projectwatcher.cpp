// The watcher of a project's file against a scripted outside writer: in place, renamed over,
// deleted and made again, left empty or cut short for a moment, in bursts, and with the system's
// watcher off as on a share. An owner that reads strictly takes only whole contents, and always
// ends with the writer's last one.
#include "notes/JsonObjectText.h"
#include "notes/ProjectWatcher.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;
using notes::ProjectFileSnapshot;
using notes::ProjectWatcher;
using platform::StoreFileRead;

namespace {

// A content the owner can tell whole from cut short: a JSON object that ends with its marker.
QByteArray content(int n, int padding = 64)
{
    return "{\"n\":" + QByteArray::number(n) + ",\"pad\":\"" + QByteArray(padding, 'x') +
           "\",\"whole\":true}";
}

bool isWhole(const QByteArray &bytes)
{
    const auto object = notes::JsonObjectText::parse(bytes);
    return object && object->find(u"whole");
}

// What the project's store does with a report: read strictly, take what is whole, make it known.
class Owner : public QObject {
public:
    explicit Owner(ProjectWatcher &watcher)
        : m_watcher(watcher)
    {
        connect(&watcher, &ProjectWatcher::fileChanged, this,
                [this](const ProjectFileSnapshot &snapshot) {
                    ++reports;
                    if (snapshot.read.status == StoreFileRead::Status::Read &&
                        isWhole(snapshot.read.bytes)) {
                        taken.append(snapshot.read.bytes);
                        m_watcher.setKnownContent(snapshot.read.bytes);
                    } else {
                        ++refused;
                    }
                });
    }

    QByteArray last() const { return taken.isEmpty() ? QByteArray() : taken.last(); }

    QList<QByteArray> taken;
    int reports = 0;
    int refused = 0;

private:
    ProjectWatcher &m_watcher;
};

bool writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool renameOver(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

bool deleteAndRecreate(const QString &path, const QByteArray &bytes)
{
    return QFile::remove(path) && writeInPlace(path, bytes);
}

using Writer = std::function<bool(const QString &, const QByteArray &)>;

ProjectWatcher::Timing fast()
{
    ProjectWatcher::Timing timing;
    timing.poll = 50ms;
    timing.quiet = 40ms;
    timing.longestWait = 400ms;
    return timing;
}

// Only the system's watcher can report: the poll would come in an hour.
ProjectWatcher::Timing watcherOnly()
{
    ProjectWatcher::Timing timing = fast();
    timing.poll = 1h;
    return timing;
}

// Only the poll can report, as on a share the system's watcher does not see into.
ProjectWatcher::Timing pollOnly()
{
    ProjectWatcher::Timing timing = fast();
    timing.systemWatcher = false;
    timing.contentEvery = 1000000; // size and times alone
    return timing;
}

} // namespace

class TestProjectWatcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void outsideWriter_data();
    void outsideWriter();
    void halfWritten_isNeverTaken_data();
    void halfWritten_isNeverTaken();
    void ownWrite_isNotReported();
    void burst_isWaitedOut();
    void pollAlone_noticesAReplacementOfTheSameSizeAndTime();
    void absence_isReportedNotTaken();
    void checkNow_looksAgainAtWhatWasRefused();
    void folder_reportsACopyDroppedBesideTheFile_data();
    void folder_reportsACopyDroppedBesideTheFile();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void TestProjectWatcher::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("Intake.voq"));
    QFile::remove(m_path);
    QVERIFY(writeInPlace(m_path, content(0)));
}

void TestProjectWatcher::outsideWriter_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("systemWatcher");
    QTest::newRow("in place, system watcher") << Writer(writeInPlace) << true;
    QTest::newRow("renamed over, system watcher") << Writer(renameOver) << true;
    QTest::newRow("deleted and made again, system watcher") << Writer(deleteAndRecreate) << true;
    QTest::newRow("in place, poll") << Writer(writeInPlace) << false;
    QTest::newRow("renamed over, poll") << Writer(renameOver) << false;
    QTest::newRow("deleted and made again, poll") << Writer(deleteAndRecreate) << false;
}

// Three writes in a row: the watch is set again after each replacement.
void TestProjectWatcher::outsideWriter()
{
    QFETCH(Writer, writer);
    QFETCH(bool, systemWatcher);
    ProjectWatcher watcher(m_path, systemWatcher ? watcherOnly() : pollOnly());
    watcher.setKnownContent(content(0));
    Owner owner(watcher);
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(writer(m_path, content(n, 64 + n)));
        QTRY_COMPARE(owner.last(), content(n, 64 + n));
    }
    for (const QByteArray &bytes : std::as_const(owner.taken))
        QVERIFY(isWhole(bytes));
}

void TestProjectWatcher::halfWritten_isNeverTaken_data()
{
    QTest::addColumn<int>("keep");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut short") << 20;
}

// The writer stops half way for longer than the quiet period, then finishes in place.
void TestProjectWatcher::halfWritten_isNeverTaken()
{
    QFETCH(int, keep);
    ProjectWatcher watcher(m_path, fast());
    watcher.setKnownContent(content(0));
    Owner owner(watcher);

    QVERIFY(writeInPlace(m_path, content(1).left(keep)));
    QTRY_COMPARE(owner.refused, 1);
    QVERIFY(owner.taken.isEmpty());

    QVERIFY(writeInPlace(m_path, content(1)));
    QTRY_COMPARE(owner.taken, QList<QByteArray>{content(1)});
    QCOMPARE(owner.refused, 1); // the refused content is not offered again and again
}

void TestProjectWatcher::ownWrite_isNotReported()
{
    ProjectWatcher watcher(m_path, fast());
    watcher.setKnownContent(content(0));
    Owner owner(watcher);

    // This window's save: made known before the event loop can deliver its signals.
    QVERIFY(renameOver(m_path, content(1)));
    watcher.setKnownContent(content(1));
    QVERIFY(writeInPlace(m_dir.filePath(QStringLiteral("elsewhere")), "x"));

    QVERIFY(renameOver(m_path, content(2)));
    QTRY_COMPARE(owner.reports, 1);
    QCOMPARE(owner.taken, QList<QByteArray>{content(2)});
}

// A sync client writing in many small pieces: read once it has settled, not at each piece.
void TestProjectWatcher::burst_isWaitedOut()
{
    ProjectWatcher::Timing timing = fast();
    timing.quiet = 200ms;
    timing.longestWait = 10s;
    ProjectWatcher watcher(m_path, timing);
    watcher.setKnownContent(content(0));
    Owner owner(watcher);

    constexpr int kPieces = 30;
    const QByteArray whole = content(1, 4000);
    int written = 0;
    QTimer pieces;
    pieces.setInterval(5ms);
    connect(&pieces, &QTimer::timeout, this, [&] {
        ++written;
        QVERIFY(writeInPlace(m_path, whole.left(whole.size() * written / kPieces)));
        if (written == kPieces)
            pieces.stop();
    });
    pieces.start();
    QTRY_COMPARE(owner.last(), whole);
    QCOMPARE(written, kPieces);
    QVERIFY2(owner.reports < 5, qPrintable(QString::number(owner.reports)));
}

void TestProjectWatcher::pollAlone_noticesAReplacementOfTheSameSizeAndTime()
{
    ProjectWatcher watcher(m_path, pollOnly());
    watcher.setKnownContent(content(0));
    Owner owner(watcher);
    QVERIFY(renameOver(m_path, content(1)));
    QTRY_COMPARE(owner.last(), content(1));
    const QDateTime modified = QFileInfo(m_path).lastModified();

    // Another machine's copy: the same length, its modification time carried over by the sync.
    const QByteArray other = content(2);
    QCOMPARE(other.size(), content(1).size());
    QSaveFile file(m_path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(other), other.size());
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    QVERIFY(file.commit());
    QCOMPARE(QFileInfo(m_path).lastModified(), modified);

    QTRY_COMPARE(owner.last(), other);
}

void TestProjectWatcher::absence_isReportedNotTaken()
{
    ProjectWatcher watcher(m_path, fast());
    watcher.setKnownContent(content(0));
    QSignalSpy reports(&watcher, &ProjectWatcher::fileChanged);
    Owner owner(watcher);

    QVERIFY(QFile::remove(m_path));
    QTRY_COMPARE(reports.size(), 1);
    QCOMPARE(reports.first().first().value<ProjectFileSnapshot>().read.status,
             StoreFileRead::Status::Absent);
    QVERIFY(owner.taken.isEmpty());

    QVERIFY(writeInPlace(m_path, content(3)));
    QTRY_COMPARE(owner.last(), content(3));
}

void TestProjectWatcher::checkNow_looksAgainAtWhatWasRefused()
{
    ProjectWatcher::Timing timing = pollOnly();
    timing.poll = 1h;
    ProjectWatcher watcher(m_path, timing);
    watcher.setKnownContent(content(0));
    Owner owner(watcher);

    QVERIFY(writeInPlace(m_path, "{\"n\":"));
    watcher.checkNow();
    QTRY_COMPARE(owner.refused, 1);
    watcher.checkNow();
    QTRY_COMPARE(owner.refused, 2);
    QVERIFY(writeInPlace(m_path, content(4)));
    watcher.checkNow();
    QTRY_COMPARE(owner.last(), content(4));
}

void TestProjectWatcher::folder_reportsACopyDroppedBesideTheFile_data()
{
    QTest::addColumn<bool>("systemWatcher");
    QTest::newRow("system watcher") << true;
    QTest::newRow("poll") << false;
}

void TestProjectWatcher::folder_reportsACopyDroppedBesideTheFile()
{
    QFETCH(bool, systemWatcher);
    const QString copy = m_dir.filePath(QStringLiteral("Intake-LAB.voq"));
    QFile::remove(copy);
    // The poll sees the folder's time in milliseconds: the copy must come in a later one.
    QVERIFY(QTest::qWaitFor([this] {
        return QFileInfo(m_dir.path()).lastModified().msecsTo(QDateTime::currentDateTimeUtc()) > 2;
    }));
    ProjectWatcher watcher(m_path, systemWatcher ? watcherOnly() : pollOnly());
    watcher.setKnownContent(content(0));
    QSignalSpy folder(&watcher, &ProjectWatcher::folderChanged);
    Owner owner(watcher);

    QVERIFY(writeInPlace(copy, content(5)));
    QTRY_VERIFY(!folder.isEmpty());
    QCOMPARE(owner.reports, 0); // the project itself did not change
}

QTEST_GUILESS_MAIN(TestProjectWatcher)
#include "tst_projectwatcher.moc"
