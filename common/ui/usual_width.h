// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFontMetrics>
#include <QLineEdit>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace common_ui {

// A control that is its usual width where the window has room and gives way, down to what its
// text needs, where it has not (a 1,024-px screen): layouts see the usual width as its size hint
// and the text's width as its minimum. The height is fixed.
template <typename Base> class UsualWidth : public Base {
public:
    template <typename... Args>
    explicit UsualWidth(int usual_width, int height, Args&&... args)
        : Base(std::forward<Args>(args)...), usual_width_(usual_width) {
        Base::setFixedHeight(height);
        // Shrinks below the hint when it must, grows past it only if the layout has nothing else.
        Base::setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // What must stay readable when the control is narrowed, besides its own text: a placeholder,
    // a sample of the longest text it is meant to hold.
    void set_needed_texts(const QStringList& texts) {
        needed_texts_ = texts;
        Base::updateGeometry();
    }

    QSize sizeHint() const override { return {std::max(usual_width_, needed_width()), Base::height()}; }
    QSize minimumSizeHint() const override { return {needed_width(), Base::height()}; }

private:
    int needed_width() const {
        const QFontMetrics metrics(Base::font());
        int widest = metrics.horizontalAdvance(Base::text());
        for (const QString& text : needed_texts_) {
            widest = std::max(widest, metrics.horizontalAdvance(text));
        }
        // Room for the theme's padding on both sides, and an entry's frame and cursor.
        constexpr int padding = std::is_base_of_v<QLineEdit, Base> ? 24 : 18;
        return widest + padding;
    }

    int usual_width_;
    QStringList needed_texts_;
};

} // namespace common_ui
