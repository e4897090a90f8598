#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QWidget>

class QVBoxLayout;

namespace ui {

class TextRow;

// A menu that pops up at an anchor (an icon) and hands the integer of the chosen entry to
// triggered(). A click outside or Esc dismisses it without a choice. It deletes itself when
// closed. The arrow keys move between the entries and Enter or Space chooses one; opened by a key,
// it starts with the first entry under the keys.
class PopupMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinWidth = 112;

    explicit PopupMenu(QWidget *anchor);

    TextRow *addEntry(const QString &text, int value, const QFont &font, const QColor &color,
                      int height);
    QList<TextRow *> entries() const { return m_entries; }
    // Shows the menu next to its anchor, inside the anchor's screen.
    void popup();

Q_SIGNALS:
    void triggered(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // Widgets.
    QWidget *m_anchor;
    QVBoxLayout *m_column;
    QList<TextRow *> m_entries;
};

} // namespace ui
