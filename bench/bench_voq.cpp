// The benchmark suite: every measure against a reference taken in the same run, alternately,
// so that the ratio holds on a busy machine. Prints one Markdown table:
//   measure | median | reference | ratio | target | met
// Run it through `./voq.sh bench` (a Release build, under Xvfb when xvfb-run is there).
//
// Options: --cycles N (open/close cycles of every page for the memory measure, 1000),
//          --reps N (repetitions of each timed measure, 31),
//          --only TEXT (only the measures whose name holds TEXT, for profiling one of them).
#include "app/MyApp.h"
#include "notes/DataManager.h"
#include "notes/JsonObjectText.h"
#include "notes/ProjectFile.h"
#include "notes/ProjectMerge.h"
#include "notes/ProjectStore.h"
#include "notes/Projects.h"
#include "screens/HistoryPanel.h"
#include "screens/MainScreen.h"
#include "screens/NotesDialog.h"
#include "screens/ReportScreen.h"
#include "screens/StepScreen.h"
#include "support/Idle.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <malloc.h>
#include <unistd.h>
#include <utility>
#include <vector>

using notes::DataManager;
using screens::MainScreen;
using screens::ReportScreen;
using screens::StepScreen;

namespace {

// A page opens to its first frame, and lays itself out again after a resize, within one frame
// of a 60 Hz screen.
constexpr double kFrameMs = 16;
constexpr double kStartupRatio = 1.25;
constexpr double kMemoryRatio = 1.25;
// Against the same program starting on My notes.
constexpr double kStartupWithProjectRatio = 1.40;
constexpr qsizetype kBigNoteChars = qsizetype(1024) * 1024;
constexpr double kSaveRatio = 1.5;
constexpr double kGrowthKb = 1024;
// Long notes, against a bare QPlainTextEdit holding the same text.
constexpr double kLongOpenRatio = 2;
constexpr double kLongOpenMs = 1000;
constexpr double kLongKeyMs = 16;
constexpr double kLongReportMs = 500;
constexpr double kLongReportResizeMs = 100;
constexpr double kLongReportResizeRatio = 2; // against a bare QTextEdit holding the same text
constexpr double kLongMemoryRatio = 3;
constexpr double kLongSaveRatio = 3; // the store writes JSON, escaped, and syncs it to the disk
constexpr qsizetype kLongNoteBytes = qsizetype{5} * 1024 * 1024;
constexpr qsizetype kReportNoteBytes = qsizetype{1024} * 1024;
constexpr int kLongReps = 5; // each rep of these takes up to seconds
constexpr double kProjectSaveRatio = 2;
constexpr int kOpenConflicts = 1000;
// A step saved this many times by three writers keeps at most this much history beyond its texts.
constexpr int kManySaves = 10000;
constexpr double kHistoryBeyondTextsKb = 200;
constexpr double kIdleCpuSeconds = 0.005; // shows as 0.00 s
constexpr int kIdleSeconds = 10;
// A step's history: every one of 10,000 saves kept (the file thins them; this is the list at its
// longest), and two long versions compared word by word.
constexpr int kHistoryVersions = 10000;
constexpr double kHistoryListMs = 100;
constexpr qsizetype kDiffVersionChars = qsizetype{100} * 1024;
constexpr double kDiffMs = 200;
const QSize kDesktop(1280, 720);
const QSize kLarge(3840, 2160);
// A resize is measured into its size from one a little smaller, so every layout changes.
const QSize kResizeStep(16, 16);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double msSince(const QElapsedTimer &timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Everything posted so far and what it posts in turn, the first paint included: the offscreen
// platform paints on the update request that a shown or resized widget posts.
void settle()
{
    if (!support::runUntilIdle())
        qFatal("the window did not come to rest");
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

template<typename T>
void await(const QFuture<T> &future)
{
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

class Table {
public:
    Table(FILE *out, QString only)
        : m_out(out)
        , m_only(std::move(only))
    {
        m_out << "| Measure | Median | Reference | Ratio | Target | Met |\n"
              << "|---|---:|---:|---:|---|---|\n";
        m_out.flush();
    }

    // `value` and `reference` in `unit`; met when `value` is at most `most` (ratio false) or
    // when value / reference is (ratio true).
    void row(const QString &measure, double value, double reference, const QString &unit,
             double most, bool ratio)
    {
        const double share = reference > 0 ? value / reference : 0;
        const bool met = ratio ? share <= most : value <= most;
        const QString target = ratio ? QStringLiteral("≤ %1×").arg(most)
                                     : QStringLiteral("≤ %1 %2").arg(most).arg(unit);
        m_out << "| " << measure << " | " << QString::number(value, 'f', 2) << ' ' << unit << " | "
              << QString::number(reference, 'f', 2) << ' ' << unit << " | "
              << QString::number(share, 'f', 2) << "× | " << target << " | "
              << (met ? "yes" : "**no**") << " |\n";
        m_out.flush();
        m_allMet = m_allMet && met;
    }

    bool allMet() const { return m_allMet; }
    // Whether the measure called `measure` is to be taken.
    bool wanted(const QString &measure) const { return measure.contains(m_only); }

private:
    QTextStream m_out;
    QString m_only;
    bool m_allMet = true;
};

// A page that holds as little as a page can: the reference for opening and resizing one.
class BarePage final : public QWidget {
public:
    BarePage()
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        column->addWidget(new QLabel(QStringLiteral("Ideate")));
        column->addStretch();
    }
};

struct Page {
    QString name;
    // Opens the page over what is open; the stack is one deeper afterwards.
    std::function<void(MyApp &)> open;
    // Opens what the page needs under it (the step page under the notes dialog); may be empty.
    std::function<void(MyApp &)> prepare;
};

QList<Page> pages()
{
    QList<Page> list;
    for (int step = 1; step <= 6; ++step) {
        list.append({QStringLiteral("step page %1").arg(step),
                     [step](MyApp &w) { w.home()->goToStepScreen(step); },
                     {}});
    }
    for (int state = 1; state <= 2; ++state) {
        list.append({QStringLiteral("state page %1").arg(state),
                     [state](MyApp &w) { w.home()->goToStateScreen(state); },
                     {}});
    }
    list.append(
        {QStringLiteral("report page"), [](MyApp &w) { ReportScreen::start(w.home()); }, {}});
    list.append(
        {QStringLiteral("drawer"),
         [](MyApp &w) {
             w.home()->findChild<QAbstractButton *>(QStringLiteral("leadingButton"))->click();
         },
         {}});
    list.append({QStringLiteral("notes dialog"),
                 [](MyApp &w) {
                     auto *step = static_cast<StepScreen *>(w.navigator()->top());
                     step->showNotesDialog(step);
                 },
                 [](MyApp &w) { w.home()->goToStepScreen(4); }});
    return list;
}

void closeAll(MyApp &window)
{
    while (window.navigator()->depth() > 1)
        window.navigator()->pop();
    settle();
}

void openBare(MyApp &window)
{
    window.navigator()->push(new BarePage);
}

double timeOpening(MyApp &window, const std::function<void(MyApp &)> &open)
{
    QElapsedTimer timer;
    timer.start();
    open(window);
    settle();
    return msSince(timer);
}

void benchOpening(Table &table, MyApp &window, int reps)
{
    for (QSize size : {kDesktop, kLarge}) {
        window.resize(size);
        settle();
        for (const Page &page : pages()) {
            const QString measure = QStringLiteral("Open %1 to its first frame, %2×%3")
                                        .arg(page.name)
                                        .arg(size.width())
                                        .arg(size.height());
            if (!table.wanted(measure))
                continue;
            std::vector<double> times;
            std::vector<double> bare;
            for (int rep = 0; rep < reps; ++rep) {
                if (page.prepare) {
                    page.prepare(window);
                    settle();
                }
                // The order alternates, so neither always runs on a warmer machine.
                const bool pageFirst = rep % 2 == 0;
                if (!pageFirst) {
                    bare.push_back(timeOpening(window, openBare));
                    window.navigator()->pop();
                    settle();
                }
                times.push_back(timeOpening(window, page.open));
                window.navigator()->pop();
                settle();
                if (pageFirst) {
                    bare.push_back(timeOpening(window, openBare));
                    window.navigator()->pop();
                    settle();
                }
                closeAll(window);
            }
            table.row(measure, median(times), median(bare), QStringLiteral("ms"), kFrameMs, false);
        }
    }
    window.resize(kDesktop);
    settle();
}

double timeResize(MyApp &window, QSize size)
{
    window.resize(size - kResizeStep);
    settle();
    QElapsedTimer timer;
    timer.start();
    window.resize(size);
    settle();
    return msSince(timer);
}

void benchResizing(Table &table, MyApp &window, int reps)
{
    QList<Page> list = pages();
    list.prepend({QStringLiteral("home page"), {}, {}});
    for (QSize size : {kDesktop, kLarge}) {
        for (const Page &page : list) {
            const QString measure = QStringLiteral("Resize the %1 to %2×%3")
                                        .arg(page.name)
                                        .arg(size.width())
                                        .arg(size.height());
            if (!table.wanted(measure))
                continue;
            std::vector<double> times;
            std::vector<double> bare;
            for (int rep = 0; rep < reps; ++rep) {
                window.resize(size);
                if (page.prepare)
                    page.prepare(window);
                if (page.open)
                    page.open(window);
                settle();
                times.push_back(timeResize(window, size));
                closeAll(window);
                openBare(window);
                settle();
                bare.push_back(timeResize(window, size));
                closeAll(window);
            }
            table.row(measure, median(times), median(bare), QStringLiteral("ms"), kFrameMs, false);
        }
    }
    window.resize(kDesktop);
    settle();
}

void benchSaving(Table &table, int reps)
{
    const QString measure =
        QStringLiteral("Save a 1 MB note (against a bare QSaveFile of its bytes)");
    if (!table.wanted(measure))
        return;
    constexpr int kNoteBytes = 1024 * 1024;
    QString note;
    note.reserve(kNoteBytes);
    const QString line = QStringLiteral("Interviews with twelve fellows, notes of each one.\n");
    while (note.size() < kNoteBytes)
        note += line;
    note.truncate(kNoteBytes);
    const QByteArray bytes = note.toUtf8();

    QTemporaryDir reference;
    const QString referenceFile = reference.filePath(QStringLiteral("note.txt"));
    await(DataManager::getSavedNotes(1)); // the store is open before the first measure
    std::vector<double> saves;
    std::vector<double> bare;
    for (int rep = 0; rep < reps; ++rep) {
        // The note changes each time, or a save of the same text might cost nothing.
        note[0] = QChar(u'A' + rep % 26);
        QElapsedTimer timer;
        timer.start();
        await(DataManager::saveNotes(1, note));
        saves.push_back(msSince(timer));

        timer.restart();
        QSaveFile file(referenceFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qFatal("the reference write failed");
        bare.push_back(msSince(timer));
    }
    table.row(measure, median(saves), median(bare), QStringLiteral("ms"), kSaveRatio, true);
}

// Six steps of 1 MB each, every text different.
QStringList megabyteSteps()
{
    constexpr int kNoteBytes = 1024 * 1024;
    QStringList texts;
    for (int step = 1; step <= notes::kProjectStepCount; ++step) {
        const QString line = u"Step " + QString::number(step) +
                             u": interviews with twelve fellows, the notes of each one.\n";
        QString note;
        note.reserve(kNoteBytes + line.size());
        while (note.size() < kNoteBytes)
            note += line;
        note.truncate(kNoteBytes);
        texts.append(note);
    }
    return texts;
}

QByteArray projectBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the project file cannot be read back");
    return file.readAll();
}

void writeProjectBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        qFatal("the project file cannot be written");
}

// A version of `text` saved by `who` now, over what the step held.
notes::StepState savedBy(const notes::StepState &step, const QString &who, const QString &text)
{
    return notes::savedStep(
        step, notes::StepRevision{
                  text, who, QDateTime::currentDateTimeUtc(), notes::newRevisionId(), {}});
}

// Saves of `step` through the store of the project at `path`, each of a text a little different,
// against a bare QSaveFile write of the bytes the file then holds. Before each, untimed,
// `colleague` may do what another window on the project would.
void measureProjectSaves(Table &table, const QString &measure, const QString &path, int reps,
                         int step, QString text, const std::function<void(int)> &colleague = {})
{
    const std::unique_ptr<notes::ProjectStore> store = notes::ProjectStore::open(path);
    // Beside it, the reference would wake the project's watcher of its folder at every write.
    QTemporaryDir referenceFolder;
    const QString referenceFile = referenceFolder.filePath(QStringLiteral("reference.voq"));
    std::vector<double> saves;
    std::vector<double> bare;
    for (int rep = 0; rep < reps; ++rep) {
        if (colleague)
            colleague(rep);
        text[0] = QChar(u'A' + rep % 26);
        QElapsedTimer timer;
        timer.start();
        await(store->writeText(step, text));
        saves.push_back(msSince(timer));

        const QByteArray bytes = projectBytes(path);
        timer.restart();
        QSaveFile file(referenceFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qFatal("the reference write failed");
        bare.push_back(msSince(timer));
    }
    table.row(measure, median(saves), median(bare), QStringLiteral("ms"), kProjectSaveRatio, true);
}

// A save of Ideate in a project of 1 MB per step; with `afterAColleague`, each save finds the
// file rewritten by a colleague's window since, with another step of its own, so that it is read
// into steps, merged and written back whole.
void benchProjectSaving(Table &table, int reps, bool afterAColleague)
{
    const QString measure =
        afterAColleague
            ? QStringLiteral("Save in a project of 1 MB per step after a colleague's save of "
                             "another step (against a bare QSaveFile of the file's bytes)")
            : QStringLiteral("Save in a project of 1 MB per step, read again and merged (against "
                             "a bare QSaveFile of the file's bytes)");
    if (!table.wanted(measure))
        return;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.voq"));
    const QStringList texts = megabyteSteps();
    notes::ProjectStore::create(path, QStringLiteral("Bench"), texts);
    QString theirs = texts.at(1);
    const auto colleague = [&](int rep) {
        theirs[0] = QChar(u'a' + rep % 26);
        notes::ProjectFile project = notes::ProjectFile::fromJson(projectBytes(path));
        project.steps.at(1) = savedBy(project.steps.at(1), QStringLiteral("bob"), theirs);
        writeProjectBytes(path, project.toJson());
    };
    measureProjectSaves(table, measure, path, reps, 4, texts.at(3),
                        afterAColleague ? std::function<void(int)>(colleague) : nullptr);
}

// A step left in conflict by many colleagues at once, and another step saved meanwhile.
void benchSavingBesideConflicts(Table &table, int reps)
{
    const QString measure = u"Save in a project with " + QString::number(kOpenConflicts) +
                            u" unresolved conflicts on a step (against a bare QSaveFile of the "
                            u"file's bytes)";
    if (!table.wanted(measure))
        return;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.voq"));
    const QString note = QStringLiteral("Three ideas from the workshop, and who brought them.");
    notes::ProjectStore::create(path, QStringLiteral("Bench"), {note, note, note, note});
    {
        notes::ProjectFile project = notes::ProjectFile::fromJson(projectBytes(path));
        const notes::StepState base = project.steps.at(3);
        notes::StepState conflict;
        for (int i = 0; i < kOpenConflicts; ++i) {
            const notes::StepState saved =
                savedBy(base, u"user" + QString::number(i), note + u' ' + QString::number(i));
            conflict.conflicts.append(*saved.current);
        }
        project.steps.at(3) = notes::canonicalStep(conflict);
        writeProjectBytes(path, project.toJson());
    }
    measureProjectSaves(table, measure, path, reps, 1, note);
}

// A project whose Ideate three writers saved kManySaves times, in turn and at once, and one of
// them settled last; the other steps hold a note each.
void writeManyTimesSaved(const QString &path, const QString &note)
{
    notes::ProjectStore::create(path, QStringLiteral("Bench"), {note, note, note, note});
    notes::ProjectFile project = notes::ProjectFile::fromJson(projectBytes(path));
    std::array<notes::StepState, 3> copies;
    copies.fill(project.steps.at(3));
    for (int save = 0; save < kManySaves; ++save) {
        const std::size_t writer = std::size_t(save % 3);
        notes::StepState &copy = copies.at(writer);
        copy = savedBy(copy, u"writer" + QString::number(writer),
                       note + u" (version " + QString::number(save) + u')');
        if (save % 2 == 0)
            copy = notes::mergeStep(copy, copies.at((writer + 2) % 3));
    }
    notes::StepState all =
        notes::mergeStep(notes::mergeStep(copies.at(0), copies.at(1)), copies.at(2));
    project.steps.at(3) = savedBy(all, QStringLiteral("writer0"), note + u" (settled)");
    writeProjectBytes(path, project.toJson());
}

// The bytes of the step's object beyond the texts of its versions.
qsizetype historyBeyondTexts(const notes::StepState &step)
{
    notes::ProjectFile alone(QStringLiteral("Bench"));
    alone.steps.at(0) = step;
    const qsizetype empty = notes::ProjectFile(QStringLiteral("Bench")).toJson().size();
    qsizetype texts = 0;
    auto count = [&texts](const notes::StepRevision &revision) {
        texts += notes::jsonStringToken(revision.text).size();
    };
    if (step.current)
        count(*step.current);
    for (const notes::StepRevision &revision : step.conflicts)
        count(revision);
    for (const notes::StepRevision &revision : step.earlier)
        count(revision);
    return alone.toJson().size() - empty - texts;
}

// A step saved kManySaves times by three writers: what its history takes in the file beyond the
// texts it keeps, and a save of it against a bare QSaveFile of the same bytes.
void benchManyTimesSaved(Table &table, int reps)
{
    const QString size = u"History of a step saved " + QString::number(kManySaves) +
                         u" times by three writers, beyond its texts (reference: the texts)";
    const QString save = u"Save of a step saved " + QString::number(kManySaves) +
                         u" times by three writers (against a bare QSaveFile of the file's bytes)";
    if (!table.wanted(size) && !table.wanted(save))
        return;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.voq"));
    const QString note = QStringLiteral("Three ideas from the workshop, and who brought them.");
    writeManyTimesSaved(path, note);
    if (table.wanted(size)) {
        const notes::StepState step = notes::ProjectFile::fromJson(projectBytes(path)).steps.at(3);
        qsizetype texts = 0;
        for (const notes::StepRevision &revision : step.earlier)
            texts += notes::jsonStringToken(revision.text).size();
        table.row(size, double(historyBeyondTexts(step)) / 1024, double(texts) / 1024,
                  QStringLiteral("KB"), kHistoryBeyondTextsKb, false);
    }
    if (table.wanted(save))
        measureProjectSaves(table, save, path, reps, 4, note);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The watcher's poll while nothing happens, the project holding 1 MB per step.
void benchIdleWatching(Table &table)
{
    const QString measure =
        QStringLiteral("CPU of %1 s idle with a project of 1 MB per step open").arg(kIdleSeconds);
    if (!table.wanted(measure))
        return;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Bench.voq"));
    notes::ProjectStore::create(path, QStringLiteral("Bench"), megabyteSteps());
    const std::unique_ptr<notes::ProjectStore> store = notes::ProjectStore::open(path);
    auto idle = [](std::chrono::milliseconds length) {
        QEventLoop loop;
        QTimer::singleShot(length, &loop, &QEventLoop::quit);
        loop.exec();
    };
    // Its first look at the file is part of opening it, not of being idle.
    idle(std::chrono::seconds(3));
    const double before = processCpuSeconds();
    idle(std::chrono::seconds(kIdleSeconds));
    const double used = processCpuSeconds() - before;
    table.row(measure, used, kIdleSeconds, QStringLiteral("s"), kIdleCpuSeconds, false);
}

void benchCycles(Table &table, MyApp &window, int cycles)
{
    const QString measure =
        QStringLiteral("Memory growth after %1 open/close cycles of every page").arg(cycles);
    if (!table.wanted(measure))
        return;
    const QList<Page> list = pages();
    auto cycle = [&] {
        for (const Page &page : list) {
            if (page.prepare)
                page.prepare(window);
            page.open(window);
            settle();
            closeAll(window);
        }
    };
    auto memory = [] {
        malloc_trim(0);
        return static_cast<double>(residentKb());
    };
    cycle();
    const double first = memory();
    for (int i = 1; i < cycles; ++i)
        cycle();
    const double last = memory();
    table.row(measure, last - first, first, QStringLiteral("kB"), kGrowthKb, false);
}

// About `bytes` of notes in lines of a sentence or two, as a long project's notes run.
QString longNote(qsizetype bytes)
{
    QString note;
    note.reserve(bytes);
    const QString line =
        QStringLiteral("Interview %1: the ward nurses asked why twice, then again, and wrote "
                       "down each answer.\n");
    for (int i = 0; note.size() < bytes; ++i)
        note += line.arg(i);
    note.truncate(bytes);
    return note;
}

// The reference: the same text in a plain editor, on a page of its own, where the dialog's
// input would be.
class BareEditorPage final : public QWidget {
public:
    explicit BareEditorPage(const QString &text)
        : m_edit(new QPlainTextEdit)
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(320, 24, 320, 24);
        m_edit->setObjectName(QStringLiteral("bareEditor"));
        m_edit->setPlainText(text);
        column->addWidget(m_edit);
    }
    QPlainTextEdit *edit() const { return m_edit; }

private:
    QPlainTextEdit *m_edit;
};

QPlainTextEdit *openLongNotes(MyApp &window, bool bare, const QString &note)
{
    if (bare) {
        auto *page = new BareEditorPage(note);
        window.navigator()->push(page);
        settle();
        return page->edit();
    }
    auto *step = static_cast<StepScreen *>(window.navigator()->top());
    step->showNotesDialog(step);
    settle();
    return window.navigator()->top()->findChild<ui::GrowingTextEdit *>(
        QStringLiteral("notesInput"));
}

// One key typed at the end of the text, until it is painted.
double timeKeyAtEnd(QPlainTextEdit *edit)
{
    edit->setFocus();
    edit->moveCursor(QTextCursor::End);
    settle();
    QElapsedTimer timer;
    timer.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    QCoreApplication::sendEvent(edit, &press);
    QCoreApplication::sendEvent(edit, &release);
    settle();
    return msSince(timer);
}

// "Save" pressed, until the dialog has gone and the store has rewritten its file; the bare
// editor's text written by a QSaveFile is the reference.
double timeSave(MyApp &window, QPlainTextEdit *edit, bool bare)
{
    QElapsedTimer timer;
    timer.start();
    if (bare) {
        QTemporaryDir dir;
        QSaveFile file(dir.filePath(QStringLiteral("notes.txt")));
        const QByteArray bytes = edit->toPlainText().toUtf8();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            qFatal("the reference write failed");
    } else {
        window.navigator()->top()->findChild<QAbstractButton *>(QStringLiteral("save"))->click();
    }
    settle();
    return msSince(timer);
}

double memoryKb()
{
    malloc_trim(0);
    return static_cast<double>(residentKb());
}

void benchLongNotes(Table &table, MyApp &window, int reps)
{
    const QString open = QStringLiteral("Open the notes dialog on a 5 MB note to its first frame");
    const QString key = QStringLiteral("A key typed at the end of a 5 MB note, to its repaint");
    const QString memory = QStringLiteral("Memory for a 5 MB note in the notes dialog");
    const QString paste = QStringLiteral("Paste a 5 MB note into the empty notes dialog");
    const QString save = QStringLiteral(
        "Save a 5 MB note from the dialog until the file holds it (against a bare QSaveFile)");
    if (!table.wanted(open) && !table.wanted(key) && !table.wanted(memory) &&
        !table.wanted(paste) && !table.wanted(save))
        return;
    const QString note = longNote(kLongNoteBytes);
    std::vector<double> pastes, barePastes;
    QApplication::clipboard()->setText(note);
    for (int rep = 0; rep < std::min(reps, kLongReps); ++rep) {
        for (bool bare : {rep % 2 == 0, rep % 2 != 0}) {
            window.home()->goToStepScreen(4);
            settle();
            QPlainTextEdit *edit = openLongNotes(window, bare, QString());
            edit->setFocus();
            settle();
            QElapsedTimer timer;
            timer.start();
            edit->paste();
            settle();
            (bare ? barePastes : pastes).push_back(msSince(timer));
            closeAll(window);
        }
    }
    QApplication::clipboard()->clear();
    table.row(paste, median(pastes), median(barePastes), QStringLiteral("ms"), kLongOpenRatio,
              true);

    await(DataManager::saveNotes(4, note));
    std::vector<double> opens, bareOpens, keys, bareKeys, memories, bareMemories, saves, bareSaves;
    for (int rep = 0; rep < std::min(reps, kLongReps); ++rep) {
        // The order alternates, so neither always runs on a warmer machine.
        for (bool bare : {rep % 2 == 0, rep % 2 != 0}) {
            window.home()->goToStepScreen(4);
            settle();
            const double before = memoryKb();
            QElapsedTimer timer;
            timer.start();
            QPlainTextEdit *edit = openLongNotes(window, bare, note);
            (bare ? bareOpens : opens).push_back(msSince(timer));
            if (!edit)
                qFatal("no editor opened");
            (bare ? bareMemories : memories).push_back(memoryKb() - before);
            (bare ? bareKeys : keys).push_back(timeKeyAtEnd(edit));
            (bare ? bareSaves : saves).push_back(timeSave(window, edit, bare));
            closeAll(window);
        }
    }
    table.row(open, median(opens), median(bareOpens), QStringLiteral("ms"), kLongOpenRatio, true);
    table.row(open + u" (absolute)", median(opens), median(bareOpens), QStringLiteral("ms"),
              kLongOpenMs, false);
    table.row(key, median(keys), median(bareKeys), QStringLiteral("ms"), kLongKeyMs, false);
    table.row(save, median(saves), median(bareSaves), QStringLiteral("ms"), kLongSaveRatio, true);
    table.row(memory, median(memories) / 1024, median(bareMemories) / 1024, QStringLiteral("MB"),
              kLongMemoryRatio, true);
    await(DataManager::saveNotes(4, QString()));
}

// From `action` to the first paint of the viewport of an editor named `editor` holding text.
// The report's boxes go on measuring their text a slice per turn afterwards; the window is live
// meanwhile.
double timeToNotesPainted(const std::function<void()> &action,
                          const QString &editor = QStringLiteral("notes1"))
{
    struct PaintWatch final : QObject {
        explicit PaintWatch(QString name)
            : name(std::move(name))
        {}
        QString name;
        bool painted = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() != QEvent::Paint || !watched->isWidgetType())
                return false;
            QWidget *parent = static_cast<QWidget *>(watched)->parentWidget();
            if (!parent || parent->objectName() != name)
                return false;
            if (auto *plain = qobject_cast<QPlainTextEdit *>(parent))
                painted = painted || !plain->document()->isEmpty();
            else if (auto *rich = qobject_cast<QTextEdit *>(parent))
                painted = painted || !rich->document()->isEmpty();
            return false;
        }
    } watch(editor);
    QCoreApplication::instance()->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    action();
    while (!watch.painted && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    const double ms = msSince(timer);
    QCoreApplication::instance()->removeEventFilter(&watch);
    return ms;
}

// The reference of the report's resize: the same six notes in one plain QTextEdit, on a page of
// its own.
class BareReportPage final : public QWidget {
public:
    explicit BareReportPage(const QStringList &notes)
    {
        setAutoFillBackground(true);
        auto *column = new QVBoxLayout(this);
        auto *edit = new QTextEdit;
        edit->setObjectName(QStringLiteral("bareReport"));
        edit->setReadOnly(true);
        edit->setPlainText(notes.join(u'\n'));
        column->addWidget(edit);
    }
};

void benchLongReport(Table &table, MyApp &window, int reps)
{
    const QString open = QStringLiteral("Open the report with six 1 MB notes to its first frame");
    const QString resize = QStringLiteral("Resize the report with six 1 MB notes, 1280×720");
    const QString resizeRatio =
        QStringLiteral("Resize the report with six 1 MB notes, 1280×720 (against a bare "
                       "QTextEdit with the same text)");
    if (!table.wanted(open) && !table.wanted(resize) && !table.wanted(resizeRatio))
        return;
    QStringList notes;
    for (int step = 1; step <= 6; ++step) {
        notes.append(longNote(kReportNoteBytes));
        await(DataManager::saveNotes(step, notes.last()));
    }
    std::vector<double> opens, bareOpens, resizes, bareResizes, editorResizes;
    for (int rep = 0; rep < std::min(reps, kLongReps); ++rep) {
        window.resize(kDesktop);
        settle();
        opens.push_back(timeToNotesPainted([&window] { ReportScreen::start(window.home()); }));
        settle();
        window.resize(kDesktop - kResizeStep);
        settle();
        resizes.push_back(timeToNotesPainted([&window] { window.resize(kDesktop); }));
        closeAll(window);
        bareOpens.push_back(timeOpening(window, openBare));
        bareResizes.push_back(timeResize(window, kDesktop));
        closeAll(window);
        window.navigator()->push(new BareReportPage(notes));
        settle();
        window.resize(kDesktop - kResizeStep);
        settle();
        editorResizes.push_back(timeToNotesPainted([&window] { window.resize(kDesktop); },
                                                   QStringLiteral("bareReport")));
        closeAll(window);
    }
    table.row(open, median(opens), median(bareOpens), QStringLiteral("ms"), kLongReportMs, false);
    table.row(resize, median(resizes), median(bareResizes), QStringLiteral("ms"),
              kLongReportResizeMs, false);
    table.row(resizeRatio, median(resizes), median(editorResizes), QStringLiteral("ms"),
              kLongReportResizeRatio, true);
    for (int step = 1; step <= 6; ++step)
        await(DataManager::saveNotes(step, QString()));
}

// A project file at `path` holding `chars` characters of notes in each step.
void writeProject(const QString &path, qsizetype chars)
{
    const QString line = QStringLiteral("Interviews with twelve fellows, notes of each one.\n");
    QString note;
    note.reserve(chars + line.size());
    while (note.size() < chars)
        note += line;
    note.truncate(chars);
    notes::ProjectStore::create(path, QStringLiteral("Clinic intake"), QStringList(6, note));
}

void benchOpeningProject(Table &table, int reps)
{
    const QString measure = QStringLiteral(
        "Open a project of 1 MB of notes in each step to the home page's next frame, beyond an "
        "empty one");
    if (!table.wanted(measure))
        return;
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("big.voq"));
    const QString empty = folder.filePath(QStringLiteral("empty.voq"));
    writeProject(big, kBigNoteChars);
    writeProject(empty, 0);
    notes::Projects *projects = notes::Projects::instance();
    auto timeOpen = [&](const QString &path) {
        QElapsedTimer timer;
        timer.start();
        if (!projects->open(path).isEmpty())
            qFatal("the project did not open");
        settle();
        return msSince(timer);
    };
    timeOpen(empty);
    std::vector<double> bigMs;
    std::vector<double> emptyMs;
    for (int rep = 0; rep < reps; ++rep) {
        // Each opening switches from the other project, as a user switching back and forth.
        bigMs.push_back(timeOpen(big));
        emptyMs.push_back(timeOpen(empty));
    }
    projects->showMyNotes();
    settle();
    table.row(measure, median(bigMs) - median(emptyMs), median(emptyMs), QStringLiteral("ms"),
              kFrameMs, false);
}

struct Launch {
    double ms = 0;
    double peakKb = 0;
};

// Starts `program`, waits for its first painted frame, and lets it end.
Launch launch(const QString &program, const QProcessEnvironment &environment)
{
    constexpr int kTimeoutMs = 30000;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    QByteArray line;
    while (!line.endsWith('\n') && process.waitForReadyRead(kTimeoutMs))
        line += process.readLine();
    Launch result{msSince(timer), 0};
    if (!line.startsWith("painted "))
        qFatal("%s never said it was painted", qPrintable(program));
    result.peakKb = line.mid(8).trimmed().toDouble();
    if (!process.waitForFinished(kTimeoutMs))
        process.kill();
    return result;
}

// The environment of a start measure: the notes in `dataHome`, the first painted frame said on
// standard output, the display if there is one.
QProcessEnvironment startupEnvironment(const QString &dataHome, bool x11)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    // Both programs load the probe (probe/), which says when their window was first painted.
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(VOQ_PROBE_PLUGIN_PATH));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("voqfirstpaint"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       x11 ? QStringLiteral("xcb") : QStringLiteral("offscreen"));
    return environment;
}

struct Launches {
    std::vector<Launch> app;
    std::vector<Launch> bare;
};

// `reps` starts of `app` in `appEnvironment` and of `bare` in `bareEnvironment`, alternately,
// after one of each that fills the file cache and is not counted.
Launches launchBoth(const QString &app, const QProcessEnvironment &appEnvironment,
                    const QString &bare, const QProcessEnvironment &bareEnvironment, int reps)
{
    launch(app, appEnvironment);
    launch(bare, bareEnvironment);
    Launches result;
    for (int rep = 0; rep < reps; ++rep) {
        const bool appFirst = rep % 2 == 0;
        const Launch first = appFirst ? launch(app, appEnvironment) : launch(bare, bareEnvironment);
        const Launch second =
            appFirst ? launch(bare, bareEnvironment) : launch(app, appEnvironment);
        result.app.push_back(appFirst ? first : second);
        result.bare.push_back(appFirst ? second : first);
    }
    return result;
}

// The app and the bare window, in the same environment.
Launches launchBoth(const QProcessEnvironment &environment, int reps)
{
    return launchBoth(QStringLiteral(VOQ_APP_PATH), environment,
                      QStringLiteral(VOQ_BARE_WINDOW_PATH), environment, reps);
}

std::vector<double> millisecondsOf(const std::vector<Launch> &launches)
{
    std::vector<double> ms;
    ms.reserve(launches.size());
    for (const Launch &l : launches)
        ms.push_back(l.ms);
    return ms;
}

std::vector<double> peakKbOf(const std::vector<Launch> &launches)
{
    std::vector<double> kb;
    kb.reserve(launches.size());
    for (const Launch &l : launches)
        kb.push_back(l.peakKb);
    return kb;
}

void benchStartup(Table &table, int reps)
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QString where = x11 ? QStringLiteral("X11") : QStringLiteral("offscreen");
    const QString timeMeasure =
        QStringLiteral("Start-up to the first painted home page (%1)").arg(where);
    const QString memoryMeasure =
        QStringLiteral("Peak memory at the first painted home page (%1)").arg(where);
    if (!table.wanted(timeMeasure) && !table.wanted(memoryMeasure))
        return;
    QTemporaryDir data;
    const Launches launches = launchBoth(startupEnvironment(data.path(), x11), reps);
    table.row(timeMeasure, median(millisecondsOf(launches.app)),
              median(millisecondsOf(launches.bare)), QStringLiteral("ms"), kStartupRatio, true);
    table.row(memoryMeasure, median(peakKbOf(launches.app)) / 1024,
              median(peakKbOf(launches.bare)) / 1024, QStringLiteral("MB"), kMemoryRatio, true);
}

// The same start, with the project that was open at the end of the last run reopened (1 MB of
// notes in each step), against the same program starting on My notes.
void benchStartupWithProject(Table &table, int reps)
{
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const QString measure =
        QStringLiteral("Start-up with the last project (1 MB per step) reopened, to the first "
                       "painted home page (%1, against the app on My notes)")
            .arg(x11 ? QStringLiteral("X11") : QStringLiteral("offscreen"));
    if (!table.wanted(measure))
        return;
    QTemporaryDir data;
    const QString project = data.filePath(QStringLiteral("Clinic intake.voq"));
    writeProject(project, kBigNoteChars);
    const QString config = data.filePath(QStringLiteral("config"));
    {
        QSettings settings(config + QStringLiteral("/voq/settings.ini"), QSettings::IniFormat);
        settings.setValue(QStringLiteral("projects/last"), project);
    }
    QTemporaryDir myNotesData;
    QProcessEnvironment withProject = startupEnvironment(data.path(), x11);
    withProject.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    QProcessEnvironment onMyNotes = startupEnvironment(myNotesData.path(), x11);
    onMyNotes.insert(QStringLiteral("XDG_CONFIG_HOME"),
                     myNotesData.filePath(QStringLiteral("config")));
    const QString app = QStringLiteral(VOQ_APP_PATH);
    const Launches launches = launchBoth(app, withProject, app, onMyNotes, reps);
    table.row(measure, median(millisecondsOf(launches.app)), median(millisecondsOf(launches.bare)),
              QStringLiteral("ms"), kStartupWithProjectRatio, true);
}

notes::StepState manyVersions(int count)
{
    notes::StepState state;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    const QStringList writers{QStringLiteral("ann"), QStringLiteral("bob"),
                              QStringLiteral("carol")};
    for (int i = 0; i < count; ++i) {
        notes::StepRevision version{
            QStringLiteral("Version %1 of the plan\nwith a second line").arg(count - i),
            writers.at(i % writers.size()),
            start.addSecs(qint64(-60) * i),
            notes::newRevisionId(),
            {}};
        if (i == 0)
            state.current = version;
        else
            state.earlier.append(version);
    }
    return state;
}

// About `chars` of prose in lines of a dozen words; and the same with one word in twenty
// replaced and a line added every fifty: a long note edited here and there.
std::pair<QString, QString> twoLongVersions(qsizetype chars)
{
    const QStringList words{QStringLiteral("patients"), QStringLiteral("nurses"),
                            QStringLiteral("need"),     QStringLiteral("the"),
                            QStringLiteral("intake"),   QStringLiteral("form"),
                            QStringLiteral("asks"),     QStringLiteral("twice,"),
                            QStringLiteral("and"),      QStringLiteral("waiting.")};
    QRandomGenerator random(17122026);
    QString older;
    QString newer;
    for (int n = 1; older.size() < chars; ++n) {
        const QString &word = words.at(random.bounded(int(words.size())));
        const QString gap = n % 12 == 0 ? QStringLiteral("\n") : QStringLiteral(" ");
        older += word + gap;
        newer += (n % 20 == 0 ? QStringLiteral("clinicians") : word) + gap;
        if (n % 600 == 0)
            newer += QStringLiteral("A line the colleague added here.\n");
    }
    return {older, newer};
}

double timePush(MyApp &window, const std::function<QWidget *()> &make)
{
    QElapsedTimer timer;
    timer.start();
    window.navigator()->push(make(), ui::Navigator::LayerKind::Overlay);
    settle();
    return msSince(timer);
}

void benchHistory(Table &table, MyApp &window, int reps)
{
    const QString listMeasure =
        QStringLiteral("Show the History list of a step with %L1 versions, to its first frame")
            .arg(kHistoryVersions);
    if (table.wanted(listMeasure)) {
        const notes::StepState state = manyVersions(kHistoryVersions);
        std::vector<double> times;
        std::vector<double> bare;
        for (int rep = 0; rep < reps; ++rep) {
            times.push_back(timePush(window, [&] {
                return new screens::HistoryDialog(QStringLiteral("Ideate"), state, false);
            }));
            closeAll(window);
            bare.push_back(timePush(window, [] { return new BarePage; }));
            closeAll(window);
        }
        table.row(listMeasure, median(times), median(bare), QStringLiteral("ms"), kHistoryListMs,
                  false);
    }

    const std::pair<QString, QString> versions = twoLongVersions(kDiffVersionChars);
    const QString &older = versions.first;
    const QString &newer = versions.second;
    const QString markMeasure =
        QStringLiteral("Mark the words added and removed between two 100 KB versions "
                       "(against putting one in a document unmarked)");
    if (table.wanted(markMeasure)) {
        std::vector<double> times;
        std::vector<double> bare;
        for (int rep = 0; rep < reps; ++rep) {
            QTextDocument marked;
            QElapsedTimer timer;
            timer.start();
            screens::VersionDialog::markDifferences(&marked, newer, older);
            times.push_back(msSince(timer));
            QTextDocument plain;
            timer.start();
            plain.setPlainText(older);
            bare.push_back(msSince(timer));
        }
        table.row(markMeasure, median(times), median(bare), QStringLiteral("ms"), kDiffMs, false);
    }
    const QString openMeasure =
        QStringLiteral("Open a 100 KB version marked against the current one, to its first "
                       "frame (against the current one, unmarked)");
    if (table.wanted(openMeasure)) {
        const notes::StepRevision version{
            older, QStringLiteral("bob"), QDateTime::currentDateTimeUtc(), {}, {}};
        const notes::StepRevision current{
            newer, QStringLiteral("ann"), QDateTime::currentDateTimeUtc(), {}, {}};
        std::vector<double> times;
        std::vector<double> bare;
        for (int rep = 0; rep < reps; ++rep) {
            times.push_back(timePush(
                window, [&] { return new screens::VersionDialog(version, newer, false, false); }));
            closeAll(window);
            bare.push_back(timePush(
                window, [&] { return new screens::VersionDialog(current, newer, true, false); }));
            closeAll(window);
        }
        table.row(openMeasure, median(times), median(bare), QStringLiteral("ms"), kDiffMs, false);
    }
}

int option(const QStringList &arguments, const QString &name, int fallback)
{
    const qsizetype at = arguments.indexOf(name);
    return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1).toInt() : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    // The state page writes a line on standard output at each layout; the table keeps its own
    // copy of the stream and the rest goes nowhere.
    FILE *tableStream = fdopen(dup(STDOUT_FILENO), "w");
    if (!tableStream || !std::freopen("/dev/null", "w", stdout))
        return 1;

    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // The app's own settings (the recent projects) too: never the user's own.
    qputenv("XDG_CONFIG_HOME", (data.path() + u"/config").toLocal8Bit());
    // The pages are measured offscreen whatever the display: the children of the start-up
    // measure get the display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    MyApp::applyTheme(application);
    ui::AnimationStyle::ofApplication()->setDuration(0);
    const QStringList arguments = QCoreApplication::arguments();
    const int reps = std::max(1, option(arguments, QStringLiteral("--reps"), 31));
    const int cycles = std::max(1, option(arguments, QStringLiteral("--cycles"), 1000));

    const qsizetype only = arguments.indexOf(QStringLiteral("--only"));
    Table table(tableStream, only >= 0 ? arguments.value(only + 1) : QString());
    benchStartup(table, reps);
    benchStartupWithProject(table, reps);
    {
        MyApp window;
        window.resize(kDesktop);
        window.show();
        settle();
        // First, at the window's own size: after the measures at 3840×2160 the first cycle
        // would start with their pictures and buffers still resident, and the cycles would
        // only be seen letting them go.
        benchCycles(table, window, cycles);
        benchOpening(table, window, reps);
        benchOpeningProject(table, reps);
        benchResizing(table, window, reps);
        benchSaving(table, reps);
        benchLongNotes(table, window, reps);
        benchLongReport(table, window, reps);
        benchHistory(table, window, reps);
    }
    benchProjectSaving(table, reps, false);
    benchProjectSaving(table, reps, true);
    benchSavingBesideConflicts(table, reps);
    benchManyTimesSaved(table, reps);
    benchIdleWatching(table);
    return table.allMet() ? 0 : 2;
}
