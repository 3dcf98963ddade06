#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>

namespace tandamo {

// The layout window's live preview: a 480 x 270 picture inside a 1 px border.
class PreviewCanvas final : public QWidget {
    Q_OBJECT

public:
    static constexpr int canvas_width = 480;
    static constexpr int canvas_height = 270;

    explicit PreviewCanvas(QWidget* parent = nullptr);

    void set_picture(QImage picture, QRectF call_rect);
    // What is shown, in canvas coordinates (the border is outside it).
    const QImage& picture() const { return picture_; }
    // Where the callsign text was laid out: its top-left corner is the slider position.
    QRectF call_rect() const { return call_rect_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    QRectF call_rect_;
};

} // namespace tandamo
