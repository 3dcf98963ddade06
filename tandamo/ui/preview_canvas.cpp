// SPDX-License-Identifier: GPL-3.0-or-later
#include "tandamo/ui/preview_canvas.h"

#include <QPainter>

namespace tandamo {

PreviewCanvas::PreviewCanvas(QWidget* parent) : QWidget(parent) {
    // One border pixel on each side makes the widget 482 x 272.
    setFixedSize(canvas_width + 2, canvas_height + 2);
}

void PreviewCanvas::set_picture(QImage picture) {
    picture_ = std::move(picture);
    update();
}

void PreviewCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(QStringLiteral("#1a1a1a")));
    painter.drawImage(1, 1, picture_);
    painter.setPen(QColor(QStringLiteral("#555555")));
    // A 1 px outline extends one pixel past the rectangle's width and height, so without the -1
    // its right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace tandamo
