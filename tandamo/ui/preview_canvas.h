// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QWidget>

namespace tandamo {

// The layout window's live preview: a 480 x 270 picture inside a 1 px border.
class PreviewCanvas final : public QWidget {
    Q_OBJECT

public:
    static constexpr int canvas_width = 480;
    static constexpr int canvas_height = 270;

    explicit PreviewCanvas(QWidget* parent = nullptr);

    void set_picture(QImage picture);
    // What is shown, in canvas coordinates (the border is outside it).
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
};

} // namespace tandamo
