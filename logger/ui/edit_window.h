// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/contact_edit.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace logger {

// The window that corrects one logged contact: every member of its record in an entry (band and
// mode from their lists). "Simpan" asks the owner to check and write the values; the window stays
// open until the owner closes it, so that a refused value can be mended.
class EditWindow final : public QWidget {
    Q_OBJECT
public:
    // `position` is the record's place in the log's array and `before` the record as read there.
    EditWindow(qsizetype position, Json before, const QStringList& bands, const QStringList& modes,
               QWidget* parent);

    qsizetype position() const { return position_; }
    const Json& before() const { return before_; }
    // The values as typed.
    ContactRecord values() const;
    // The entry of a record member ("call", "date", ...); none for band and mode.
    QLineEdit* entry(const std::string& member) const;
    QComboBox* band_menu() const { return band_menu_; }
    QComboBox* mode_menu() const { return mode_menu_; }
    QPushButton* simpan_button() const { return simpan_button_; }

signals:
    void simpan_requested();

private:
    qsizetype position_;
    Json before_;
    std::map<std::string, QLineEdit*> entries_;
    QComboBox* band_menu_ = nullptr;
    QComboBox* mode_menu_ = nullptr;
    QPushButton* simpan_button_ = nullptr;
};

// Choices of an option menu: `choices` in their order, `current` after them when it is not one.
QStringList choices_with(QStringList choices, const QString& current);

} // namespace logger
