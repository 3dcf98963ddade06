// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "logger/log/contact_edit.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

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
    // On a shared event: the server's row of the contact, and the revision the window started from.
    // After a conflict the window starts from the server's version, which the operator has seen.
    void set_server_row(const QString& uuid, qint64 revision) {
        server_uuid_ = uuid;
        base_revision_ = revision;
    }
    void start_from(Json before, qint64 revision) {
        before_ = std::move(before);
        base_revision_ = revision;
    }
    const QString& server_uuid() const { return server_uuid_; }
    qint64 base_revision() const { return base_revision_; }
    // While the server has not answered "Simpan", the window waits for it.
    void set_waiting(bool waiting);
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
    QString server_uuid_;
    qint64 base_revision_ = 0;
    std::map<std::string, QLineEdit*> entries_;
    QComboBox* band_menu_ = nullptr;
    QComboBox* mode_menu_ = nullptr;
    QPushButton* simpan_button_ = nullptr;
};

// A member of the record in the order the windows show them, with its label.
struct EditField {
    const char* member;
    const char* label; // untranslated: edit_field_label gives it shown
    bool upper_case;
};
const std::vector<EditField>& edit_fields();
QString edit_field_label(const EditField& field);

// Choices of an option menu: `choices` in their order, `current` after them when it is not one.
QStringList choices_with(QStringList choices, const QString& current);

} // namespace logger
