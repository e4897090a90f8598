/*
 * Opens a folder through the desktop's URL handler and writes a line to stderr when none opens it.
 */
#include "screens/ShowInFolder.h"

#include <QDesktopServices>
#include <QDir>
#include <QTextStream>
#include <QUrl>

namespace screens {

void showInFolder(const QString &folder)
{
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        QTextStream(stderr) << "voq: no file manager opened " << QDir::toNativeSeparators(folder)
                            << '\n';
}

} // namespace screens
