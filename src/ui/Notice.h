#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace ui {

// A short message at the bottom of the window that blocks nothing: it goes by itself after a
// while, or at once when clicked.
class Notice : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleMs = 6000;

    explicit Notice(QWidget *parent);

    void showText(const QString &text);
    QString text() const;
    // Keeps it centred along the bottom edge of its parent.
    void reposition();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // Widgets.
    QLabel *m_label;
    // State.
    QTimer m_timer;
};

} // namespace ui
