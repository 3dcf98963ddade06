// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace common_ui {

// The colour picker dialog. Returns "#rrggbb", or nothing when the dialog was cancelled.
class ColorPicker {
public:
    virtual ~ColorPicker() = default;
    virtual std::optional<QString> pick(QWidget* parent, const QString& initial, const QString& title) = 0;
};

class QtColorPicker final : public ColorPicker {
public:
    std::optional<QString> pick(QWidget* parent, const QString& initial, const QString& title) override;
};

} // namespace common_ui
