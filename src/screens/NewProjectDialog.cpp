/*
 * Asks for a project's name and folder and shows, as each one changes, the file that would be made
 * and why it cannot be made yet. Each keystroke in the name field, and each folder set at the
 * start or picked through the injected chooser, runs check(). check() writes the file name into
 * the note, explains any characters that will be replaced, and sets a problem when the folder is
 * missing or the file is already there. Pressing the accept action runs check() again, and only a
 * passing check emits chosen() with the trimmed name and the full path.
 */
#include "screens/NewProjectDialog.h"

#include "notes/ProjectFile.h"
#include "notes/Projects.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>

namespace screens {

namespace {

QString quoted(const QString &text)
{
    // Curly quotes around a name, as the notes and problems show it.
    return u'\u201C' + text + u'\u201D';
}

// The characters of `name` that no file name may hold on one system or another, each once.
QString refusedCharacters(const QString &name)
{
    QString refused;
    for (const QChar c : name) {
        // Each refused character is added only the first time it is met: for "a/b?c/" the result
        // is "/?", so the note names two characters and says "they are".
        if (QStringView(u"<>:\"/\\|?*").contains(c) && !refused.contains(c))
            refused += c;
    }
    return refused;
}

} // namespace

NewProjectDialog::NewProjectDialog(const QString &title, const QString &acceptText,
                                   const QString &folder, FolderChooser chooseFolder,
                                   QWidget *parent)
    : ui::FormAlert(title, acceptText, parent)
    , m_name(addTextField(QStringLiteral("Name")))
    , m_chooseFolder(std::move(chooseFolder))
{
    setObjectName(QStringLiteral("newProjectDialog"));
    m_name->setObjectName(QStringLiteral("projectName"));
    const Choice where = addChoice(QStringLiteral("Folder"), QStringLiteral("Choose\u2026"));
    m_folderLabel = where.value;
    m_folderLabel->setObjectName(QStringLiteral("projectFolder"));
    m_choose = where.button;
    m_choose->setObjectName(QStringLiteral("chooseFolder"));

    // The note and problem follow every keystroke, not only the accept action.
    connect(m_name, &QLineEdit::textChanged, this, &NewProjectDialog::check);
    connect(m_choose, &QAbstractButton::clicked, this, [this] {
        // A dialog built without a chooser leaves the folder as it is, as a cancelled choice does.
        const QString chosen = m_chooseFolder ? m_chooseFolder(this, m_folder) : QString();
        if (!chosen.isEmpty())
            setFolder(chosen);
        // The system's dialog took the focus; the user goes on where they were.
        m_choose->setFocus(Qt::OtherFocusReason);
    });
    connect(this, &ui::FormAlert::accepted, this, [this] {
        // Looked at again as it is pressed: a file that came since is never written over.
        if (check())
            Q_EMIT chosen(name(), filePath());
    });
    // Runs last because check() reads m_name and m_folderLabel, both set above. With the name
    // still empty, it also puts the "Type a name" note in place and makes the dialog not
    // acceptable.
    setFolder(folder);
}

QString NewProjectDialog::name() const
{
    return m_name->text().trimmed();
}

QString NewProjectDialog::filePath() const
{
    // No name gives no path. check() stops on an empty name before it asks for one.
    if (name().isEmpty())
        return {};
    // The file name comes from safeFileName, not from the name as typed. So for folder
    // "/home/ann/Docs" and name "a:b", the path is built from safeFileName("a:b") plus a dot and
    // kSuffix.
    return QDir(m_folder).filePath(notes::Projects::safeFileName(name()) + u'.' +
                                   notes::ProjectFile::kSuffix);
}

void NewProjectDialog::setFolder(const QString &folder)
{
    // cleanPath drops doubled separators and "." and ".." parts. The label then shows the same
    // path that filePath() builds on.
    m_folder = QDir::cleanPath(folder);
    m_folderLabel->setText(QDir::toNativeSeparators(m_folder));
    m_folderLabel->setToolTip(QDir::toNativeSeparators(m_folder));
    check();
}

bool NewProjectDialog::check()
{
    const QString typed = name();
    if (typed.isEmpty()) {
        setNote(QStringLiteral("Type a name for the project."));
        setProblem({});
        setAcceptable(false);
        return false;
    }
    setAcceptable(true);
    const QString path = filePath();
    const QString fileName = QFileInfo(path).fileName();
    QString note = u"File: " + fileName;
    // The name is only mentioned when safeFileName changes it. For "a:b", refused is ":", and the
    // note reads "A file name cannot hold “:”, so it is “_” in it." A change that does not come
    // from these nine characters gets the general sentence instead.
    if (notes::Projects::safeFileName(typed) != typed) {
        const QString refused = refusedCharacters(typed);
        if (refused.isEmpty()) {
            note += QStringLiteral("\nIts name is changed so that every system accepts it.");
        } else {
            QStringList shown;
            for (const QChar c : refused)
                shown.append(quoted(c));
            note += u"\nA file name cannot hold " + shown.join(u' ') + u", so " +
                    (refused.size() == 1 ? u"it is" : u"they are") + u" \u201C_\u201D in it.";
        }
    }
    setNote(note);
    const QFileInfo file(path);
    // The folder is tested before the file, so a missing folder is reported even though no file
    // can be found in it.
    if (!QFileInfo(m_folder).isDir()) {
        setProblem(QStringLiteral("This folder does not exist. Choose another one."));
        return false;
    }
    // isSymLink() is checked too: a link whose target is gone reports exists() as false, but it
    // still holds the name.
    if (file.exists() || file.isSymLink()) {
        setProblem(u"A file named " + quoted(fileName) +
                   u" is already in this folder. Choose another name or folder.");
        return false;
    }
    setProblem({});
    return true;
}

} // namespace screens
