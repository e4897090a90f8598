#pragma once

#include "ui/PageFrame.h"

#include <QList>

class QLabel;
class QScrollArea;

namespace ui {
class BorderBox;
class GrowingTextEdit;
} // namespace ui

namespace screens {

// The notes of all six steps on one read-only page, each under its step title and framed in
// its step colour. The notes are loaded afresh on every layout pass.
class ReportScreen : public ui::PageFrame {
    Q_OBJECT
public:
    static void start(QWidget *context);

    explicit ReportScreen(QWidget *parent = nullptr);

protected:
    void relayout() override;

private:
    void showNotes(const QStringList &notes);

    // Widgets.
    QScrollArea *m_scroll = nullptr;
    QList<ui::GrowingTextEdit *> m_notes;
    // State.
    int m_latestLoad = 0; // only the newest load may change what is shown
};

} // namespace screens
