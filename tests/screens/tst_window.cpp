// The window as the desktop sees it: the icon, the desktop entry it belongs to, and a title that
// names the page the user has open, followed through clicks on the real pages.
#include "support/AppFixture.h"
#include "support/TempDataHome.h"

#include "content/ContentsManager.h"
#include "ui/ImageView.h"
#include "ui/PageFrame.h"
#include "ui/TextRow.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmapCache>
#include <QSet>

using content::ContentsManager;

namespace {

// The icon theme's sizes, each of which the window's icon must carry as drawn, not scaled.
constexpr std::array<int, 8> kIconSizes{16, 24, 32, 48, 64, 128, 256, 512};
constexpr int kSmallestIcon = 16;

const QString kApp = QStringLiteral("VOQ Guide");

QString titled(const QString &page)
{
    return page + u" \u2013 " + kApp;
}

// What a user clicks, on whatever is on top: a part by its object name, or with "row:" a
// drawer row by its text.
QWidget *target(const AppFixture &app, const QString &what)
{
    static const QString row = QStringLiteral("row:");
    if (!what.startsWith(row))
        return part(app.top(), what);
    const QString text = what.mid(row.size());
    for (auto *candidate : app.top()->findChildren<ui::TextRow *>()) {
        if (candidate->text().trimmed() == text)
            return candidate;
    }
    return nullptr;
}

// Each click changes the layer on top, some of them only once the store has answered.
bool clickThrough(AppFixture &app, const QStringList &path)
{
    for (const QString &what : path) {
        QWidget *widget = target(app, what);
        if (!widget) {
            qWarning("nothing to click named %s", qPrintable(what));
            return false;
        }
        const QWidget *before = app.top();
        AppFixture::click(widget);
        if (!AppFixture::waitFor([&] { return app.top() != before; })) {
            qWarning("clicking %s opened or closed nothing", qPrintable(what));
            return false;
        }
    }
    return true;
}

} // namespace

class TestWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void identity_matchesTheDesktopEntry();
    void icon_carriesEverySizeAndTheSixStepColours();
    void title_namesTheOpenPage_data();
    void title_namesTheOpenPage();
    void title_followsTheStackBackToHome();
    void pictureCache_holdsTheLargestPagesPictures();
};

void TestWindow::identity_matchesTheDesktopEntry()
{
    // The installed entry is <id>.desktop; the desktop pairs the window with it by this name.
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral(VOQ_APP_ID));
    AppFixture app({1280, 800});
    QVERIFY(!app.window().windowIcon().isNull());
    QCOMPARE(app.window().windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QCOMPARE(app.window().windowTitle(), kApp);
}

void TestWindow::icon_carriesEverySizeAndTheSixStepColours()
{
    const QIcon icon = MyApp::appIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : kIconSizes) {
        const QSize size(side, side);
        QVERIFY2(sizes.contains(size), qPrintable(QStringLiteral("no %1 px icon").arg(side)));
        QCOMPARE(icon.pixmap(size).deviceIndependentSize().toSize(), size);
    }

    // Legible at the smallest size: every step's own colour is there in pixels of its own,
    // exactly the catalogue's, not a blend of neighbours.
    const QImage small = icon.pixmap(QSize(kSmallestIcon, kSmallestIcon))
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < small.height(); ++y) {
        for (int x = 0; x < small.width(); ++x)
            colours.insert(small.pixel(x, y));
    }
    for (const QRgb step : ContentsManager::colors())
        QVERIFY2(colours.contains(step),
                 qPrintable(QStringLiteral("no pixel of #%1").arg(step, 8, 16, QLatin1Char('0'))));
}

void TestWindow::title_namesTheOpenPage_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("home") << QStringList() << kApp;
    QTest::newRow("step region") << QStringList{QStringLiteral("region_Ideate")}
                                 << titled(QStringLiteral("Ideate"));
    QTest::newRow("state region") << QStringList{QStringLiteral("region_Desired State")}
                                  << titled(QStringLiteral("Desired State"));
    QTest::newRow("step of a state page")
        << QStringList{QStringLiteral("region_Current State"), QStringLiteral("stepButton_Frame")}
        << titled(QStringLiteral("Frame"));
    // Overlays leave the title to the page under them.
    QTest::newRow("drawer over home") << QStringList{QStringLiteral("leadingButton")} << kApp;
    QTest::newRow("notes dialog over a step page")
        << QStringList{QStringLiteral("region_Translate"), QStringLiteral("addNotes")}
        << titled(QStringLiteral("Translate"));
    QTest::newRow("report from the drawer")
        << QStringList{QStringLiteral("leadingButton"), QStringLiteral("row:VOQ Report")}
        << titled(QStringLiteral("VOQ Report"));
    QTest::newRow("step from the drawer")
        << QStringList{QStringLiteral("leadingButton"), QStringLiteral("row:Discover")}
        << titled(QStringLiteral("Discover"));
}

void TestWindow::title_namesTheOpenPage()
{
    QFETCH(QStringList, path);
    QFETCH(QString, title);

    TempDataHome home;
    QVERIFY(home.isValid());
    AppFixture app({1280, 800});
    QVERIFY(clickThrough(app, path));
    QCOMPARE(app.window().windowTitle(), title);
}

void TestWindow::title_followsTheStackBackToHome()
{
    TempDataHome home;
    QVERIFY(home.isValid());
    AppFixture app({1280, 800});
    QVERIFY(clickThrough(
        app, {QStringLiteral("region_Current State"), QStringLiteral("stepButton_Define")}));
    QCOMPARE(app.window().windowTitle(), titled(QStringLiteral("Define")));
    QVERIFY(clickThrough(app, {QStringLiteral("leadingButton")}));
    QCOMPARE(app.window().windowTitle(), titled(QStringLiteral("Current State")));
    QVERIFY(clickThrough(app, {QStringLiteral("leadingButton")}));
    QCOMPARE(app.window().windowTitle(), kApp);
}

// On a 4K screen a page's picture alone is more than the toolkit's default pixmap cache holds,
// so every page opened would decode its picture afresh: the application's cache holds those of
// a few pages at that size.
void TestWindow::pictureCache_holdsTheLargestPagesPictures()
{
    TempDataHome home;
    QVERIFY(home.isValid());
    AppFixture app({3840, 2160});
    QVERIFY(clickThrough(app, {QStringLiteral("region_Ideate")}));
    const auto *picture = part<ui::ImageView>(app.top(), QStringLiteral("stepImage"));
    QVERIFY(picture);
    const QSizeF pixels = QSizeF(picture->pictureRect().size()) * picture->devicePixelRatioF();
    const qint64 kb = qint64(pixels.width() * pixels.height()) * 4 / 1024;
    constexpr int kPages = 4;
    QVERIFY2(
        QPixmapCache::cacheLimit() >= kPages * kb,
        qPrintable(
            QStringLiteral("%1 kB for pictures of %2 kB").arg(QPixmapCache::cacheLimit()).arg(kb)));
}

VOQ_TEST_MAIN(TestWindow)
#include "tst_window.moc"
