#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

namespace app {

// Runs `then` once, on the turn of the event loop after `window` or a widget in it is first
// painted: the first frame is on the screen by then. For work that the first frame need not wait
// for.
inline void afterFirstPaint(QWidget *window, std::function<void()> then)
{
    class Watcher final : public QObject {
    public:
        Watcher(QWidget *window, std::function<void()> then)
            : QObject(window)
            , m_window(window)
            , m_then(std::move(then))
        {}

    private:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget *>(watched)->window() == m_window) {
                QCoreApplication::instance()->removeEventFilter(this);
                // Queued: the paint this event starts is flushed to the screen before it runs.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        m_then();
                        deleteLater();
                    },
                    Qt::QueuedConnection);
            }
            return QObject::eventFilter(watched, event);
        }

        QWidget *m_window;
        std::function<void()> m_then;
    };
    QCoreApplication::instance()->installEventFilter(new Watcher(window, std::move(then)));
}

} // namespace app
