#pragma once

#include "notes/ProjectTypes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QDate;
class QPrinter;
class QWidget;

namespace screens {

// The questions the report's actions put to the user. Each report page holds its own, so a
// test can answer them for one page without touching any other.
class ReportDialogs {
public:
    ReportDialogs() = default;
    virtual ~ReportDialogs() = default;
    Q_DISABLE_COPY_MOVE(ReportDialogs)

    // The file to write, `suggested` (a full path) offered first, `suffix` added to a name
    // typed without one; the empty text when cancelled. Replacing an existing file is the
    // dialog's to confirm.
    virtual QString saveFileName(QWidget *parent, const QString &caption, const QString &suggested,
                                 const QString &filter, const QString &suffix) = 0;
    // Lets the user pick and set up `printer`; false when cancelled.
    virtual bool setUpPrinter(QWidget *parent, QPrinter &printer) = 0;

    // The platform's file dialog and print dialog.
    static std::unique_ptr<ReportDialogs> system();
};

// What the report page's actions do: each loads the stored notes afresh and, once they have
// come, prints them, writes them to a PDF or a Markdown file, or puts them on the clipboard.
// What fails is said in an alert over the page, and nothing is produced.
class ReportExport : public QObject {
    Q_OBJECT
public:
    enum class Action { Print, SavePdf, SaveMarkdown, Copy };

    // `page`: the report page the dialogs and alerts belong to.
    explicit ReportExport(QWidget *page);
    ~ReportExport() override;

    void setDialogs(std::unique_ptr<ReportDialogs> dialogs);
    // Starts `action`; while one is under way, a second does nothing.
    void run(Action action);

Q_SIGNALS:
    // The action has ended, with a result or with nothing (cancelled, failed).
    void finished(screens::ReportExport::Action action);

private:
    void carryOut(Action action, const QList<notes::StepState> &steps);
    void print(const QList<notes::StepState> &steps);
    void save(Action action, const QList<notes::StepState> &steps);
    void copy(const QList<notes::StepState> &steps);
    // Where a file of the report for `date` is first offered: the user's documents folder, or
    // their home folder where there is none.
    static QString suggestedPath(QDate date, QStringView suffix);
    void showNotice(const QString &text, const QString &actionText = {},
                    const std::function<void()> &action = {});
    void showProblem(const QString &title, const QString &text);

    // Widgets.
    QPointer<QWidget> m_page;
    // State.
    std::unique_ptr<ReportDialogs> m_dialogs;
    bool m_busy = false;
};

} // namespace screens
