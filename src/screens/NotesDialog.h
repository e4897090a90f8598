#pragma once

#include "ui/AlertDialog.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace notes {
class StepEdit;
}

namespace ui {
class BorderBox;
class GrowingTextEdit;
class Navigator;
} // namespace ui

namespace screens {

class SharedNotesPanel;
struct AbandonedNotes;

// The notes dialog of a step page: the step's notes in a multi-line input, "Save" and "Cancel".
// It grows with the window up to a comfortable width for writing, and with its text up to the
// window's height, beyond which the text scrolls inside the input.
class NotesDialog : public ui::AlertDialog {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 640;
    // The size of the step pages' body text: the notes are written at the size the page that
    // opens the dialog is read at.
    static constexpr int kTextPixelSize = 18;
    // Even an empty input is a box of this many lines: a place to write, not a one-line field.
    static constexpr int kMinimumLines = 5;

    enum class LeaveAnswer { Save, Discard, Cancel };

    NotesDialog(int step, const QString &title, const QString &notes, QWidget *parent = nullptr);

    int step() const { return m_step; }
    // Whether the input holds a text other than the one the dialog opened with.
    bool isEdited() const;
    // Hands the input's text to DataManager::saveNotes, without waiting for the file, and
    // closes the dialog.
    void save();
    // Takes back what an earlier dialog on this step held when it closed without Save.
    void restore(const AbandonedNotes &notes);

    // Asks "Save your notes on <step>?" over the dialog, with Save (which saves and closes the
    // dialog), Discard and Cancel. A click outside the question or the back action answers
    // Cancel. Asked again while the question is up, the one question answers both.
    void askBeforeLeaving(const std::function<void(LeaveAnswer)> &answered);

    // The notes dialog on the stack of `navigator` whose text was edited; null when none is.
    static NotesDialog *editedIn(const ui::Navigator *navigator);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void answer(LeaveAnswer choice);
    void showHistory();
    void restoreVersion(const QString &text);
    void saveText(const QString &text);
    void fitInput();
    void showFocus(bool focused);

    // Widgets.
    ui::GrowingTextEdit *m_input;
    ui::BorderBox *m_frame;
    QWidget *m_content;                   // the frame, or in a shared project the panel around it
    SharedNotesPanel *m_shared = nullptr; // the panel, in a shared project
    QPointer<ui::AlertDialog> m_prompt;
    QPointer<ui::Navigator> m_navigator; // the stack it was pushed on
    // State.
    // In a project others may change too, the step may change on disk while the user writes:
    // this holds the version the dialog opened with, and says when another arrives.
    notes::StepEdit *m_edit;
    const int m_step;
    const QString m_title;
    const QString m_initial;
    QList<std::function<void(LeaveAnswer)>> m_waiting;
    // Saved, or let go of by the user's answer: nothing to offer back when it closes.
    bool m_settled = false;
};

} // namespace screens
