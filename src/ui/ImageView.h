#pragma once

#include <QColor>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

class QImageReader;

namespace ui {

// Makes `reader` read its file as the format the file's suffix names. A reader left to detect
// the format asks every image format plugin whether it can read the file, and loading them all,
// with their libraries, costs a start more than reading a picture's header.
void trustSuffix(QImageReader &reader);

// A picture from a file or resource, decoded at the size it is shown rather than at its full
// size, so a large picture shown small costs little memory.
//
// Beside `name.png` there may be renditions of the same picture drawn at other sizes, named
// `name@WxH.png` for W×H pixels. The view decodes the smallest file that covers the pixels it
// shows, so a picture drawn large for large screens costs a small window only what a small
// picture would; its natural size is always that of `name.png`, the largest.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class Mode {
        // Natural size in logical pixels, shrunk to the width offered (never enlarged),
        // aspect ratio kept, centred horizontally; as tall as the drawn picture.
        Natural,
        // Stretched to fill the box exactly. Offered a height, it asks for the width that the
        // picture's aspect ratio gives at that height.
        Fill,
    };

    ImageView(const QString &path, Mode mode, QWidget *parent = nullptr);

    QString path() const { return m_path; }
    Mode mode() const { return m_mode; }
    // The picture's size in pixels as its file states it; empty when it cannot be read.
    QSize naturalSize() const { return m_natural; }
    // The file decoded to show the picture at `pixels`: the smallest rendition that covers them,
    // else the picture's own file.
    QString sourceFor(QSize pixels) const;
    // Where the picture is drawn inside the widget.
    QRect pictureRect() const;
    // Caps the width asked for in fill mode.
    void setMaximumFillWidth(int width);
    // The opaque colour the view always stands on. The picture is laid on it once, when it is
    // decoded, and the view paints its whole box: drawing it is then a copy instead of a blend,
    // and nothing beneath it need be painted. An invalid or translucent colour undoes it.
    void setBackdrop(const QColor &color);
    QColor backdrop() const { return m_backdrop; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Rendition {
        QString path;
        QSize size;
    };

    void decode(QSize pixels);
    // Takes the picture decoded at `pixels` from the cache; false when it is not there.
    bool findDecoded(QSize pixels);
    QString cacheKey(QSize pixels) const;

    // State.
    QString m_path;
    Mode m_mode;
    QSize m_natural;
    QList<Rendition> m_renditions; // smallest first
    int m_maxFillWidth = QWIDGETSIZE_MAX;
    QColor m_backdrop;
    QPixmap m_pixmap;  // decoded at the last size shown
    QTimer m_redecode; // while a resize goes on, the last pixmap is scaled; decode when it ends
};

} // namespace ui
