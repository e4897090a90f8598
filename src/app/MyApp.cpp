#include "app/MyApp.h"

#include "app/FirstPaint.h"
#include "app/Theme.h"
#include "notes/ConflictCopies.h"
#include "notes/DataManager.h"
#include "notes/ProjectFile.h"
#include "notes/Projects.h"
#include "screens/MainScreen.h"
#include "screens/NotesDialog.h"
#include "screens/ProjectsMenu.h"
#include "ui/ImageView.h"
#include "ui/Motion.h"
#include "ui/Navigator.h"
#include "ui/PageFrame.h"
#include "ui/SharedPaletteStyle.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>
#include <QPalette>
#include <QPixmapCache>
#include <QSessionManager>
#include <QShortcut>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

using notes::DataEvents;
using notes::DataManager;
using screens::MainScreen;

namespace {
constexpr int kPixmapCacheKb = 64 * 1024;

// The project file a drag carries: one local file ending in ".voq", or nothing.
QString droppedProject(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return {};
    QString path = urls.first().toLocalFile();
    if (QFileInfo(path).suffix().compare(notes::ProjectFile::kSuffix, Qt::CaseInsensitive) != 0)
        return {};
    return path;
}

// The window whose end of the program runs if the process ends by exit() (see saveBeforeExit).
MyApp *g_running = nullptr;

void saveAtProcessExit()
{
    if (g_running)
        g_running->saveBeforeExit();
}
} // namespace

void MyApp::applyTheme(QApplication &app)
{
    // One look on every system: the same style everywhere, light, with the primary colour for
    // selections and focus.
    // The kit's transitions take their pace from the style; tests slow it to a stop there.
    // Pages opened again and again share the style's cached pieces instead of adding copies.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(new ui::AnimationStyle(new ui::SharedPaletteStyle(fusion)));
    QPalette pal = app.style()->standardPalette();
    pal.setColor(QPalette::Highlight, QColor(kPrimaryColor));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, QColor(0xDD000000));
    pal.setColor(QPalette::WindowText, QColor(0xDD000000));
    app.setPalette(pal);

    QFont font = app.font();
#if defined(Q_OS_WIN)
    // Windows' own sans-serif, then the one wine ships: wine has neither Segoe UI nor Arial, and
    // would otherwise fall back to a serif. Linux keeps the system's default family.
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Tahoma")});
#endif
    font.setPixelSize(14);
    app.setFont(font);

    // The only supported locale; the toolkit's own labels come in US English.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The desktop matches the window to its menu entry by this name (the Wayland app id, and
    // where the task bar finds the icon), so it is the installed entry's file name.
    QGuiApplication::setDesktopFileName(QStringLiteral(VOQ_APP_ID));

    // The pages' pictures, decoded at the size shown, and the shadows' blurs live in the
    // toolkit's pixmap cache. Its default holds less than one picture filling a 4K screen, so
    // there every page opened would decode its picture afresh; this holds every page's pictures
    // in a window of a usual size, and the last few pages' on the largest screens.
    QPixmapCache::setCacheLimit(kPixmapCacheKb);
}

QIcon MyApp::appIcon()
{
    // PNGs only: not every Qt the app is built with has the SVG module.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/assets/icons"), QStringLiteral("voq-*.png"));
    for (const QString &file : sizes.entryList(QDir::Files)) {
        QImageReader reader(sizes.filePath(file));
        ui::trustSuffix(reader);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

MyApp::MyApp(QWidget *parent, std::optional<platform::OperatingSystem> system)
    : QWidget(parent)
    , m_notes(notes::Projects::instance() ? nullptr : std::make_unique<notes::Projects>())
    , m_navigator(new ui::Navigator(new MainScreen, this))
    , m_system(system)
{
    setObjectName(QStringLiteral("window"));
    if (operatingSystem() != platform::OperatingSystem::Other)
        setMinimumSize(kMinimumSize);
    m_navigator->setNoticeTopInset(ui::PageFrame::kTitleBarHeight);
    connect(DataManager::events(), &DataEvents::saveFailed, this,
            [this] { m_navigator->showNotice(QString::fromUtf8(kSaveFailedText)); });
    connect(notes::Projects::instance(), &notes::Projects::saveFailed, this,
            [this](const QString &reason) {
                const notes::ProjectStore *open = notes::Projects::instance()->openProject();
                const QString file = open ? QDir::toNativeSeparators(open->filePath()) : QString();
                m_navigator->showNotice(u"Your notes could not be saved to \u201C" + file +
                                        u"\u201D: " + reason + u'.');
            });
    connect(notes::Projects::instance(), &notes::Projects::fileLeftAlone, this,
            [this](const QString &path, const QString &reason) {
                m_navigator->showNotice(u"\u201C" + QDir::toNativeSeparators(path) +
                                        u"\u201D was left alone: " + reason + u'.');
            });
    // The copies have left the user's folder: they hear where to look for them.
    connect(notes::Projects::instance(), &notes::Projects::conflictCopiesMerged, this,
            [this](int count) {
                const QString folder = notes::kMergedCopiesFolder.toString();
                m_navigator->showNotice(
                    count == 1
                        ? QString(u"Merged 1 copy left by the sync service; it is in " + folder)
                        : QString(u"Merged " + QString::number(count) +
                                  u" copies left by the sync service; they are in " + folder));
            });
    connect(m_navigator, &ui::Navigator::topChanged, this, &MyApp::updateWindowTitle);
    // Ctrl+Q everywhere, where not every desktop binds it: it closes the window as its close
    // button does, with the same question.
    auto *quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
    quit->setContext(Qt::WindowShortcut);
    connect(quit, &QShortcut::activated, this, &QWidget::close);
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MyApp::commitData);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MyApp::saveBeforeExit);
    // Qt's X11 platform ends the program with exit() when its connection to the display breaks,
    // from inside the event loop: the loop never ends and main() never returns, but the
    // functions registered here run, with the window and the application object still there.
    g_running = this;
    static const bool atExitRegistered = std::atexit(saveAtProcessExit) == 0;
    if (!atExitRegistered)
        std::fputs("voq: saves on the way may be lost if the display goes\n", stderr);
    connect(m_navigator, &ui::Navigator::topChanged, this, &MyApp::openPendingProject);
    connect(notes::Projects::instance(), &notes::Projects::openProjectChanged, this,
            &MyApp::updateWindowTitle);
    connect(notes::Projects::instance(), &notes::Projects::openProjectRenamed, this,
            &MyApp::updateWindowTitle);
    setAcceptDrops(true);
    updateWindowTitle();
    // Reading the icon's eight sizes costs as much as laying out the whole home page, and the
    // desktop takes a window's icon at any time: it comes after the first frame.
    app::afterFirstPaint(this, [] { QApplication::setWindowIcon(appIcon()); });
}

MyApp::~MyApp()
{
    if (g_running == this)
        g_running = nullptr;
    // The pages go while the notes layer they show is still there; then the layer, writing what
    // they left on its way. Nothing is shown any more of what it reports meanwhile.
    disconnect(notes::Projects::instance(), nullptr, this, nullptr);
    disconnect(DataManager::events(), nullptr, this, nullptr);
    ui::Navigator *pages = std::exchange(m_navigator, nullptr);
    disconnect(pages, nullptr, this, nullptr);
    delete pages;
}

platform::OperatingSystem MyApp::operatingSystem() const
{
    return m_system.value_or(platform::currentOperatingSystem());
}

MainScreen *MyApp::home() const
{
    return static_cast<MainScreen *>(m_navigator->home());
}

void MyApp::updateWindowTitle()
{
    const ui::PageFrame *page = nullptr;
    for (int i = m_navigator->depth() - 1; i >= 0 && !page; --i)
        page = qobject_cast<const ui::PageFrame *>(m_navigator->layerAt(i));
    QStringList parts;
    // The home page's own title bar names the framework; the window names the project and the
    // app alone.
    if (page && page != m_navigator->home())
        parts.append(page->title());
    const QString project = notes::Projects::instance()->projectName();
    if (!project.isEmpty())
        parts.append(project);
    parts.append(QString::fromUtf8(kAppName));
    setWindowTitle(parts.join(QStringLiteral(" \u2013 ")));
}

void MyApp::openAtStart(const QString &file)
{
    home()->projectsMenu()->reopenLast();
    if (!file.isEmpty())
        openProjectFile(file);
}

void MyApp::openProjectFile(const QString &path)
{
    m_pendingProject = path;
    openPendingProject();
}

void MyApp::openPendingProject()
{
    if (m_pendingProject.isEmpty() || !qobject_cast<ui::PageFrame *>(m_navigator->top()))
        return;
    // The home page's projects control shows what comes of it.
    notes::Projects::instance()->open(std::exchange(m_pendingProject, QString()));
}

void MyApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_navigator->setGeometry(rect());
}

void MyApp::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedProject(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MyApp::dropEvent(QDropEvent *event)
{
    const QString path = droppedProject(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // The same way as a later start's file: a dialog open now is answered first.
    openProjectFile(QFileInfo(path).absoluteFilePath());
}

void MyApp::closeEvent(QCloseEvent *event)
{
    using Answer = screens::NotesDialog::LeaveAnswer;
    screens::NotesDialog *dialog =
        m_leaveAnswered ? nullptr : screens::NotesDialog::editedIn(m_navigator);
    if (!dialog) {
        Q_EMIT closing();
        event->accept();
        return;
    }
    event->ignore();
    dialog->askBeforeLeaving([this](Answer answer) {
        if (answer == Answer::Cancel)
            return;
        m_leaveAnswered = true;
        close();
    });
}

void MyApp::commitData(QSessionManager &manager)
{
    using Answer = screens::NotesDialog::LeaveAnswer;
    screens::NotesDialog *dialog =
        m_leaveAnswered ? nullptr : screens::NotesDialog::editedIn(m_navigator);
    // Without leave to ask, edits that were never saved stay unsaved, as a click outside the
    // dialog leaves them; every save made is on the disk before the session ends.
    if (dialog && manager.allowsInteraction()) {
        Answer answer = Answer::Discard;
        QEventLoop waiting;
        connect(dialog, &QObject::destroyed, &waiting, &QEventLoop::quit);
        bool answered = false;
        dialog->askBeforeLeaving([&](Answer given) {
            answer = given;
            answered = true;
            waiting.quit();
        });
        if (!answered)
            waiting.exec();
        manager.release();
        if (answer == Answer::Cancel) {
            manager.cancel();
            return;
        }
        m_leaveAnswered = true;
    }
    saveBeforeExit();
}

void MyApp::saveBeforeExit()
{
    notes::Projects::instance()->flush();
}
