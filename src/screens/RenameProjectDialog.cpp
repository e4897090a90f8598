#include "screens/RenameProjectDialog.h"

#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace screens {

namespace {
constexpr int kGap = 12; // between the input and the check box
} // namespace

RenameProjectDialog::RenameProjectDialog(const QString &current)
    : ui::AlertDialog(QString::fromUtf8(kTitle), nullptr)
    , m_name(new QLineEdit(current))
    , m_renameFile(new QCheckBox(QStringLiteral("Also rename the file")))
{
    setObjectName(QStringLiteral("renameProject"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setAccessibleName(QStringLiteral("Name of the project"));
    m_name->setClearButtonEnabled(true);
    m_renameFile->setObjectName(QStringLiteral("alsoRenameFile"));
    column->addWidget(m_name);
    column->addWidget(m_renameFile);
    setContent(content);

    QAbstractButton *cancel = addAction(QStringLiteral("Cancel"), ActionStyle::Normal);
    cancel->setObjectName(QStringLiteral("cancel"));
    QAbstractButton *rename = addAction(QStringLiteral("Rename"), ActionStyle::Default);
    rename->setObjectName(QStringLiteral("rename"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (ui::Navigator *n = ui::Navigator::of(this))
            n->pop();
    });
    connect(rename, &QAbstractButton::clicked, this, &RenameProjectDialog::accept);
    connect(m_name, &QLineEdit::returnPressed, this, &RenameProjectDialog::accept);
}

RenameProjectDialog *RenameProjectDialog::ask(QWidget *context, const QString &current)
{
    ui::Navigator *nav = ui::Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *dialog = new RenameProjectDialog(current);
    nav->push(dialog, ui::Navigator::LayerKind::Overlay);
    // The keyboard starts in the input, not on the box as in other alerts, and typing replaces
    // the old name. Only once pushed: a focus chosen before the dialog is in the window is lost.
    dialog->m_name->selectAll();
    dialog->m_name->setFocus(Qt::OtherFocusReason);
    return dialog;
}

void RenameProjectDialog::accept()
{
    // A blank name is no name: the dialog waits for one, or for Cancel.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    const bool renameFile = m_renameFile->isChecked();
    ui::Navigator *n = ui::Navigator::of(this);
    if (!n || n->top() != this)
        return;
    // Closed first, so that whatever the rename says opens over the page, not under the dialog;
    // the dialog itself goes only once this event is done.
    n->pop();
    Q_EMIT renameChosen(name, renameFile);
}

} // namespace screens
