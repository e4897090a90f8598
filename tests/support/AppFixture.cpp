#include "support/AppFixture.h"

#include "notes/Projects.h"
#include "ui/PageFrame.h"

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

AppFixture::AppFixture(QSize size, bool phone)
{
    m_window = std::make_unique<MyApp>(
        nullptr, phone ? std::optional(platform::OperatingSystem::Other) : std::nullopt);
    m_window->resize(size);
    m_window->show();
    // A real X server on a loaded machine, with a window manager that maps the window in its own
    // time, may take longer than Qt's default wait: it returns as soon as the window is shown.
    if (!QTest::qWaitForWindowExposed(m_window.get(), kWindowWaitMs))
        qWarning("the test window was never exposed");
    settle();
}

AppFixture::~AppFixture()
{
    m_window.reset();
    settle();
    // The next window starts on My notes, as a first run does: with a notes layer of its own, or
    // with the program's, closed here.
    if (notes::Projects *layer = notes::Projects::instance()) {
        layer->resetForTesting();
        layer->setFileOperationsFactoryForTesting({});
    }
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
    kittest::settle();
}

bool AppFixture::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const bool met = QTest::qWaitFor(condition, timeoutMs);
    settle();
    return met;
}

void AppFixture::click(QWidget *widget, QPoint pos)
{
    kittest::click(widget, pos);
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
