#include "screens/RenameProjectDialog.h"

#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>

namespace screens {

RenameProjectDialog::RenameProjectDialog(const QString &current)
    : ui::FormAlert(QString::fromUtf8(kTitle), QStringLiteral("Rename"))
    , m_name(addTextField(QStringLiteral("Name")))
    , m_renameFile(addCheckBox(QStringLiteral("Also rename the file")))
{
    setObjectName(QStringLiteral("renameProject"));
    acceptAction()->setObjectName(QStringLiteral("rename"));
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setClearButtonEnabled(true);
    // Selected before the field takes the focus, which keeps the selection: typing replaces the
    // old name.
    m_name->setText(current);
    m_name->selectAll();
    m_renameFile->setObjectName(QStringLiteral("alsoRenameFile"));

    connect(m_name, &QLineEdit::textChanged, this, &RenameProjectDialog::check);
    connect(this, &ui::FormAlert::accepted, this, &RenameProjectDialog::accept);
    check();
}

RenameProjectDialog *RenameProjectDialog::ask(QWidget *context, const QString &current)
{
    ui::Navigator *nav = ui::Navigator::of(context);
    if (!nav)
        return nullptr;
    auto *dialog = new RenameProjectDialog(current);
    nav->push(dialog, ui::Navigator::LayerKind::Overlay);
    return dialog;
}

void RenameProjectDialog::check()
{
    // A blank name is no name: the dialog waits for one, or for Cancel.
    setProblem(m_name->text().trimmed().isEmpty() ? QStringLiteral("Type a name for the project.")
                                                  : QString());
}

void RenameProjectDialog::accept()
{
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
