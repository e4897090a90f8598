#pragma once

#include <QPlainTextEdit>

class QScrollArea;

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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Inserts at the cursor, keeping the break that ended the paragraph it lands in.
    void insertLines(const QString &text);
    int contentHeight() const;
    QScrollArea *enclosingScrollArea() const;
    // The area around it scrolls instead of the input, so it has to follow the text cursor.
    void revealCursor();
};

} // namespace ui
