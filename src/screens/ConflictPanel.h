#pragma once

#include "notes/ProjectTypes.h"

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace ui {
class RaisedButton;
}

namespace screens {

// A small raised button in the theme's colour for a choice inside the notes dialog, its label on
// one line: the few words of such a choice never wrap into a taller button than the room the
// dialog leaves for it.
ui::RaisedButton *makeChoiceButton(const QString &text, const QString &objectName,
                                   QWidget *parent = nullptr);
// Once the label of such a button changed.
void keepOnOneLine(ui::RaisedButton *button);

// The versions of a step in conflict, each under who saved it and when, with "Keep this one"
// under each and "Keep both" below them all: a conflict settled with one choice. Side by side
// where the width allows, one above the other otherwise. The texts are shown as they are, plain;
// nothing is added to them.
class ConflictPanel : public QWidget {
    Q_OBJECT
public:
    // Each version at least this wide beside another, or they go one above the other.
    static constexpr int kLeastSideBySideWidth = 240;

    explicit ConflictPanel(const notes::StepState &state, QWidget *parent = nullptr);

    // The control that keeps version `index` (0 the current one); null past the last.
    ui::RaisedButton *keepButton(int index) const;
    ui::RaisedButton *keepBothButton() const { return m_keepBoth; }
    // Whether the versions lie side by side at `width`.
    bool sideBySideAt(int width) const;

Q_SIGNALS:
    // The user chose to keep `text` as the step's one text.
    void keepChosen(const QString &text);
    // The versions went from one arrangement to the other: the panel's height changed.
    void arrangementChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // Widgets.
    QBoxLayout *m_versions;
    QList<ui::RaisedButton *> m_keep;
    ui::RaisedButton *m_keepBoth;
};

} // namespace screens
