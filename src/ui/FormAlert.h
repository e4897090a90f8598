#pragma once

#include "ui/AlertDialog.h"

class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ui {

// An alert that asks for a few values: labelled one-line fields, chosen values and boxes to tick
// stacked in its content, a grey note and a red problem under them, "Cancel" and an accepting
// action. Enter accepts from any field, Esc or a click outside cancels. While there is a problem
// the accepting action cannot be pressed. The first field has the focus when the alert opens.
class FormAlert : public AlertDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 400;

    FormAlert(const QString &title, const QString &acceptText, QWidget *parent = nullptr);

    // A one-line input under `label`.
    QLineEdit *addTextField(const QString &label);
    // A value chosen elsewhere (a folder), shown under `label` and shortened in its middle when
    // it is too long, with a button beside it that chooses it.
    struct Choice {
        QLabel *value;
        QAbstractButton *button;
    };
    Choice addChoice(const QString &label, const QString &buttonText);
    // A box to tick, `text` beside it; Space ticks it, Enter still accepts.
    QCheckBox *addCheckBox(const QString &text);

    // A line of explanation under the fields; the empty text hides it.
    void setNote(const QString &text);
    // What stands in the way of accepting, in red; the empty text hides it. While it shows, or
    // while `setAcceptable(false)` holds, the accepting action is disabled.
    void setProblem(const QString &text);
    void setAcceptable(bool acceptable);

    QAbstractButton *acceptAction() const { return m_accept; }
    QAbstractButton *cancelAction() const { return m_cancel; }
    QLabel *noteLabel() const { return m_note; }
    QLabel *problemLabel() const { return m_problem; }

Q_SIGNALS:
    // The accepting action was pressed (or Enter) while it could be; the owner closes the alert.
    void accepted();

private:
    void updateAccept();
    // The gap that parts a new row from the one above it.
    void startRow();
    QLabel *addCaption(const QString &text);

    // Widgets.
    QWidget *m_form;
    QVBoxLayout *m_fields;
    QLabel *m_note;
    QLabel *m_problem;
    QAbstractButton *m_cancel;
    QAbstractButton *m_accept;
    // State.
    bool m_acceptable = true;
    bool m_hasField = false;
};

} // namespace ui
