#include "screens/StateScreen.h"

#include "content/ContentsManager.h"
#include "screens/DeviceManager.h"
#include "screens/ImageManager.h"
#include "screens/StepScreen.h"
#include "ui/Accent.h"
#include "ui/Card.h"
#include "ui/HtmlView.h"
#include "ui/ImageView.h"
#include "ui/LayeredBox.h"
#include "ui/Navigator.h"
#include "ui/RaisedButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

using content::ContentsManager;
using content::steps_titles;
using screens::DeviceManager;
using screens::ImageManager;

namespace screens {

namespace {

constexpr int kArrowInset = 10;
// The page's one flexible area: its flex weight, with nothing else in the column to share with.
constexpr int kAreaFlex = 3;
constexpr int kGap = 30; // between the card and the buttons, and after each button
constexpr int kRowBottom = 20;
constexpr int kColumnWidth = 160;
constexpr qreal kCardElevation = 5;
constexpr qreal kCardRadius = 10;
constexpr int kTextMarginX = 15;
constexpr int kTextMarginY = 10;
constexpr int kButtonPixelSize = 22;
constexpr int kButtonLabelPadding = 15;
// The least the card keeps of its height in a short window: a few lines of its text. Below it the
// card and the buttons scroll together over the arrows instead of squeezing the card away.
constexpr int kCardMinHeight = 96;

} // namespace

void StateScreen::start(QWidget *context, int state)
{
    if (ui::Navigator *nav = ui::Navigator::of(context))
        nav->push(new StateScreen(state));
}

StateScreen::StateScreen(int state, QWidget *parent)
    : ui::PageFrame(parent)
    , m_state(state)
{
    const bool current = state == 1;
    setObjectName(QStringLiteral("StateScreen"));
    setTitle(current ? QStringLiteral("Current State") : QStringLiteral("Desired State"));
    setTitleBarColor(ui::accentColor(this));
    setLeading(Leading::Close);

    // The arrow layer: the two ends of the arrow at the body's left and right edges.
    auto *arrows = new QWidget;
    arrows->setObjectName(QStringLiteral("arrowLayer"));
    const QString kind = current ? QStringLiteral("current") : QStringLiteral("desired");
    m_startArrow = ImageManager::getAssetFillImage(u"icon_" + kind + u"_start_arrow");
    m_endArrow = ImageManager::getAssetFillImage(u"icon_" + kind + u"_end_arrow");
    m_startArrow->setBackdrop(QColor::fromRgba(kBackground));
    m_endArrow->setBackdrop(QColor::fromRgba(kBackground));
    m_startArrow->setObjectName(QStringLiteral("startArrow"));
    m_endArrow->setObjectName(QStringLiteral("endArrow"));
    auto *arrowRow = new QHBoxLayout(arrows);
    arrowRow->setContentsMargins(kArrowInset, 0, kArrowInset, 0);
    arrowRow->setSpacing(0);
    arrowRow->addWidget(m_startArrow);
    arrowRow->addStretch(1);
    arrowRow->addWidget(m_endArrow);

    // The content layer: the card, a gap, the step buttons.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentLayer"));
    m_text = new ui::HtmlView;
    m_text->setObjectName(QStringLiteral("stateText"));
    m_text->setAccessibleName(title() + u" description");
    m_text->setDefaultTextColor(Qt::white);
    m_card = new ui::Card;
    m_card->setObjectName(QStringLiteral("stateCard"));
    m_card->setBackground(ui::accentColor(this));
    m_card->setElevation(kCardElevation);
    m_card->setRadius(kCardRadius);
    // The scroll area keeps clear of the rounded corners; the text inside keeps 15 and 10 from
    // the card's edges all the same.
    const int inset = m_card->contentInset();
    m_card->setContent(m_text, QMargins(inset, inset, inset, inset));
    m_text->setTextMargins(QMargins(kTextMarginX - inset, kTextMarginY - inset,
                                    kTextMarginX - inset, kTextMarginY - inset));
    m_text->setFragment(current ? ContentsManager::current_state_msg()
                                : ContentsManager::desired_state_msg());

    m_group = new QWidget;
    m_group->setObjectName(QStringLiteral("buttonGroup"));
    m_sequence = new QBoxLayout(QBoxLayout::LeftToRight, m_group);
    m_sequence->setContentsMargins(0, 0, 0, 0);
    m_sequence->setSpacing(0);
    const int firstStep = content::firstStepOf(current ? 1 : 2);
    for (int step = firstStep; step < firstStep + content::kStepsPerState; ++step) {
        // Steps 2, 3 and 4 carry the catalogue's named colours; the others are plain ones.
        const QRgb color = step == 2   ? ContentsManager::color_define()
                           : step == 3 ? ContentsManager::color_frame()
                           : step == 4 ? ContentsManager::color_ideate()
                                       : ContentsManager::colors().at(step - 1);
        m_sequence->addWidget(getButton(steps_titles.at(step - 1).toString(), color, step));
        m_sequence->addSpacing(kGap);
    }
    m_groupRow = new QHBoxLayout;
    m_groupRow->setContentsMargins(0, 0, 0, 0);
    m_groupRow->addStretch(1);
    m_groupRow->addWidget(m_group);
    m_groupRow->addStretch(1);

    m_contentColumn = new QVBoxLayout(content);
    m_contentColumn->setSpacing(0);
    // The card keeps to the left inset; what the view cannot show of a wider content (see
    // fitCardToView) lies right of it, empty.
    auto *cardRow = new QHBoxLayout;
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(0);
    cardRow->addWidget(m_card, 1);
    cardRow->addStretch(0);
    m_contentColumn->addLayout(cardRow, 1);
    m_contentColumn->addSpacing(kGap);
    m_contentColumn->addLayout(m_groupRow);

    m_card->setMinimumHeight(kCardMinHeight);
    // The card takes the height the buttons leave, however tall its text: the text scrolls
    // inside it, and the page scrolls only once the card is down to its least height.
    m_card->setSizePolicy(m_card->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    m_scroll = new QScrollArea;
    QScrollArea *scroll = m_scroll;
    scroll->setObjectName(QStringLiteral("contentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A row of buttons wider than a narrow window scrolls sideways rather than being cut; the card
    // stays within the view (see fitCardToView), so its text never needs that scroll.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->installEventFilter(this);
    // Tab goes to the text and the buttons, and the area scrolls to show the one reached.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    // The arrows show through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *area = new ui::LayeredBox(arrows, scroll);
    area->setObjectName(QStringLiteral("stateArea"));
    auto *column = new QVBoxLayout(body());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(area, kAreaFlex);

    QList<QWidget *> order{m_text};
    for (int i = 0; i < m_sequence->count(); ++i)
        order.append(m_sequence->itemAt(i)->widget());
    setReadingOrder(order);
}

ui::RaisedButton *StateScreen::getButton(const QString &title, QRgb color, int step)
{
    auto *button = new ui::RaisedButton(title);
    button->setObjectName(u"stepButton_" + title);
    button->setBackground(QColor::fromRgba(color));
    button->setFontPixelSize(kButtonPixelSize);
    button->setLabelInsets(QMargins(0, kButtonLabelPadding, 0, kButtonLabelPadding));
    connect(button, &ui::RaisedButton::clicked, this, [this, step] { goToStepScreen(step); });
    return button;
}

void StateScreen::goToStepScreen(int step)
{
    StepScreen::start(this, step);
}

double StateScreen::padding(const QWidget *context)
{
    return context->window()->height() / 10.0;
}

QString StateScreen::formatPadding(double value)
{
    // Room for any double written out in full, the smallest subnormal's 330-odd digits included.
    char buffer[400];
    // Fixed notation: the shortest form of all may take an exponent ("1e+05"), which has no
    // fractional part to show.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (std::isfinite(value) && !text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

void StateScreen::relayout()
{
    const double p = padding(this);
    const QByteArray line = "padding: " + formatPadding(p).toLatin1() + '\n';
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);

    const int inset = qRound(p);
    m_contentColumn->setContentsMargins(inset, inset, inset, 0);
    fitCardToView();

    if (DeviceManager::isLandscape(this)) {
        // A centred row of buttons as wide as their labels, with 20 under it.
        m_sequence->setDirection(QBoxLayout::LeftToRight);
        m_group->setMinimumWidth(0);
        m_group->setMaximumWidth(QWIDGETSIZE_MAX);
        m_groupRow->setContentsMargins(0, 0, 0, kRowBottom);
    } else {
        // A centred column 160 wide; each button's own gap leaves 30 under the last one.
        m_sequence->setDirection(QBoxLayout::TopToBottom);
        m_group->setFixedWidth(kColumnWidth);
        m_groupRow->setContentsMargins(0, 0, 0, 0);
    }
}

void StateScreen::fitCardToView()
{
    // The card spans the content between its side insets, but never further than the view
    // shows: where the buttons' row is wider than the window, the text still wraps inside what
    // can be seen.
    const int inset = m_contentColumn->contentsMargins().left();
    m_card->setMaximumWidth(std::max(0, m_scroll->viewport()->width() - 2 * inset));
}

bool StateScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        fitCardToView();
    return ui::PageFrame::eventFilter(watched, event);
}

} // namespace screens
