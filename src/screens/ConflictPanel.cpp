/*
 * Lays out a step's conflicting versions, from notes::versionsOf, as one framed box each, holding
 * the author line, the selectable text and a keep button, with one keep-all button under the
 * boxes. Each button emits keepChosen with a text captured when it was built, so later changes to
 * the state do not reach it. resizeEvent flips the versions layout between a row and a column and
 * signals arrangementChanged only when the direction changes.
 */
#include "screens/ConflictPanel.h"

#include "notes/SharedNotes.h"
#include "ui/Accent.h"
#include "ui/RaisedButton.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

namespace screens {

namespace {

constexpr int kGap = 8;
constexpr int kVersionPadding = 8;
constexpr int kButtonPixelSize = 14;
// Black at alpha 60 of 255, so the frame's line stays faint over any background.
const QColor kVersionLine(0, 0, 0, 60);

// Names and notes are plain text, never markup.
QLabel *plainLabel(const QString &text, const QString &objectName)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

ui::RaisedButton *makeChoiceButton(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *button = new ui::RaisedButton(text, parent);
    button->setObjectName(objectName);
    button->setBackground(ui::accentColor(button));
    button->setFontPixelSize(kButtonPixelSize);
    // The minimum size is the hint at this moment, so the text and font size must already be set;
    // a later label change needs keepOnOneLine again.
    keepOnOneLine(button);
    return button;
}

void keepOnOneLine(ui::RaisedButton *button)
{
    button->setMinimumSize(button->sizeHint());
}

ConflictPanel::ConflictPanel(const notes::StepState &state, QWidget *parent)
    : QWidget(parent)
    , m_versions(new QBoxLayout(QBoxLayout::TopToBottom))
{
    setObjectName(QStringLiteral("conflictPanel"));
    const QList<notes::StepRevision> versions = notes::versionsOf(state);
    m_versions->setContentsMargins(0, 0, 0, 0);
    m_versions->setSpacing(kGap);
    for (qsizetype i = 0; i < versions.size(); ++i) {
        const notes::StepRevision &version = versions.at(i);
        // Each version's widgets get names numbered by position, such as version0, versionBy0,
        // versionText0 and keepVersion0 for the first.
        const QString index = QString::number(i);
        auto *box = new QFrame;
        box->setObjectName(u"version" + index);
        box->setFrameShape(QFrame::StyledPanel);
        // The frame draws its line in the window text colour; the labels inside keep the
        // page's own ink, or they would read as greyed out.
        const QColor ink = box->palette().color(QPalette::WindowText);
        QPalette pal = box->palette();
        pal.setColor(QPalette::WindowText, kVersionLine);
        box->setPalette(pal);
        const auto inked = [&ink](QLabel *label) {
            QPalette own = label->palette();
            own.setColor(QPalette::WindowText, ink);
            label->setPalette(own);
            return label;
        };

        QLabel *who = inked(plainLabel(notes::whoAndWhen(version), u"versionBy" + index));
        QFont bold = who->font();
        bold.setBold(true);
        who->setFont(bold);
        QLabel *text = inked(plainLabel(version.text, u"versionText" + index));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        ui::RaisedButton *keep =
            makeChoiceButton(QStringLiteral("Keep this one"), u"keepVersion" + index, this);
        keep->setAccessibleName(u"Keep the version by " + notes::whoAndWhen(version));
        m_keep.append(keep);
        // The text is captured by value, so the signal sends this version's text as it was when
        // the panel was built.
        connect(keep, &QAbstractButton::clicked, this,
                [this, kept = version.text] { Q_EMIT keepChosen(kept); });

        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(kVersionPadding, kVersionPadding, kVersionPadding,
                                   kVersionPadding);
        column->setSpacing(kGap);
        column->addWidget(who);
        // Stretch 1 gives the text the spare height, leaving the keep button at the box's bottom.
        column->addWidget(text, 1, Qt::AlignTop);
        column->addWidget(keep, 0, Qt::AlignLeft | Qt::AlignBottom);
        m_versions->addWidget(box, 1);
    }

    m_keepBoth = makeChoiceButton(versions.size() > 2 ? QStringLiteral("Keep all")
                                                      : QStringLiteral("Keep both"),
                                  QStringLiteral("keepBoth"), this);
    connect(m_keepBoth, &QAbstractButton::clicked, this,
            [this, both = notes::bothTexts(state)] { Q_EMIT keepChosen(both); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    column->addLayout(m_versions);
    column->addWidget(m_keepBoth, 0, Qt::AlignLeft);
}

ui::RaisedButton *ConflictPanel::keepButton(int index) const
{
    // A negative or too large index gives null instead of failing.
    return index >= 0 && index < m_keep.size() ? m_keep.at(index) : nullptr;
}

bool ConflictPanel::sideBySideAt(int width) const
{
    // Two versions need 2 × 240 + 8 = 488 pixels; three need 3 × 240 + 2 × 8 = 736. One version or
    // none always stays in a column.
    const auto count = static_cast<int>(m_keep.size());
    return count > 1 && width >= count * kLeastSideBySideWidth + (count - 1) * kGap;
}

void ConflictPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QBoxLayout::Direction wanted =
        sideBySideAt(width()) ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Resizes that keep the same arrangement change nothing and emit nothing.
    if (m_versions->direction() == wanted)
        return;
    m_versions->setDirection(wanted);
    Q_EMIT arrangementChanged();
}

} // namespace screens
