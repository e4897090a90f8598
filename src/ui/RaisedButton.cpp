/*
 * Draws a rounded, coloured button with a shadow whose elevation follows the pointer's interaction
 * state, inside a fixed margin kept for that shadow. All sizing goes through sideInset, so
 * labelArea, sizeHint, minimumSizeHint and heightForWidth leave the text the same width;
 * heightForWidth wraps the label at a given width and minimumSizeHint feeds its longest-word width
 * into it.
 */
#include "ui/RaisedButton.h"

#include "ui/InteractionLook.h"
#include "ui/Shadow.h"

#include <QFontMetrics>
#include <QPainter>

namespace ui {

namespace {
// Room kept around the shape for its shadow.
constexpr QMargins kShadowRoom(1, 1, 1, 3);
constexpr qreal kRestingElevation = 2;
constexpr qreal kHoverElevation = 4;
constexpr qreal kPressedElevation = 8;
// No overlay: the background stays the button's own colour; the keyboard focus shows as a ring.
const InteractionLook kButtonLook{.focusRing = true};

// Every other state gets the resting elevation.
qreal elevationFor(Interaction state)
{
    switch (state) {
    case Interaction::Pressed:
        return kPressedElevation;
    case Interaction::Hover:
        return kHoverElevation;
    default:
        return kRestingElevation;
    }
}
} // namespace

RaisedButton::RaisedButton(const QString &text, QWidget *parent)
    : QAbstractButton(parent)
    , m_background(palette().color(QPalette::Highlight))
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackInteraction(this);
    // The height is fixed at what heightForWidth gives, so a layout that honours it makes the
    // button taller as its label wraps.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void RaisedButton::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void RaisedButton::setFontPixelSize(int px)
{
    QFont f = font();
    f.setPixelSize(px);
    setFont(f);
    updateGeometry();
}

void RaisedButton::setLabelInsets(const QMargins &insets)
{
    m_labelInsets = insets;
    updateGeometry();
}

QRect RaisedButton::shapeRect() const
{
    return rect().marginsRemoved(kShadowRoom);
}

void RaisedButton::setEndRoom(int room)
{
    m_endRoom = room;
    updateGeometry();
    update();
}

namespace {
constexpr int kLabelFlags = Qt::AlignCenter | Qt::TextWordWrap;
}

// With the default padding of 16 and no label inset, an end room of 24 makes each side 24; an end
// room of 10 leaves each at 16.
int RaisedButton::sideInset(int padding) const
{
    return std::max(kPaddingX + padding, m_endRoom);
}

QRect RaisedButton::labelArea(const QRect &shape) const
{
    return shape.adjusted(sideInset(m_labelInsets.left()), m_labelInsets.top(),
                          -sideInset(m_labelInsets.right()), -m_labelInsets.bottom());
}

QSize RaisedButton::wrappedLabelSize(int shapeWidth) const
{
    // The floor of 1 still gives boundingRect a positive width when the insets take up the whole
    // shape.
    const int w = std::max(1, shapeWidth - sideInset(m_labelInsets.left()) -
                                  sideInset(m_labelInsets.right()));
    return QFontMetrics(font())
        .boundingRect(QRect(0, 0, w, QWIDGETSIZE_MAX), kLabelFlags, text())
        .size();
}

QRect RaisedButton::labelRect() const
{
    return QFontMetrics(font()).boundingRect(labelArea(shapeRect()), kLabelFlags, text());
}

QSize RaisedButton::sizeHint() const
{
    // Flags of 0 measure the text unwrapped, each explicit newline starting its own line.
    const QSize label = QFontMetrics(font()).size(0, text());
    const int w =
        label.width() + sideInset(m_labelInsets.left()) + sideInset(m_labelInsets.right());
    const int h =
        std::max(kMinHeight, label.height() + m_labelInsets.top() + m_labelInsets.bottom());
    return QSize(w, h).grownBy(kShadowRoom);
}

QSize RaisedButton::minimumSizeHint() const
{
    // As narrow as its longest word allows: a word is never cut or run under what lies over
    // the button's end.
    const QFontMetrics fm(font());
    int word = 0;
    for (const QString &line : text().split(u'\n')) {
        for (const QString &w : line.split(u' ', Qt::SkipEmptyParts))
            word = std::max(word, fm.horizontalAdvance(w));
    }
    // The shape is never narrower than kMinHeight, so a short word still leaves it at least as
    // wide as its least height.
    const int shape = std::max(kMinHeight, word + sideInset(m_labelInsets.left()) +
                                               sideInset(m_labelInsets.right()));
    const int w = shape + kShadowRoom.left() + kShadowRoom.right();
    return {w, heightForWidth(w)};
}

int RaisedButton::heightForWidth(int width) const
{
    // Only the shape's width wraps the label; the shadow room (1 at each side, 1 above, 3 below)
    // is taken off here and added back below.
    const int shapeWidth = width - kShadowRoom.left() - kShadowRoom.right();
    const int label = wrappedLabelSize(shapeWidth).height();
    return std::max(kMinHeight, label + m_labelInsets.top() + m_labelInsets.bottom()) +
           kShadowRoom.top() + kShadowRoom.bottom();
}

void RaisedButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    // A disabled button draws no shadow, so it lies flat.
    if (isEnabled())
        Shadow::paint(p, shape, kRadius, elevationFor(pointerInteractionOf(this)), Qt::black);

    p.setPen(Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(shape, kRadius, kRadius);

    // The ring lies along the inside of the shape, so the button keeps its size and its colour.
    if (kButtonLook.showsRing(this))
        FocusRing::paint(p, shape, kRadius);

    // The label goes in the same box that wrappedLabelSize measures, so the lines drawn wrap as
    // the requested height assumed.
    p.setPen(Qt::white);
    p.setFont(font());
    p.drawText(labelArea(shapeRect()), kLabelFlags, text());
}

} // namespace ui
