/*
 * Carries out the report page's four actions. run() refuses to start while one is under way, loads
 * the saved steps asynchronously, and hands them to carryOut(), which dispatches to print(),
 * save() or copy(). It then clears the busy flag and emits finished(); a failed load also ends
 * that way, after an alert. Questions to the user go through the ReportDialogs object, the
 * platform's own unless setDialogs() replaced it. Alerts and notices are pushed on the page's
 * Navigator and are silently dropped when the page has none.
 */
#include "screens/ReportExport.h"

#include "notes/DataManager.h"
#include "screens/ReportDocument.h"
#include "screens/ShowInFolder.h"
#include "ui/AlertDialog.h"
#include "ui/Navigator.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

using notes::DataManager;

namespace screens {

namespace {

// The margin around the printed and PDF pages, on every side.
constexpr qreal kPageMarginMm = 20;
// The resolution set on the PDF writer, in dots per inch.
constexpr int kPdfDpi = 300;

// The platform's file and print dialogs; each ReportExport starts with one of these.
class SystemDialogs final : public ReportDialogs {
public:
    QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                         const QString &filter, const QString &suffix) override
    {
        // Built as an object rather than through a static helper so a default suffix can be set:
        // "notes" typed in the Markdown dialog becomes "notes.md".
        QFileDialog dialog(parent, caption);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilter(filter);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(suggested);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        // value(0) gives the empty text should the accepted dialog list no file, which save()
        // treats like a cancel.
        return dialog.selectedFiles().value(0);
    }
    bool setUpPrinter(QWidget *parent, QPrinter &printer) override
    {
        // The dialog edits `printer` in place, so the chosen printer, paper and range stay on it
        // for paint().
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Portrait, the locale's paper, 20 mm on every side: on A4 (210 x 297 mm) that leaves 170 x 257 mm
// for the report.
QPageLayout pageLayoutFor(const QLocale &locale)
{
    return QPageLayout(QPageSize(ReportDocument::paperFor(locale)), QPageLayout::Portrait,
                       QMarginsF(kPageMarginMm, kPageMarginMm, kPageMarginMm, kPageMarginMm),
                       QPageLayout::Millimeter);
}

} // namespace

std::unique_ptr<ReportDialogs> ReportDialogs::system()
{
    return std::make_unique<SystemDialogs>();
}

// Parented to the page so it is deleted with it; m_page is a QPointer, so it reads as null once
// the page is gone.
ReportExport::ReportExport(QWidget *page)
    : QObject(page)
    , m_page(page)
    , m_dialogs(ReportDialogs::system())
{}

ReportExport::~ReportExport() = default;

void ReportExport::setDialogs(std::unique_ptr<ReportDialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

void ReportExport::run(Action action)
{
    // A second click while the notes load or a dialog is open is dropped, not queued.
    if (m_busy)
        return;
    m_busy = true;
    // What the store holds now, not what the page last showed.
    DataManager::getSavedSteps()
        .then(this,
              [this, action](const QList<notes::StepState> &steps) { carryOut(action, steps); })
        .onFailed(this, [this, action] {
            // An empty report passed off as the real one would be worse than none.
            showProblem(tr("The notes could not be read"),
                        tr("Nothing was printed, saved or copied. Please try again."));
            // Cleared before the signal so a slot connected to finished() can start the next
            // action at once.
            m_busy = false;
            Q_EMIT finished(action);
        });
}

void ReportExport::carryOut(Action action, const QList<notes::StepState> &steps)
{
    switch (action) {
    case Action::Print:
        print(steps);
        break;
    case Action::SavePdf:
    case Action::SaveMarkdown:
        save(action, steps);
        break;
    case Action::Copy:
        copy(steps);
        break;
    }
    // Reached even when a dialog was cancelled, so finished() follows every run() that got past
    // the busy check.
    m_busy = false;
    Q_EMIT finished(action);
}

void ReportExport::print(const QList<notes::StepState> &steps)
{
    const QDate today = QDate::currentDate();
    QPrinter printer(QPrinter::HighResolution);
    // The job's name, and the file's that the print dialog offers once its own "to a file" is
    // chosen.
    printer.setDocName(ReportDocument::baseName(today));
    // The printer's own paper when there is one; else the paper of where the user is.
    QPageLayout layout = pageLayoutFor(QLocale::system());
    // With a default printer, its paper replaces the locale's, but the 20 mm margins are kept.
    if (!QPrinterInfo::defaultPrinter().isNull())
        layout.setPageSize(printer.pageLayout().pageSize());
    printer.setPageLayout(layout);
    // With no printer at all, the dialog can only print to a file: it offers the file "Save as
    // PDF…" would. (With a printer, naming a file would make printing to it the choice.)
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(suggestedPath(today, u"pdf"));
    // Cancelling returns before any document is built; carryOut() still emits finished().
    if (!m_dialogs->setUpPrinter(m_page, printer))
        return;
    ReportDocument report(today, steps);
    if (!report.paint(printer)) {
        // The message names the output file when printing went to one, otherwise the printer.
        const QString name = printer.outputFileName().isEmpty()
                                 ? printer.printerName()
                                 : QDir::toNativeSeparators(printer.outputFileName());
        QTextStream(stderr) << "report: printing to " << name << " failed\n";
        showProblem(tr("The report could not be printed"),
                    tr("%1 did not take the report. Please check it and try again.").arg(name));
    }
}

void ReportExport::save(Action action, const QList<notes::StepState> &steps)
{
    const bool pdf = action == Action::SavePdf;
    const QString suffix = pdf ? QStringLiteral("pdf") : QStringLiteral("md");
    const QDate today = QDate::currentDate();
    const QString suggested = suggestedPath(today, suffix);
    const QString path =
        m_dialogs->saveFileName(m_page, pdf ? tr("Save as PDF") : tr("Save as Markdown"), suggested,
                                pdf ? tr("PDF (*.pdf)") : tr("Markdown (*.md)"), suffix);
    if (path.isEmpty())
        return;

    // Written beside the destination and renamed over it at the end: an existing file is
    // replaced whole or not at all, and a failure leaves nothing behind.
    QSaveFile file(path);
    // A failed open skips writing and falls through to cancelWriting() and the alert below.
    bool written = file.open(QIODevice::WriteOnly);
    if (written && pdf) {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfDpi);
        writer.setPageLayout(pageLayoutFor(QLocale::system()));
        writer.setTitle(ReportDocument::title());
        writer.setCreator(QStringLiteral("VOQ Guide"));
        ReportDocument report(today, steps);
        // False when the writer could not be painted on; the partial file is then discarded.
        written = report.paint(writer);
    } else if (written) {
        const QByteArray bytes = ReportDocument::markdown(today, steps).toUtf8();
        // A short write counts as a failure, the same as an error.
        written = file.write(bytes) == bytes.size();
    }
    // Taken before commit or cancelWriting, as the reason to show when the file reports no error
    // afterwards, as after a failed PDF paint.
    const QString error = file.errorString();
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (written) {
        const QFileInfo saved(path);
        showNotice(tr("Saved %1").arg(saved.fileName()), tr("Show in folder"),
                   [folder = saved.absolutePath()] { showInFolder(folder); });
        return;
    }
    // Prefers the error left by commit, since a failed rename is only known after it.
    const QString reason = file.error() != QFileDevice::NoError ? file.errorString() : error;
    QTextStream(stderr) << "report: cannot write " << path << ": " << reason << '\n';
    showProblem(tr("The report could not be saved"),
                tr("%1 could not be written: %2. Please choose another place.")
                    .arg(QDir::toNativeSeparators(path), reason));
}

void ReportExport::copy(const QList<notes::StepState> &steps)
{
    const QDate today = QDate::currentDate();
    // The clipboard takes ownership of the QMimeData, so it is not deleted here.
    auto *mime = new QMimeData;
    mime->setText(ReportDocument::plainText(today, steps));
    const ReportDocument report(today, steps);
    // Pasting into a rich-text editor takes the HTML with colours and frames; plain-text targets
    // take the text set above.
    mime->setHtml(report.toHtml());
    QGuiApplication::clipboard()->setMimeData(mime);
    showNotice(tr("Report copied to the clipboard"));
}

QString ReportExport::suggestedPath(QDate date, QStringView suffix)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A dialog opened on a folder that is not there starts somewhere the user did not expect.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // For example "<Documents>/VOQ Report 2026-12-16.pdf", with the project name in front when one
    // is open.
    return QDir(folder).filePath(ReportDocument::fileName(date, suffix));
}

void ReportExport::showNotice(const QString &text, const QString &actionText,
                              const std::function<void()> &action)
{
    // With no navigator the notice is dropped, and so is its "Show in folder" action.
    if (ui::Navigator *nav = ui::Navigator::of(m_page))
        nav->showNotice(text, actionText, action);
}

void ReportExport::showProblem(const QString &title, const QString &text)
{
    ui::Navigator *nav = ui::Navigator::of(m_page);
    if (!nav)
        return;
    auto *message = new QLabel(text);
    message->setObjectName(QStringLiteral("problemText"));
    // Plain text, so a path or a system error message is shown as it is and never read as markup.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter);
    auto *alert = new ui::AlertDialog(title, message);
    alert->setObjectName(QStringLiteral("reportProblem"));
    QAbstractButton *ok = alert->addAction(tr("OK"), ui::AlertDialog::ActionStyle::Default);
    ok->setObjectName(QStringLiteral("ok"));
    connect(ok, &QAbstractButton::clicked, alert, [alert] {
        // Looks up the navigator from the alert at click time and pops the alert it holds.
        if (ui::Navigator *n = ui::Navigator::of(alert))
            n->pop();
    });
    // An overlay, so the report page stays under the alert and comes back once OK is clicked.
    nav->push(alert, ui::Navigator::LayerKind::Overlay);
}

} // namespace screens
