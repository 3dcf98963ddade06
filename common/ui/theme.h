// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QLineEdit;
class QPushButton;

namespace common_ui {

// Colours of the dark, blue-accented theme shared by both programs.
namespace theme {
inline constexpr const char* window = "#242424";
inline constexpr const char* frame = "#2b2b2b";
inline constexpr const char* entry = "#343638";
inline constexpr const char* entry_border = "#565b5e";
inline constexpr const char* text = "#dce4ee";
inline constexpr const char* placeholder = "#9ea3a8";
inline constexpr const char* accent = "#1f6aa5";
inline constexpr const char* accent_hover = "#144870";
} // namespace theme

// Fusion style with the dark palette and Roboto where installed. Call once, before any window.
void apply_theme(QApplication& app);

// Roboto at a size in pixels (the sizes of the window descriptions are pixel sizes).
QFont ui_font(int pixel_size, bool bold = false);

// Style sheet of a rounded, filled button with a hover colour.
QString button_style(const QString& fill, const QString& hover,
                     const QString& text_color = QStringLiteral("#ffffff"));
void style_button(QPushButton* button, const QString& fill, const QString& hover,
                  const QString& text_color = QStringLiteral("#ffffff"));

// Rewrites the entry's text in upper case after every change, keeping the cursor in place, so
// that lower-case typing never shows.
void force_upper_case(QLineEdit* entry);

} // namespace common_ui
