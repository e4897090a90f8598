#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <utility>

namespace app {

// Runs `then` once, after `window` or a widget in it is first painted: the first frame is on the
// screen by then. For work that the first frame need not wait for. A window that is not painted
// within `latest` (started minimised, say) runs it then all the same.
inline void afterFirstPaint(QWidget *window, std::function<void()> then,
                            std::chrono::milliseconds latest = std::chrono::seconds(2))
{
    class Watcher final : public QObject {
    public:
        Watcher(QWidget *window, std::function<void()> then, std::chrono::milliseconds latest)
            : QObject(window)
            , m_window(window)
            , m_then(std::move(then))
        {
            QTimer::singleShot(latest, this, [this] { run(); });
        }

    private:
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType() &&
                static_cast<QWidget *>(watched)->window() == m_window) {
                QCoreApplication::instance()->removeEventFilter(this);
                // Queued: the paint this event starts is flushed to the screen before it runs.
                // Then queued once more, behind whatever the first frame's turn queued itself
                // (its follow-up updates, a watcher's note that the frame is up): deferred work
                // that takes a while would otherwise still stand between the frame and them.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        QMetaObject::invokeMethod(
                            this, [this] { run(); }, Qt::QueuedConnection);
                    },
                    Qt::QueuedConnection);
            }
            return QObject::eventFilter(watched, event);
        }

        void run()
        {
            if (!m_then)
                return;
            QCoreApplication::instance()->removeEventFilter(this);
            std::exchange(m_then, nullptr)();
            deleteLater();
        }

        QWidget *m_window;
        std::function<void()> m_then;
    };
    QCoreApplication::instance()->installEventFilter(new Watcher(window, std::move(then), latest));
}

} // namespace app
