// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>

namespace common_ui {

namespace {
// Gives the application one dark look and supplies the fonts, button styles and entry behaviour
// its windows share. apply_theme sets style, palette, font and style sheet on the application as a
// whole; button_style and style_button then override that for single buttons. Fonts made here go
// through ui_font, which takes its family from a lookup that needs a running QApplication.
QString font_family() {
    // Looked up on the first call only, so a Roboto registered after that is not noticed.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        return families.contains(QStringLiteral("Roboto")) ? QStringLiteral("Roboto") : QString();
    }();
    return family;
}
} // namespace

void apply_theme(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette p;
    const QColor window(theme::window);
    const QColor text(theme::text);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(theme::entry));
    p.setColor(QPalette::AlternateBase, QColor(theme::frame));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(theme::placeholder));
    p.setColor(QPalette::Button, QColor(theme::accent));
    p.setColor(QPalette::ButtonText, QColor(Qt::white));
    p.setColor(QPalette::Highlight, QColor(theme::accent));
    p.setColor(QPalette::HighlightedText, QColor(Qt::white));
    p.setColor(QPalette::ToolTipBase, QColor(theme::frame));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(theme::accent));
    // The calls above name no colour group and so set all of them; these two must follow, or the
    // grey of disabled text would be overwritten.
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::gray));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(Qt::gray));
    app.setPalette(p);
    app.setFont(ui_font(13));

    // The colours are filled in by number in one call, so one value serves several rules: %4, the
    // accent, is the focused entry's border, the button's fill and the list's selection.
    app.setStyleSheet(
        QStringLiteral(
            "QLineEdit { background: %1; border: 2px solid %2; border-radius: 6px; padding: 0 6px;"
            " color: %3; }"
            "QLineEdit:focus { border-color: %4; }"
            "QPushButton { background: %4; color: white; border: none; border-radius: 6px;"
            " padding: 0 8px; }"
            "QPushButton:hover { background: %5; }"
            "QComboBox { background: %4; color: white; border: none; border-radius: 6px;"
            " padding: 0 8px; }"
            "QComboBox:hover { background: %5; }"
            "QComboBox QAbstractItemView { background: %6; color: %3;"
            " selection-background-color: %4; }"
            "QScrollArea { background: transparent; border: none; }"
            "QScrollArea > QWidget > QWidget { background: transparent; }"
            "QScrollBar:vertical { background: transparent; width: 12px; }"
            "QScrollBar::handle:vertical { background: #4a4d50; border-radius: 6px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }")
            .arg(QLatin1String(theme::entry), QLatin1String(theme::entry_border), QLatin1String(theme::text),
                 QLatin1String(theme::accent), QLatin1String(theme::accent_hover),
                 QLatin1String(theme::frame)));
}

QFont ui_font(int pixel_size, bool bold) {
    QFont font;
    const QString family = font_family();
    // An empty family means Roboto is absent, and the font keeps the application's default family.
    if (!family.isEmpty()) {
        font.setFamily(family);
    }
    font.setPixelSize(pixel_size);
    font.setBold(bold);
    return font;
}

QString button_style(const QString& fill, const QString& hover, const QString& text_color) {
    return QStringLiteral("QPushButton { background: %1; color: %3; border: none; border-radius: 6px; }"
                          "QPushButton:hover { background: %2; }"
                          "QPushButton:pressed { background: %2; }")
        .arg(fill, hover, text_color);
}

void style_button(QPushButton* button, const QString& fill, const QString& hover, const QString& text_color) {
    // A widget's own sheet wins over the application's where both set a property; the padding, not
    // set here, still comes from the application's.
    button->setStyleSheet(button_style(fill, hover, text_color));
    button->setCursor(Qt::PointingHandCursor);
}

void force_upper_case(QLineEdit* entry) {
    QObject::connect(entry, &QLineEdit::textChanged, entry, [entry](const QString& text) {
        const QString upper = text.toUpper();
        // setText emits textChanged again, so this check ends the recursion: "ab" is replaced by
        // "AB", and the nested call finds nothing to change.
        if (upper != text) {
            // Read before setText, which moves the cursor to the end.
            const int cursor = entry->cursorPosition();
            entry->setText(upper);
            entry->setCursorPosition(qMin(cursor, upper.size()));
        }
    });
}

} // namespace common_ui
