#include "screens/AboutBox.h"

#include "ui/AlertDialog.h"

#include <QLabel>
#include <QtGlobal>

namespace screens {

QString AboutBox::text()
{
    // The Qt it runs on may be a later one than it was built with (a system's own update).
    const QString built = QStringLiteral(QT_VERSION_STR);
    const QString running = QString::fromLatin1(qVersion());
    QString qt = u"Qt " + running;
    if (built != running)
        qt += u" (built with Qt " + built + u')';
    return u"VOQ Guide " + QStringLiteral(VOQ_VERSION) +
           u"\n\nCopyright 2026 The VOQ Guide developers. All rights reserved: the program and "
           u"its pictures may be installed and used as packaged; no licence to copy, change or "
           u"pass them on is granted.\n\n" +
           qt +
           u", used under the GNU Lesser General Public License version 3. Qt is a trademark of "
           u"The Qt Company Ltd.";
}

void AboutBox::show(QWidget *context)
{
    if (ui::AlertDialog *alert =
            ui::AlertDialog::inform(context, QString::fromUtf8(kTitle), text()))
        alert->setObjectName(QStringLiteral("aboutBox"));
}

} // namespace screens
