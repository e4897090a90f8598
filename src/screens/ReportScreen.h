#pragma once

#include "ui/PageFrame.h"

#include <QList>
#include <QStringList>

#include <memory>

class QLabel;
class QScrollArea;

namespace ui {
class BorderBox;
class GrowingTextEdit;
} // namespace ui

namespace screens {

class ReportDialogs;
class ReportExport;

// The notes of all six steps on one read-only page, each under its step title and framed in
// its step colour. The notes are loaded afresh on every layout pass. Its title bar carries the
// ways out of the app: print, save as PDF or Markdown, copy.
class ReportScreen : public ui::PageFrame {
    Q_OBJECT
public:
    static void start(QWidget *context);

    explicit ReportScreen(QWidget *parent = nullptr);
    ~ReportScreen() override;

    // Who answers this page's print and save dialogs; the platform's own until set.
    void setDialogs(std::unique_ptr<ReportDialogs> dialogs);
    ReportExport *exporter() const { return m_export; }

protected:
    void relayout() override;

private:
    void showNotes(const QStringList &notes);

    // Widgets.
    QScrollArea *m_scroll = nullptr;
    QList<ui::GrowingTextEdit *> m_notes;
    // State.
    ReportExport *m_export;
    int m_latestLoad = 0; // only the newest load may change what is shown
    QStringList m_shown;  // the notes each box shows (the boxes are read-only)
};

} // namespace screens
