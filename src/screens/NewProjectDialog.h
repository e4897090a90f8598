#pragma once

#include "ui/FormAlert.h"

#include <functional>

class QLineEdit;

namespace screens {

// Where a new project goes: its name, the folder with "Choose…", and under them the file it will
// make, as the name is typed. A name that is empty, or a file of that name already in the folder,
// is said in words and holds "Create" back; characters no file name may hold are shown replaced.
class NewProjectDialog : public ui::FormAlert {
    Q_OBJECT
public:
    // Asks the system for a folder, starting from the one shown; the empty text when cancelled.
    using FolderChooser = std::function<QString(QWidget *parent, const QString &folder)>;

    NewProjectDialog(const QString &title, const QString &acceptText, const QString &folder,
                     FolderChooser chooseFolder, QWidget *parent = nullptr);

    // The name as it will be kept (without the spaces around it), and where the file goes.
    QString name() const;
    QString folder() const { return m_folder; }
    QString filePath() const;
    QLineEdit *nameField() const { return m_name; }
    QAbstractButton *chooseButton() const { return m_choose; }

Q_SIGNALS:
    // "Create" was pressed with a name and a free file: the owner makes it and closes the dialog.
    void chosen(const QString &name, const QString &filePath);

private:
    void setFolder(const QString &folder);
    // The note and the problem again, for the name and folder as they are now; false when the
    // file cannot be made.
    bool check();

    // Widgets.
    QLineEdit *m_name;
    QLabel *m_folderLabel;
    QAbstractButton *m_choose;
    // State.
    QString m_folder;
    FolderChooser m_chooseFolder;
};

} // namespace screens
