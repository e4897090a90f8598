#include "screens/HistoryPanel.h"

#include "notes/SharedNotes.h"
#include "ui/GrowingTextEdit.h"
#include "ui/Navigator.h"
#include "ui/WordDiff.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace screens {

namespace {

constexpr int kGap = 8;
// Wide enough to read a paragraph in, as the notes dialog is.
constexpr int kVersionMaximumWidth = 640;
// Marks that read without colour too: an underline for what the version adds, a line through
// what it leaves out, each on a light tint of the usual green and red.
const QColor kAddedTint(0xFFD4F2D4);
const QColor kRemovedTint(0xFFF9D6D3);
const QColor kRemovedInk(0xFF8A1C12);

// A line of the alert: plain text (names and notes are never markup), wrapped, as alerts centre
// their message.
QLabel *messageLine(const QString &objectName)
{
    QLabel *label = ui::AlertDialog::messageLabel(QString());
    label->setObjectName(objectName);
    return label;
}

void popAbove(QWidget *layer)
{
    if (ui::Navigator *n = ui::Navigator::of(layer); n && n->top() == layer)
        n->pop();
}

} // namespace

HistoryDialog::HistoryDialog(const QString &stepTitle, const notes::StepState &state, bool edited,
                             QWidget *parent)
    : ui::AlertDialog(u"History of " + stepTitle, nullptr, parent)
    , m_list(new QListWidget)
    , m_edited(edited)
{
    setObjectName(QStringLiteral("historyDialog"));
    setMaximumBoxWidth(kMaximumWidth);
    if (state.current)
        m_versions.append(*state.current);
    m_versions.append(state.earlier);

    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setAccessibleName(QStringLiteral("Versions"));
    // Every row is two lines of one font: the list measures one and knows them all, so a long
    // history opens as fast as a short one.
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setWordWrap(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFrameShape(QFrame::NoFrame);
    // Added in one go: the list then takes in a long history as one change, not one per row.
    QStringList rows;
    rows.reserve(m_versions.size());
    for (qsizetype i = 0; i < m_versions.size(); ++i) {
        const notes::StepRevision &version = m_versions.at(i);
        const QString heading =
            notes::whoAndWhen(version) + (i == 0 ? QStringLiteral(" (current)") : QString());
        rows.append(heading + u'\n' + firstLineOf(version.text));
    }
    m_list->addItems(rows);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(m_list);
    QLabel *note = messageLine(QStringLiteral("historyNote"));
    if (m_versions.isEmpty())
        note->setText(u"Nothing has been saved on " + stepTitle + u" yet.");
    else if (m_versions.size() == 1)
        note->setText(QStringLiteral("No earlier versions yet: each save keeps the one before."));
    else
        note->hide();
    m_list->setVisible(!m_versions.isEmpty());
    column->addWidget(note);
    setContent(content);

    QAbstractButton *close = addAction(QStringLiteral("Close"), ActionStyle::Default);
    close->setObjectName(QStringLiteral("closeHistory"));
    connect(close, &QAbstractButton::clicked, this, [this] { popAbove(this); });

    // The keyboard starts in the list, on the newest version; Enter there opens the version,
    // not the alert's default action.
    if (!m_versions.isEmpty()) {
        m_list->setCurrentRow(0);
        setInitialFocus(m_list);
    }
    setEnterPressesDefault(false);
    const auto open = [this](QListWidgetItem *item) { openVersion(m_list->row(item)); };
    connect(m_list, &QListWidget::itemClicked, this, open);
    connect(m_list, &QListWidget::itemActivated, this, open);
}

QString HistoryDialog::firstLineOf(const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("(no text)");
    const qsizetype end = trimmed.indexOf(u'\n');
    return (end < 0 ? trimmed : trimmed.first(end)).trimmed().toString();
}

VersionDialog *HistoryDialog::openVersion(int row)
{
    // A click that also activates the row opens it once.
    if (m_open || row < 0 || row >= m_versions.size())
        return m_open;
    ui::Navigator *nav = ui::Navigator::of(this);
    if (!nav)
        return nullptr;
    auto *dialog = new VersionDialog(m_versions.at(row), m_versions.at(0).text, row == 0, m_edited);
    connect(dialog, &VersionDialog::restoreRequested, this, &HistoryDialog::restoreRequested);
    m_open = dialog;
    nav->push(dialog, ui::Navigator::LayerKind::Overlay);
    return dialog;
}

void HistoryDialog::resizeEvent(QResizeEvent *event)
{
    ui::AlertDialog::resizeEvent(event);
    fitList();
}

void HistoryDialog::fitList()
{
    // As tall as its rows, up to the room the window leaves; beyond that the list scrolls
    // itself, so only the rows in sight are ever drawn.
    const int rows = m_list->count();
    if (rows == 0)
        return;
    const int wanted = rows * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth();
    m_list->setFixedHeight(std::max(m_list->sizeHintForRow(0), std::min(wanted, contentRoom())));
}

VersionDialog::VersionDialog(const notes::StepRevision &version, const QString &current,
                             bool isCurrent, bool edited, QWidget *parent)
    : ui::AlertDialog(notes::whoAndWhen(version), nullptr, parent)
    , m_legend(messageLine(QStringLiteral("versionLegend")))
    , m_text(new ui::GrowingTextEdit)
{
    setObjectName(QStringLiteral("versionDialog"));
    setMaximumBoxWidth(kVersionMaximumWidth);

    QString legend = isCurrent ? QStringLiteral("This is the current text.")
                               : QStringLiteral("Compared with the current text: underlined words "
                                                "are only in this version, struck-out words only "
                                                "in the current one.");
    if (edited && !isCurrent)
        legend += QStringLiteral(" Save or cancel what you typed before restoring a version.");
    m_legend->setText(legend);

    m_text->setObjectName(QStringLiteral("versionText"));
    m_text->setAccessibleName(QStringLiteral("Version"));
    m_text->setReadOnly(true);
    m_text->setUnderlined(false);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setMaximumGrowth(0); // measured once the alert knows its room (resizeEvent)
    if (isCurrent)
        m_text->setText(version.text);
    else
        markDifferences(m_text->document(), current, version.text);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(m_legend);
    column->addWidget(m_text);
    setContent(content);

    QAbstractButton *restore =
        addAction(QStringLiteral("Restore this version"), ActionStyle::Default);
    restore->setObjectName(QStringLiteral("restoreVersion"));
    // The current text is already the current one; typing not saved would be replaced.
    restore->setEnabled(!isCurrent && !edited);
    QAbstractButton *back = addAction(QStringLiteral("Back"), ActionStyle::Normal);
    back->setObjectName(QStringLiteral("backToHistory"));
    connect(back, &QAbstractButton::clicked, this, [this] { popAbove(this); });
    connect(restore, &QAbstractButton::clicked, this,
            [this, text = version.text] { Q_EMIT restoreRequested(text); });
    if (!restore->isEnabled())
        setInitialFocus(back);
}

void VersionDialog::markDifferences(QTextDocument *document, const QString &current,
                                    const QString &version)
{
    QTextCharFormat same;
    QTextCharFormat added;
    added.setFontUnderline(true);
    added.setBackground(kAddedTint);
    QTextCharFormat removed;
    removed.setFontStrikeOut(true);
    removed.setBackground(kRemovedTint);
    removed.setForeground(kRemovedInk);

    document->clear();
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (const ui::DiffRun &run : ui::wordDiff(current, version)) {
        switch (run.kind) {
        case ui::DiffRun::Kind::Same:
            cursor.insertText(run.text, same);
            break;
        case ui::DiffRun::Kind::Added:
            cursor.insertText(run.text, added);
            break;
        case ui::DiffRun::Kind::Removed:
            cursor.insertText(run.text, removed);
            break;
        }
    }
    cursor.endEditBlock();
}

void VersionDialog::resizeEvent(QResizeEvent *event)
{
    ui::AlertDialog::resizeEvent(event);
    fitText();
}

void VersionDialog::fitText()
{
    // The text scrolls inside its box once the alert fills the window's height.
    const int width = box()->width();
    const int legend = m_legend->heightForWidth(width) > 0 ? m_legend->heightForWidth(width)
                                                           : m_legend->sizeHint().height();
    m_text->setMaximumGrowth(std::max(0, contentRoom() - legend - kGap));
}

ui::AlertDialog *showHistory(QWidget *context, const QString &stepTitle,
                             const std::optional<notes::StepState> &project, bool edited,
                             const std::function<void(const QString &)> &restore)
{
    if (!project) {
        return ui::AlertDialog::inform(
            context, QStringLiteral("History"),
            QStringLiteral("My notes keep no earlier versions. To keep every version of your "
                           "notes, with who saved it and when, make them a project: choose "
                           "\u201cSave my notes as a project\u2026\u201d in the projects menu."));
    }
    ui::Navigator *nav = ui::Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *dialog = new HistoryDialog(stepTitle, *project, edited);
    QObject::connect(dialog, &HistoryDialog::restoreRequested, dialog, restore);
    nav->push(dialog, ui::Navigator::LayerKind::Overlay);
    return dialog;
}

} // namespace screens
