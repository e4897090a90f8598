#include "support/AppFixture.h"

#include "tools/DeviceManager.h"
#include "ui/PageFrame.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

AppFixture::AppFixture(QSize size, bool phone)
{
    m_window = std::make_unique<MyApp>(
        nullptr, phone ? std::optional(platform::OperatingSystem::Other) : std::nullopt);
    m_window->resize(size);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the test window was never exposed");
    settle();
}

AppFixture::~AppFixture()
{
    m_window.reset();
    settle();
}

void AppFixture::resize(QSize size)
{
    m_window->resize(size);
    settle();
}

QString AppFixture::topTitle() const
{
    auto *page = qobject_cast<ui::PageFrame *>(top());
    return page ? page->title() : QString();
}

void AppFixture::settle()
{
    // Layout requests can post further ones (a picture whose width follows its new height).
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

bool AppFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    settle();
    return true;
}

void AppFixture::click(QWidget *widget, QPoint pos)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos.isNull() ? widget->rect().center() : pos);
    settle();
}

void AppFixture::wheelToEnd(QWidget *viewport, const QScrollBar *bar)
{
    const QPointF centre = viewport->rect().center();
    for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i) {
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &wheel);
    }
    settle();
}

QRect geometryIn(const QWidget *widget, const QWidget *ancestor)
{
    return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}
