#pragma once

#include "ui/InteractionLook.h"

#include <QAbstractButton>

namespace ui {

// A control for a title bar that shows a choice and opens a menu of the others: the current
// choice as white text with a small downward arrow after it, a rounded hover and press highlight,
// and a focus ring when reached from the keyboard. Text too long for its greatest width is elided
// in the middle, where two names of one family most often differ least.
class TitleMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit TitleMenuButton(QWidget *parent = nullptr);

    // The text it shows; the full text also goes to its tooltip after `toolTipPrefix`.
    void setChoice(const QString &text);
    QString choice() const { return text(); }
    // What the tooltip says before the choice ("Project: ").
    void setToolTipPrefix(const QString &prefix);
    // The widest it grows; longer text is elided.
    void setMaximumTextWidth(int width);

    // The text as drawn: the choice, elided when the control is too narrow for it.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The width `text` takes, in whole pixels, rounded up: the font's glyphs advance by fractions
    // of a pixel, and a width rounded down leaves the text a fraction short of room for itself.
    int textWidth(const QString &text) const;
    void updateToolTip();

    // State.
    QString m_toolTipPrefix;
    int m_maximumTextWidth = 240;
    InteractionLook m_look;
};

} // namespace ui
