#pragma once

#include <QPlainTextEdit>
#include <QTimer>

#include <vector>

class QScrollArea;
class QPainter;
class QTextBlock;

namespace ui {

// A multi-line text input without a line limit: instead of scrolling itself it grows with its
// text, so the scrolling area around it (if any) scrolls instead, following the text cursor.
// Enter always starts a new line.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(QWidget *parent = nullptr);

    // The text exactly as typed. (QPlainTextEdit::toPlainText() turns non-breaking spaces into
    // plain ones, which would change a user's text behind their back.)
    QString text() const;
    void setText(const QString &text);

    // Grows no taller than `height`; a longer text scrolls inside the input itself. Unbounded
    // until set.
    void setMaximumGrowth(int height);
    // However short its text, it is as tall as `lines` lines: room to write in. One until set.
    void setMinimumLines(int lines);
    // The line along the bottom edge that says "you can type here"; the owner may frame the
    // input its own way instead.
    void setUnderlined(bool underlined);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Inserts at the cursor, keeping the break that ended the paragraph it lands in.
    void insertLines(const QString &text);
    int contentHeight() const;
    // The text's height, up to `limit`: a long text is measured only as far as it can show.
    qreal textHeight(qreal limit) const;
    void invalidateHeight();
    qreal estimatedHeight(const QTextBlock &block) const;
    qreal measuredSoFar() const;
    void takeMeasured(const QTextBlock &block) const;
    void measureSlice();
    bool measuresInSlices() const;
    void paintLongText(QPainter &painter, const QRect &exposed);
    void updateScrolling();
    QScrollArea *enclosingScrollArea() const;
    // The area around it scrolls instead of the input, so it has to follow the text cursor.
    void revealCursor();

    // State.
    int m_maximumGrowth = QWIDGETSIZE_MAX;
    int m_minimumLines = 1;
    bool m_underlined = true;
    // The height last measured; every layout pass asks several times, the text changes less.
    mutable int m_cachedHeight = -1;
    // A long text, measured in slices: the first blocks at their height, the rest estimated.
    mutable int m_measuredBlocks = 0;
    mutable qreal m_measuredHeight = 0;
    mutable std::vector<qreal> m_blockTops; // of each measured block, from the text's top
    mutable qreal m_estimatedRest = -1;     // not estimated yet
    // What the estimate of a line's height reads, taken as the rest is estimated.
    struct Estimate {
        qreal charWidth = 1;
        qreal lineWidth = 1;
        qreal lineSpacing = 1;
    };
    mutable Estimate m_estimate;
    mutable QTimer m_measuring;
};

} // namespace ui
