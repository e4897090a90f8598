#pragma once

#include "ui/PageFrame.h"

#include <QList>
#include <QRgb>

class QBoxLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace ui {
class Card;
class HtmlView;
class ImageView;
class RaisedButton;
} // namespace ui

namespace screens {

// The page of one half of the framework: its description in a card between the two ends of an
// arrow, and the buttons of its three steps. State 1 is the current state; any other value
// shows the desired state.
class StateScreen : public ui::PageFrame {
    Q_OBJECT
public:
    static void start(QWidget *context, int state);

    explicit StateScreen(int state, QWidget *parent = nullptr);

    ui::RaisedButton *getButton(const QString &title, QRgb color, int step);
    void goToStepScreen(int step);

    // The inset of the content: a tenth of the window's height, in logical pixels.
    static double padding(const QWidget *context);
    // The shortest decimal form that reads back as the same double, always with a fraction.
    static QString formatPadding(double value);

    int state() const { return m_state; }

protected:
    void relayout() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitCardToView();

    const int m_state;

    // Widgets.
    ui::Card *m_card = nullptr;
    ui::HtmlView *m_text = nullptr;
    ui::ImageView *m_startArrow = nullptr;
    ui::ImageView *m_endArrow = nullptr;
    QWidget *m_group = nullptr;
    QBoxLayout *m_sequence = nullptr;
    QHBoxLayout *m_groupRow = nullptr;
    QVBoxLayout *m_contentColumn = nullptr;
    QScrollArea *m_scroll = nullptr;
};

} // namespace screens
