#pragma once

#include <QWidget>

class QLabel;

namespace ui {
class RaisedButton;
}

namespace notes {
class StepEdit;
}

namespace screens {

// The notes dialog's content in a project that others may change too: above the input, for a
// step in conflict the notice and its versions to choose from (ConflictPanel), and the line that
// says so when the step changes on disk while the user writes, with a button to see the other
// version. The user's text in the input is never touched.
class SharedNotesPanel : public QWidget {
    Q_OBJECT
public:
    // `input` is the dialog's own input, framed as it likes; it goes below the lines.
    SharedNotesPanel(notes::StepEdit *edit, QWidget *input, QWidget *parent = nullptr);

    // The height the lines shown above the input take at `width`, with their gaps.
    int heightAbove(int width) const;

Q_SIGNALS:
    // A line above the input came or went: the room left to the input changed.
    void linesChanged();
    // For a step in conflict, the user chose the one text to keep.
    void keepChosen(const QString &text);

private:
    void showChange(const QString &line, const QString &notes);

    // Widgets.
    QLabel *m_notice;
    QWidget *m_conflict = nullptr; // the versions, for a step in conflict
    QLabel *m_changed;
    ui::RaisedButton *m_showOther;
    QLabel *m_other;
};

} // namespace screens
