#pragma once

#include "support/Idle.h"
#include "ui/Motion.h"

#include <QApplication>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

// What every widget test needs, with nothing above the kit: clicks, posted work, geometry.
namespace kittest {

// Lets everything pending run until the application is idle (see support::runUntilIdle); a
// test whose application never comes to rest fails here.
inline void settle()
{
    if (!support::runUntilIdle())
        QTest::qFail("the application did not come to rest", __FILE__, __LINE__);
}

// A left click at `pos` in `widget` coordinates (its centre by default), then settle().
inline void click(QWidget *widget, QPoint pos = {})
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos.isNull() ? widget->rect().center() : pos);
    settle();
}

// Where a widget lies in another one's coordinates.
inline QRect geometryIn(const QWidget *widget, const QWidget *ancestor)
{
    return {widget->mapTo(ancestor, QPoint(0, 0)), widget->size()};
}

// A picture of `size` in one colour, red, as the PNG file p.png in `dir`.
inline QString writePicture(const QTemporaryDir &dir, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QString path = dir.filePath(QStringLiteral("p.png"));
    image.save(path);
    return path;
}

// A white surface with what it holds, as one picture.
inline QImage onWhite(QWidget *surface)
{
    QPalette pal = surface->palette();
    pal.setColor(QPalette::Window, Qt::white);
    surface->setPalette(pal);
    surface->setAutoFillBackground(true);
    return surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The application's style with its animations stopped, so every transition is final at once.
inline void stopAnimations(QApplication &app)
{
    const QPalette palette = app.palette();
    auto *style = new ui::AnimationStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    style->setDuration(0);
    app.setStyle(style);
    app.setPalette(palette);
}

} // namespace kittest

// A QtTest main() for the kit's own tests: the offscreen platform and no animations.
#define VOQ_KIT_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                   \
        QApplication app(argc, argv);                                                              \
        kittest::stopAnimations(app);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
