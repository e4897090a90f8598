#pragma once

#include "notes/ProjectTypes.h"
#include "ui/AlertDialog.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QTextDocument;

namespace ui {
class GrowingTextEdit;
}

namespace screens {

class VersionDialog;

// A step's versions in a project, over its notes dialog: the current one first, then the earlier
// ones the project keeps, newest first, each with who saved it, when, and its first line.
// Choosing one opens it, marked against the current text, with the way to bring it back.
class HistoryDialog : public ui::AlertDialog {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 560;

    // `edited`: the notes dialog below holds typing that is not saved, which a restore would
    // replace, so no version can be restored from here.
    HistoryDialog(const QString &stepTitle, const notes::StepState &state, bool edited,
                  QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    // Opens the version in row `row` (0 is the current one) over the list.
    VersionDialog *openVersion(int row);

    // The first line of a version's text as the list shows it.
    static QString firstLineOf(const QString &text);

Q_SIGNALS:
    // "Restore this version" was pressed on the version holding `text`.
    void restoreRequested(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitList();

    // Widgets.
    QListWidget *m_list;
    QPointer<VersionDialog> m_open;
    // State.
    QList<notes::StepRevision> m_versions; // current first, then the earlier ones
    bool m_edited;
};

// One version of a step: its text with what differs from the current text marked, words only
// in this version underlined on green, words only in the current one struck through on red.
class VersionDialog : public ui::AlertDialog {
    Q_OBJECT
public:
    VersionDialog(const notes::StepRevision &version, const QString &current, bool isCurrent,
                  bool edited, QWidget *parent = nullptr);

    // Writes into `document` the text `version` with its differences from `current` marked.
    // Plain text: nothing in either is read as markup.
    static void markDifferences(QTextDocument *document, const QString &current,
                                const QString &version);

Q_SIGNALS:
    void restoreRequested(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitText();

    // Widgets.
    QLabel *m_legend;
    ui::GrowingTextEdit *m_text;
};

// What the notes dialog's "History" control opens over `context`: in a project, the step's
// HistoryDialog, whose restore calls `restore`; with My notes, which keep no versions, an alert
// that says how to keep them. Null when `context` lies on no stack.
ui::AlertDialog *showHistory(QWidget *context, const QString &stepTitle,
                             const std::optional<notes::StepState> &project, bool edited,
                             const std::function<void(const QString &)> &restore);

} // namespace screens
