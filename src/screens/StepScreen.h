#pragma once

#include "ui/PageFrame.h"

#include <QFuture>
#include <QRgb>
#include <QStringView>

class QBoxLayout;
class QScrollArea;
class QSpacerItem;

namespace ui {
class Card;
class HtmlView;
class ImageView;
class RaisedButton;
} // namespace ui

namespace screens {

// The page of one step: its text in a bordered card, its picture beside the card (landscape)
// or above it, "More info" and "Add Notes". "Add Notes" opens the notes dialog over the page.
class StepScreen : public ui::PageFrame {
    Q_OBJECT
public:
    // Pushes the page of `step` (1 to 6) over the page `context` belongs to.
    static void start(QWidget *context, int step);

    // Throws std::out_of_range for a step outside 1 to 6, before anything is built.
    explicit StepScreen(int step, QWidget *parent = nullptr);

    // Loads the step's notes and, once they are there, opens the notes dialog over the page.
    void showNotesDialog(QWidget *context);

    int step() const { return m_step; }
    QStringView stepTitle() const { return m_title; }
    const QString &msg() const { return m_msg; }
    QRgb color() const { return m_color; }

protected:
    void relayout() override;

private:
    void openNotesDialog(QWidget *context, const QString &notes);
    void keepTextReadable(bool landscape);

    // Fixed when the page is made, from the catalogue.
    const int m_step;
    const QStringView m_title;
    const QString &m_msg;
    const QRgb m_color;

    // Widgets.
    QBoxLayout *m_content = nullptr;
    QBoxLayout *m_imageBlock = nullptr;
    QBoxLayout *m_cardBlock = nullptr;
    ui::Card *m_card = nullptr;
    ui::HtmlView *m_text = nullptr;
    ui::ImageView *m_image = nullptr;
    ui::RaisedButton *m_moreInfo = nullptr;
    ui::RaisedButton *m_addNotes = nullptr;
    QScrollArea *m_scroll = nullptr;

    // State.
    QFuture<void> m_pendingNotes;
};

} // namespace screens
