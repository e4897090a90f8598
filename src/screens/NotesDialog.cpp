#include "screens/NotesDialog.h"

#include "notes/DataManager.h"
#include "notes/SharedNotes.h"
#include "screens/HistoryPanel.h"
#include "screens/NotesNotices.h"
#include "screens/SharedNotesPanel.h"
#include "ui/BorderBox.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/TextRow.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QPalette>

namespace screens {

namespace {
constexpr int kFrameWidth = 1;
constexpr int kFocusedFrameWidth = 2;
constexpr qreal kFrameRadius = 8;
constexpr int kFramePadding = 4;
const QColor kFrameColor(0, 0, 0, 60);
constexpr int kHistoryRowHeight = 36;
const QColor kHistoryInk(0xFF007AFF); // the alert's own action blue

// A step in conflict opens with every version's text one after the other, nothing added: one
// text to make of them, which Save keeps.
QString openingText(const notes::StepEdit &edit, const QString &notes)
{
    return edit.inConflict() ? notes::bothTexts(*edit.openedWith()) : notes;
}
} // namespace

NotesDialog::NotesDialog(int step, const QString &title, const QString &notes, QWidget *parent)
    : ui::AlertDialog(title, nullptr, parent)
    , m_input(new ui::GrowingTextEdit)
    , m_frame(new ui::BorderBox(kFrameColor, kFocusedFrameWidth, kFrameRadius))
    , m_content(m_frame)
    , m_edit(new notes::StepEdit(step, this))
    , m_step(step)
    , m_title(title)
    , m_initial(openingText(*m_edit, notes))
{
    setObjectName(QStringLiteral("notesDialog"));
    setMaximumBoxWidth(kMaximumWidth);
    // The input waits to be chosen, and Enter is the new line it types once it is.
    setInitialFocus(box());
    setEnterPressesDefault(false);

    m_input->setObjectName(QStringLiteral("notesInput"));
    m_input->setAccessibleName(QStringLiteral("Notes"));
    QFont f = m_input->font();
    f.setPixelSize(kTextPixelSize);
    m_input->setFont(f);
    m_input->setMinimumLines(kMinimumLines);
    // The frame says where to type, at rest and in focus.
    m_input->setUnderlined(false);
    // Measured only once the dialog knows its room (resizeEvent): a long text is never laid
    // out in full.
    m_input->setMaximumGrowth(0);
    m_input->setText(m_initial);
    m_input->installEventFilter(this);

    // Room inside for the focused line, which is the wider one.
    m_frame->setObjectName(QStringLiteral("notesFrame"));
    m_frame->setContent(m_input, kFramePadding);
    // The whole frame says "type here", so a click anywhere inside it puts the cursor in the text.
    m_frame->setPressesReachContent(true);
    showFocus(false);
    if (m_edit->isShared()) {
        m_shared = new SharedNotesPanel(m_edit, m_frame);
        m_content = m_shared;
        // A line that appears while the user writes takes its room from the input, not from
        // the window.
        connect(m_shared, &SharedNotesPanel::linesChanged, this, &NotesDialog::fitInput);
        connect(m_shared, &SharedNotesPanel::keepChosen, this, &NotesDialog::saveText);
    }
    setContent(m_content);

    // The step's versions, beside the notes rather than among them or the two actions.
    auto *history = new ui::TextRow(QStringLiteral("History"), kHistoryRowHeight);
    history->setObjectName(QStringLiteral("history"));
    history->setTextColor(kHistoryInk);
    setFooter(history);
    connect(history, &QAbstractButton::clicked, this, &NotesDialog::showHistory);

    QAbstractButton *saveButton = addAction(QStringLiteral("Save"), ActionStyle::Default);
    saveButton->setObjectName(QStringLiteral("save"));
    QAbstractButton *cancel = addAction(QStringLiteral("Cancel"), ActionStyle::Destructive);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(saveButton, &QAbstractButton::clicked, this, &NotesDialog::save);
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (ui::Navigator *n = ui::Navigator::of(this))
            n->pop();
    });
}

bool NotesDialog::isEdited() const
{
    return m_input->text() != m_initial;
}

void NotesDialog::save()
{
    saveText(m_input->text());
}

void NotesDialog::saveText(const QString &text)
{
    // Handed to the store without waiting for the file, against the step as the dialog opened
    // with it; the dialog closes at once.
    m_settled = true;
    const QFuture<QStringList> others = m_edit->save(text);
    ui::Navigator *n = ui::Navigator::of(this);
    if (n)
        tellOfConflictingSave(n, m_title, others);
    if (n && n->top() == this)
        n->pop();
}

void NotesDialog::showHistory()
{
    screens::showHistory(this, m_title, m_edit->base(), isEdited(),
                         [this](const QString &text) { restoreVersion(text); });
}

void NotesDialog::restoreVersion(const QString &text)
{
    // The version goes in as if typed over what the dialog opened with (it is offered only
    // while nothing else was typed) and is saved as every Save is: a new version, merged with
    // what others saved meanwhile.
    ui::Navigator *n = ui::Navigator::of(this);
    while (n && n->top() != this && n->depth() > 1)
        n->pop();
    m_input->setText(text);
    save();
}

void NotesDialog::restore(const AbandonedNotes &notes)
{
    m_input->setText(notes.text);
    m_edit->resumeFrom(notes.project, notes.openedWith);
}

void NotesDialog::changeEvent(QEvent *event)
{
    ui::AlertDialog::changeEvent(event);
    if (event->type() != QEvent::ParentChange)
        return;
    // Popped (by Cancel, the back action or a click outside) with a text of its own: the text
    // goes, as it always did, but the window offers it back for a while.
    if (auto *nav = qobject_cast<ui::Navigator *>(parentWidget())) {
        m_navigator = nav;
    } else if (m_navigator && !m_settled && isEdited()) {
        m_settled = true;
        offerUndo(m_navigator,
                  {m_step, m_title, m_input->text(), m_edit->openedWith(), m_edit->store()});
    }
}

void NotesDialog::askBeforeLeaving(const std::function<void(LeaveAnswer)> &answered)
{
    m_waiting.append(answered);
    if (m_prompt)
        return;
    ui::Navigator *nav = ui::Navigator::of(this);
    if (!nav) {
        answer(LeaveAnswer::Discard);
        return;
    }
    // What is at stake, under the question; the focus starts on Save, so Enter keeps the notes.
    auto *prompt = new ui::AlertDialog(
        u"Save your notes on " + m_title + u'?',
        messageLabel(u"You typed notes on " + m_title + u" that are not saved."));
    prompt->setObjectName(QStringLiteral("savePrompt"));
    const struct {
        const char *text;
        const char *name;
        ActionStyle style;
        LeaveAnswer answer;
    } actions[] = {
        {"Save", "promptSave", ActionStyle::Default, LeaveAnswer::Save},
        {"Discard", "promptDiscard", ActionStyle::Destructive, LeaveAnswer::Discard},
        {"Cancel", "promptCancel", ActionStyle::Normal, LeaveAnswer::Cancel},
    };
    for (const auto &a : actions) {
        QAbstractButton *button = prompt->addAction(QString::fromLatin1(a.text), a.style);
        button->setObjectName(QString::fromLatin1(a.name));
        connect(button, &QAbstractButton::clicked, this,
                [this, choice = a.answer] { answer(choice); });
    }
    // Gone by a click outside it or the back action: nothing was chosen, so nothing goes.
    // QWidget's destructor says so before QPointer lets go: the prompt is no AlertDialog any
    // more, so it is let go of here and neither cast nor popped.
    connect(prompt, &QObject::destroyed, this, [this] {
        m_prompt.clear();
        answer(LeaveAnswer::Cancel);
    });
    m_prompt = prompt;
    nav->push(prompt, ui::Navigator::LayerKind::Overlay);
}

void NotesDialog::answer(LeaveAnswer choice)
{
    const QList<std::function<void(LeaveAnswer)>> waiting = std::exchange(m_waiting, {});
    if (waiting.isEmpty())
        return;
    if (ui::AlertDialog *prompt = m_prompt.data()) {
        m_prompt.clear();
        prompt->disconnect(this);
        ui::Navigator *nav = ui::Navigator::of(prompt);
        if (nav && nav->top() == prompt)
            nav->pop();
    }
    if (choice == LeaveAnswer::Save)
        save();
    else if (choice == LeaveAnswer::Discard)
        m_settled = true;
    for (const auto &answered : waiting)
        answered(choice);
}

NotesDialog *NotesDialog::editedIn(const ui::Navigator *navigator)
{
    for (int i = navigator->depth() - 1; i >= 0; --i) {
        auto *dialog = qobject_cast<NotesDialog *>(navigator->layerAt(i));
        if (dialog && dialog->isEdited())
            return dialog;
    }
    return nullptr;
}

void NotesDialog::resizeEvent(QResizeEvent *event)
{
    ui::AlertDialog::resizeEvent(event);
    fitInput();
}

void NotesDialog::fitInput()
{
    // The input scrolls its own text once the dialog fills the window's height; measuring a
    // long text no further than that keeps typing in it as quick as in a plain editor.
    // Lines above the input, in a shared project, take their room first, measured at the
    // width they are laid out at.
    const int width = m_content->width() > 0 ? m_content->width() : box()->width();
    const int above = m_shared ? m_shared->heightAbove(width) : 0;
    const int frame = 2 * (kFocusedFrameWidth + kFramePadding);
    m_input->setMaximumGrowth(std::max(0, contentRoom() - frame - above));
}

bool NotesDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        showFocus(event->type() == QEvent::FocusIn);
    return ui::AlertDialog::eventFilter(watched, event);
}

void NotesDialog::showFocus(bool focused)
{
    if (focused)
        m_frame->setBorder(palette().color(QPalette::Highlight), kFocusedFrameWidth);
    else
        m_frame->setBorder(kFrameColor, kFrameWidth);
}

} // namespace screens
