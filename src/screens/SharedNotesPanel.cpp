/*
 * Builds the lines shown above a notes input: the conflict notice, the versions to choose from
 * when the step is in conflict, and a changed-on-disk line with a button that reveals the other
 * version. The StepEdit's changedElsewhere signal fills and shows the changed line and its button,
 * and toggling the button shows or hides the other text. Each change in which lines are visible
 * emits linesChanged, so the owner can then call heightAbove for the room left to the input.
 */
#include "screens/SharedNotesPanel.h"

#include "notes/SharedNotes.h"
#include "screens/ConflictPanel.h"
#include "ui/RaisedButton.h"

#include <QLabel>
#include <QVBoxLayout>

namespace screens {

namespace {

constexpr int kGap = 8;

// Notes and the names in them are plain text, never markup.
QLabel *plainLabel(const QString &objectName)
{
    auto *label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SharedNotesPanel::SharedNotesPanel(notes::StepEdit *edit, QWidget *input, QWidget *parent)
    : QWidget(parent)
    , m_notice(plainLabel(QStringLiteral("conflictNotice")))
    , m_changed(plainLabel(QStringLiteral("changedOnDiskLine")))
    , m_showOther(makeChoiceButton(QStringLiteral("Show their version"),
                                   QStringLiteral("showOtherVersion")))
    , m_other(plainLabel(QStringLiteral("otherVersion")))
{
    setObjectName(QStringLiteral("sharedNotes"));
    m_notice->setText(QString::fromUtf8(notes::kConflictNotice));
    m_notice->setVisible(edit->inConflict());
    m_changed->hide();
    // A button that reads as one and takes the keyboard, not a line of text to guess at.
    m_showOther->setCheckable(true);
    m_showOther->hide();
    m_other->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_other->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addWidget(m_notice);
    // The conflict state is read once, here: the versions panel exists only if the step was
    // already in conflict when this panel was built.
    if (edit->inConflict()) {
        auto *versions = new ConflictPanel(*edit->openedWith());
        connect(versions, &ConflictPanel::keepChosen, this, &SharedNotesPanel::keepChosen);
        connect(versions, &ConflictPanel::arrangementChanged, this,
                &SharedNotesPanel::linesChanged);
        m_conflict = versions;
        column->addWidget(versions);
    }
    column->addWidget(m_changed);
    column->addWidget(m_showOther, 0, Qt::AlignLeft);
    column->addWidget(m_other);
    column->addWidget(input);

    connect(edit, &notes::StepEdit::changedElsewhere, this, &SharedNotesPanel::showChange);
    connect(m_showOther, &QAbstractButton::toggled, this, [this](bool shown) {
        m_other->setVisible(shown);
        m_showOther->setText(shown ? QStringLiteral("Hide their version")
                                   : QStringLiteral("Show their version"));
        keepOnOneLine(m_showOther);
        Q_EMIT linesChanged();
    });
}

int SharedNotesPanel::heightAbove(int width) const
{
    int height = 0;
    const QWidget *const lines[] = {m_notice, m_conflict, m_changed, m_showOther, m_other};
    for (const QWidget *line : lines) {
        if (!line || line->isHidden())
            continue;
        // A zero or negative height for the width falls back to the size hint, and each shown line
        // adds the layout's gap of 8 to what follows it, so a 40-high notice and a 20-high changed
        // line give 40 + 8 + 20 + 8 = 76.
        const int h = line->hasHeightForWidth() ? line->heightForWidth(width) : -1;
        height += (h > 0 ? h : line->sizeHint().height()) + kGap;
    }
    return height;
}

void SharedNotesPanel::showChange(const QString &line, const QString &notes)
{
    m_changed->setText(line);
    m_changed->show();
    // The other version waits in its label and stays hidden until the button is checked.
    m_other->setText(notes);
    m_showOther->show();
    Q_EMIT linesChanged();
}

} // namespace screens
