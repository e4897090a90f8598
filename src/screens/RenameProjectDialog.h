#pragma once

#include "ui/FormAlert.h"

class QCheckBox;
class QLineEdit;

namespace screens {

// Asks for the open project's new name: an input holding the name it has, all of it selected so
// that typing replaces it, and whether the file is to be renamed after it too. A blank name is
// said in words and holds "Rename" back. Enter renames, Esc and "Cancel" leave everything as it
// was.
class RenameProjectDialog : public ui::FormAlert {
    Q_OBJECT
public:
    static constexpr auto kTitle = "Rename project";

    // Pushed over `context`'s stack; null when `context` lies on none.
    static RenameProjectDialog *ask(QWidget *context, const QString &current);

    QLineEdit *nameInput() const { return m_name; }
    QCheckBox *renameFileBox() const { return m_renameFile; }

Q_SIGNALS:
    // "Rename" was chosen with a name that is not blank; the dialog has closed by then.
    void renameChosen(const QString &name, bool renameFile);

private:
    explicit RenameProjectDialog(const QString &current);
    // The problem line again, for the name as it is now.
    void check();
    void accept();

    // Widgets.
    QLineEdit *m_name;
    QCheckBox *m_renameFile;
};

} // namespace screens
