// SPDX-License-Identifier: GPL-3.0-or-later
#include "logger/ui/edit_window.h"

#include "common/ui/theme.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace logger {

namespace {

// Builds a correction form from one table of fields and reads the typed values back out of it. The
// constructor walks `fields` in order, makes a menu for band and mode and a text entry for the
// rest, and files each entry in `entries_` under its member name. values() looks the entries up by
// those same names, so the table and values() have to change together. Nothing is checked or
// written here: the form only emits simpan_requested, and whoever receives it reads values().
constexpr int field_width = 260;
constexpr int row_height = 30;

// Band and mode are menus.
const std::vector<EditField> fields = {
    {"call", QT_TRANSLATE_NOOP("logger::EditWindow", "Callsign"), true},
    {"name", QT_TRANSLATE_NOOP("logger::EditWindow", "Nama"), false},
    {"prov", QT_TRANSLATE_NOOP("logger::EditWindow", "Provinsi"), false},
    {"date", QT_TRANSLATE_NOOP("logger::EditWindow", "Tanggal UTC (YYYYMMDD)"), false},
    {"time", QT_TRANSLATE_NOOP("logger::EditWindow", "Waktu UTC (HHMMSS)"), false},
    {"time_off", QT_TRANSLATE_NOOP("logger::EditWindow", "Selesai UTC (HHMMSS)"), false},
    {"band", QT_TRANSLATE_NOOP("logger::EditWindow", "Band"), true},
    {"freq", QT_TRANSLATE_NOOP("logger::EditWindow", "Frekuensi (MHz)"), false},
    {"mode", QT_TRANSLATE_NOOP("logger::EditWindow", "Mode"), true},
    {"rst_s", QT_TRANSLATE_NOOP("logger::EditWindow", "RST Kirim"), false},
    {"rst_r", QT_TRANSLATE_NOOP("logger::EditWindow", "RST Terima"), false},
    {"operator", QT_TRANSLATE_NOOP("logger::EditWindow", "Operator"), true},
    {"grid", QT_TRANSLATE_NOOP("logger::EditWindow", "Grid"), true},
};

// The current value has to be among the items before it is selected, since setCurrentText on a
// menu that cannot be edited ignores a text it does not find. choices_with sees to that for a
// value outside the usual list.
QComboBox* make_menu(QWidget* parent, const char* name, const QStringList& choices, const QString& current) {
    auto* menu = new QComboBox(parent);
    menu->setObjectName(QString::fromLatin1(name));
    menu->setFixedSize(field_width, row_height);
    menu->addItems(choices_with(choices, current));
    menu->setCurrentText(current);
    return menu;
}

} // namespace

const std::vector<EditField>& edit_fields() {
    return fields;
}

// The table holds only marked source texts, because it is built before main can install a
// translator. The lookup happens at each call, in the same "logger::EditWindow" context the table
// names.
QString edit_field_label(const EditField& field) {
    return EditWindow::tr(field.label);
}

// Works on its own copy, so the caller's list stays as it was. With 20M and 40M as choices, a
// current 60M gives 20M, 40M, 60M; an empty current adds nothing. The comparison is
// case-sensitive, so 40m would be added beside 40M.
QStringList choices_with(QStringList choices, const QString& current) {
    if (!current.isEmpty() && !choices.contains(current)) {
        choices.append(current);
    }
    return choices;
}

EditWindow::EditWindow(qsizetype position, Json before, const QStringList& bands, const QStringList& modes,
                       QWidget* parent)
    : QWidget(parent, Qt::Window), position_(position), before_(std::move(before)) {
    setObjectName(QStringLiteral("edit_window"));
    // Closing destroys the window, whether by Batal, Escape or the title bar, so a plain pointer
    // to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    // One correction at a time: the table under it keeps what it was opened on.
    setWindowModality(Qt::ApplicationModal);
    // Reads the member `before_`, because the parameter `before` has already been moved from.
    const ContactRecord record = contact_values(before_);
    // Positions count from zero, so the record at position 0 is titled no. 1.
    setWindowTitle(tr("Edit QSO %1 (no. %2)").arg(record.call).arg(position + 1));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(20, 20, 20, 20);
    root->setSpacing(12);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Controls are created in table order, which is also Qt's default Tab order, so the keyboard
    // follows the rows.
    for (const EditField& field : fields) {
        auto* label = new QLabel(edit_field_label(field), this);
        label->setFont(common_ui::ui_font(13));
        grid->addWidget(label, row, 0);
        // As a std::string the name compares by content; comparing the char pointers would compare
        // addresses.
        const std::string member = field.member;
        QWidget* control = nullptr;
        if (member == "band") {
            band_menu_ = make_menu(this, "edit_band", bands, record.band);
            control = band_menu_;
        } else if (member == "mode") {
            mode_menu_ = make_menu(this, "edit_mode", modes, record.mode);
            control = mode_menu_;
        } else {
            auto* entry = new QLineEdit(this);
            entry->setObjectName(QStringLiteral("edit_") + QString::fromLatin1(field.member));
            entry->setFixedSize(field_width, row_height);
            // The text is fetched by member name, so a new plain row in `fields` gets its entry
            // without a change here, but values() must still be taught to return it.
            entry->setText(common::text_member(before_, field.member));
            if (field.upper_case) {
                common_ui::force_upper_case(entry);
            }
            connect(entry, &QLineEdit::returnPressed, this, &EditWindow::simpan_requested);
            // Band and mode are never filed here, so entry() returns null for them.
            entries_[member] = entry;
            control = entry;
        }
        grid->addWidget(control, row, 1);
        ++row;
    }
    root->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* batal = new QPushButton(tr("Batal"), this);
    batal->setObjectName(QStringLiteral("edit_batal_button"));
    batal->setFixedSize(100, 35);
    common_ui::style_button(batal, QStringLiteral("#333333"), QLatin1String(common_ui::theme::accent_hover));
    simpan_button_ = new QPushButton(tr("Simpan"), this);
    simpan_button_->setObjectName(QStringLiteral("edit_simpan_button"));
    simpan_button_->setFixedSize(120, 35);
    simpan_button_->setFont(common_ui::ui_font(12, true));
    common_ui::style_button(simpan_button_, QStringLiteral("#28a745"), QStringLiteral("#218838"));
    buttons->addWidget(batal);
    buttons->addWidget(simpan_button_);
    root->addLayout(buttons);

    connect(simpan_button_, &QPushButton::clicked, this, &EditWindow::simpan_requested);
    // Closing drops the typed values without emitting simpan_requested.
    connect(batal, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    // Relies on the "call" row in `fields`: at() throws when the name is missing.
    entries_.at("call")->setFocus();
}

// Passing false brings back the button and its caption, so the operator can try again after a
// refusal.
void EditWindow::set_waiting(bool waiting) {
    simpan_button_->setEnabled(!waiting);
    simpan_button_->setText(waiting ? tr("Menyimpan…") : tr("Simpan"));
}

// Texts are returned without trimming or checking. Each at() throws std::out_of_range if its row
// has left `fields`, so removing a row means removing its line here as well.
ContactRecord EditWindow::values() const {
    ContactRecord values;
    values.call = entries_.at("call")->text();
    values.name = entries_.at("name")->text();
    values.prov = entries_.at("prov")->text();
    values.date = entries_.at("date")->text();
    values.time = entries_.at("time")->text();
    values.time_off = entries_.at("time_off")->text();
    // The menu text may be a value that choices_with added, so an unusual band comes back
    // unchanged when the operator leaves it alone.
    values.band = band_menu_->currentText();
    values.freq = entries_.at("freq")->text();
    values.mode = mode_menu_->currentText();
    values.rst_s = entries_.at("rst_s")->text();
    values.rst_r = entries_.at("rst_r")->text();
    // The record's member ends in an underscore because `operator` is a C++ keyword; the table and
    // the map use the bare name.
    values.operator_ = entries_.at("operator")->text();
    values.grid = entries_.at("grid")->text();
    return values;
}

// Uses find rather than at, so an unknown name gives null instead of an exception, and callers
// have to allow for that.
QLineEdit* EditWindow::entry(const std::string& member) const {
    const auto it = entries_.find(member);
    return it != entries_.end() ? it->second : nullptr;
}

} // namespace logger
