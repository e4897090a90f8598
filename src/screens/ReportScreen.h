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

    QScrollArea *scrollArea() const { return m_scroll; }
    QList<QLabel *> headings() const { return m_headings; }
    QList<ui::BorderBox *> boxes() const { return m_boxes; }
    // The notes shown in section `step` (1 to 6).
    QString notesShown(int step) const;

protected:
    void relayout() override;

private:
    void showNotes(const QStringList &notes);

    // Widgets.
    QScrollArea *m_scroll = nullptr;
    QList<QLabel *> m_headings;
    QList<ui::BorderBox *> m_boxes;
    QList<ui::GrowingTextEdit *> m_notes;
    // State.
    int m_latestLoad = 0; // only the newest load may change what is shown
};

} // namespace screens
