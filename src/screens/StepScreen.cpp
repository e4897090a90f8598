#include "screens/StepScreen.h"

#include "screens/NotesDialog.h"

#include "content/ContentsManager.h"
#include "notes/DataManager.h"
#include "screens/DeviceManager.h"
#include "screens/ImageManager.h"
#include "ui/Accent.h"
#include "ui/Card.h"
#include "ui/HtmlView.h"
#include "ui/ImageView.h"
#include "ui/Navigator.h"
#include "ui/RaisedButton.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using content::ContentsManager;
using content::steps_titles;
using notes::DataManager;
using screens::DeviceManager;
using screens::ImageManager;

namespace screens {

namespace {

constexpr int kInset = 20;
constexpr int kButtonGap = 20;
constexpr int kBottomStrip = 20;
constexpr int kImageShare = 2; // portrait: picture and card share the height 2 : 3
constexpr int kCardShare = 3;
constexpr qreal kCardElevation = 5;
constexpr qreal kCardRadius = 10;
constexpr int kBorderWidth = 3;
constexpr int kTextPadding = 10;
constexpr int kButtonPixelSize = 18;
constexpr int kButtonLabelPadding = 10;
// The least width of the card's text: room for the step's heading in a line or two, and for
// every word of the text whole.
constexpr int kReadableTextWidth = 240;

// The position of a step in the catalogue's lists. Checked, so a step outside 1 to 6 stops the
// page with a range error before anything is built.
size_t position(int step)
{
    if (step < 1 || step > static_cast<int>(steps_titles.size()))
        throw std::out_of_range("step index outside 1 to 6");
    return static_cast<size_t>(step - 1);
}

ui::RaisedButton *makeButton(const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new ui::RaisedButton(text, parent);
    button->setBackground(color);
    button->setFontPixelSize(kButtonPixelSize);
    button->setLabelInsets(QMargins(0, kButtonLabelPadding, 0, kButtonLabelPadding));
    return button;
}

} // namespace

void StepScreen::start(QWidget *context, int step)
{
    if (ui::Navigator *nav = ui::Navigator::of(context))
        nav->push(new StepScreen(step));
}

StepScreen::StepScreen(int step, QWidget *parent)
    : ui::PageFrame(parent)
    , m_step(step)
    , m_title(steps_titles.at(position(step)))
    , m_msg(ContentsManager::steps_msgs().at(static_cast<qsizetype>(position(step))))
    , m_color(ContentsManager::colors().at(position(step)))
{
    setObjectName(QStringLiteral("StepScreen"));
    setTitle(m_title.toString());
    setTitleBarColor(QColor::fromRgba(m_color));
    setLeading(Leading::Close);

    m_text = new ui::HtmlView;
    m_text->setObjectName(QStringLiteral("stepText"));
    m_text->setAccessibleName(m_title.toString() + u" description");
    m_text->setTextMargins(QMargins(kTextPadding, kTextPadding, kTextPadding, kTextPadding));
    m_text->setFragment(m_msg);

    m_card = new ui::Card;
    m_card->setObjectName(QStringLiteral("stepCard"));
    m_card->setBackground(Qt::white);
    m_card->setElevation(kCardElevation);
    m_card->setShadowColor(QColor::fromRgba(m_color));
    m_card->setRadius(kCardRadius);
    m_card->setBorder(QColor::fromRgba(m_color), kBorderWidth);
    m_card->setContent(m_text, QMargins(kBorderWidth, kBorderWidth, kBorderWidth, kBorderWidth));

    m_image = ImageManager::getAssetFillImage(u"icon_diagram_" + m_title.toString().toLower());
    m_image->setObjectName(QStringLiteral("stepImage"));
    m_image->setBackdrop(QColor::fromRgba(kBackground));
    // Card and picture take the height the page gives them, not the height their text or their
    // own last size asks for: the card's text scrolls inside it, and the page itself never
    // scrolls down.
    m_card->setSizePolicy(m_card->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    m_image->setSizePolicy(m_image->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);

    // Portrait stacks picture over card; landscape runs right to left, so the same two blocks
    // put the card on the left and the picture on the right.
    m_imageBlock = new QHBoxLayout;
    m_imageBlock->setContentsMargins(0, 0, 0, 0);
    m_imageBlock->addStretch(1);
    m_imageBlock->addWidget(m_image);
    m_imageBlock->addStretch(1);
    m_cardBlock = new QVBoxLayout;
    m_cardBlock->addWidget(m_card);
    m_content = new QBoxLayout(QBoxLayout::TopToBottom);
    m_content->addLayout(m_imageBlock, kImageShare);
    m_content->addLayout(m_cardBlock, kCardShare);

    // Shown and enabled, but there is nothing more to show yet.
    m_moreInfo = makeButton(QStringLiteral("More info"), ui::accentColor(this), body());
    m_moreInfo->setObjectName(QStringLiteral("moreInfo"));
    m_addNotes = makeButton(QStringLiteral("Add Notes"), QColor::fromRgba(m_color), body());
    m_addNotes->setObjectName(QStringLiteral("addNotes"));
    connect(m_addNotes, &ui::RaisedButton::clicked, this, [this] { showNotesDialog(this); });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    buttons->addStretch(1);
    buttons->addWidget(m_moreInfo);
    buttons->addSpacing(kButtonGap);
    buttons->addWidget(m_addNotes);
    buttons->addStretch(1);

    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("stepContent"));
    m_moreInfo->setParent(inner);
    m_addNotes->setParent(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(m_content, 1);
    column->addLayout(buttons);
    column->addSpacing(kBottomStrip);

    // The page fits its window; only where a narrow window leaves the card too little width
    // beside its picture does it scroll (see relayout), rather than squeeze the text.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("stepScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Tab goes to the text and the buttons, and the area scrolls to show the one reached.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(inner);
    // The page's white shows through.
    m_scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    auto *page = new QVBoxLayout(body());
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(m_scroll);

    // The text first, whichever side of the picture it lies on, then the buttons left to right.
    setReadingOrder({m_text, m_moreInfo, m_addNotes});
}

void StepScreen::relayout()
{
    const bool landscape = DeviceManager::isLandscape(this);
    m_content->setDirection(landscape ? QBoxLayout::RightToLeft : QBoxLayout::TopToBottom);
    if (landscape) {
        // One block inset 20 on every side: card, a gap of 20, then the picture.
        m_content->setContentsMargins(kInset, kInset, kInset, kInset);
        m_content->setSpacing(kInset);
        m_content->setStretch(0, 0);
        m_content->setStretch(1, 1);
        m_cardBlock->setContentsMargins(0, 0, 0, 0);
    } else {
        m_content->setContentsMargins(0, 0, 0, 0);
        m_content->setSpacing(0);
        m_content->setStretch(0, kImageShare);
        m_content->setStretch(1, kCardShare);
        m_cardBlock->setContentsMargins(kInset, kInset, kInset, kInset);
    }
    // The picture's width follows its height; centred above the card it is capped by the page.
    m_image->setMaximumFillWidth(landscape ? QWIDGETSIZE_MAX : width());
    for (int i : {0, 2}) {
        m_imageBlock->itemAt(i)->spacerItem()->changeSize(
            0, 0, landscape ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    m_imageBlock->invalidate();
    keepTextReadable(landscape);
}

void StepScreen::keepTextReadable(bool landscape)
{
    // Beside its picture, whose width follows the window's height, the card of a narrow window
    // would wrap its text a word or two to the line and break the longer words. It keeps room
    // for a readable line instead, and the page scrolls sideways to the picture.
    int imageMinimum = 0;
    int cardMinimum = 0;
    const QSize natural = m_image->naturalSize();
    if (landscape && !natural.isEmpty()) {
        const int rowHeight =
            std::max(m_moreInfo->sizeHint().height(), m_addNotes->sizeHint().height());
        const int blockHeight = height() - kTitleBarHeight - rowHeight - kBottomStrip - 2 * kInset;
        auto imageWidth = [&natural](int h) {
            return std::max(0, qRound(h * qreal(natural.width()) / natural.height()));
        };
        const int readable = kReadableTextWidth + 2 * (kBorderWidth + kTextPadding);
        if (3 * kInset + readable + imageWidth(blockHeight) > width()) {
            // The scroll bar that then appears takes its height from the block, and so some
            // width from the picture; the page still overflows by at least a pixel, so the bar
            // stays.
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
            imageMinimum = imageWidth(blockHeight - bar);
            cardMinimum = std::max(readable, width() + 1 - 3 * kInset - imageMinimum);
        }
    }
    m_image->setMinimumWidth(imageMinimum);
    m_card->setMinimumWidth(cardMinimum);
}

void StepScreen::showNotesDialog(QWidget *context)
{
    // One dialog at a time: a second press while the notes load changes nothing.
    if (m_pendingNotes.isValid() && !m_pendingNotes.isFinished())
        return;
    // The page is the continuation's context, so a page closed meanwhile never gets the notes.
    m_pendingNotes = DataManager::getSavedNotes(m_step)
                         .then(this,
                               [this, context = QPointer<QWidget>(context)](const QString &notes) {
                                   openNotesDialog(context ? context.data() : this, notes);
                               })
                         .onFailed(this, [] {
                             // Nothing to show: the page stays as it was, and the next press
                             // tries again.
                         });
}

void StepScreen::openNotesDialog(QWidget *context, const QString &notes)
{
    // The page may have been closed while the notes were loading.
    ui::Navigator *nav = ui::Navigator::of(context);
    if (!nav)
        return;
    nav->push(new NotesDialog(m_step, m_title.toString(), notes),
              ui::Navigator::LayerKind::Overlay);
}

} // namespace screens
