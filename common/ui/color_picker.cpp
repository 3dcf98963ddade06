// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/color_picker.h"

#include <QColorDialog>

namespace common_ui {

// Cancelling the dialog gives an invalid QColor, which becomes nullopt; HexRgb leaves out alpha,
// so a chosen colour is "#" and six digits.
std::optional<QString> QtColorPicker::pick(QWidget* parent, const QString& initial, const QString& title) {
    const QColor chosen = QColorDialog::getColor(QColor::fromString(initial), parent, title);
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return chosen.name(QColor::HexRgb);
}

} // namespace common_ui
