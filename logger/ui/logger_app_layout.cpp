// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's widgets: the entry form, the information strip and the contact table, and what
// each control is connected to.
#include "common/step_runner.h"
#include "common/ui/step_progress.h"
#include "common/ui/theme.h"
#include "common/ui/usual_width.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/digital_status.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"
#include "logger/ui/main_menu.h"
#include "logger/ui/rig_status.h"

#include <QAction>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace logger {

namespace {

// `needed` is the longest text that must stay readable when a narrow window squeezes the entry.
QLineEdit* make_entry(QWidget* parent, const char* name, const QString& placeholder, int width,
                      const QString& needed) {
    auto* entry = new common_ui::UsualWidth<QLineEdit>(width, 35, parent);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setPlaceholderText(placeholder);
    // Both texts are handed over because either can be the longer one. "CALLSIGN LAWAN" has 14
    // characters against the 9 of "YB0ABC/MM", while the 15 of a full date and time exceed the 13
    // of "UTC: sekarang".
    entry->set_needed_texts({placeholder, needed});
    return entry;
}

QPushButton* make_button(QWidget* parent, const char* name, const QString& text, int width,
                         const QString& fill, const QString& hover) {
    auto* button = new common_ui::UsualWidth<QPushButton>(width, 35, text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Tab still reaches the button, but a mouse click does not move the focus to it, so the cursor
    // stays in the entry the operator was typing in.
    button->setFocusPolicy(Qt::TabFocus);
    common_ui::style_button(button, fill, hover);
    return button;
}

// A label at the right of the information strip, for the state of a link.
QLabel* make_strip_label(QWidget* strip, const char* name) {
    auto* label = new QLabel(strip);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(common_ui::ui_font(12, true));
    // By default a QLabel guesses whether its text is rich text. A status text with something like
    // "<b>" in it is shown here as written instead of being taken for markup.
    label->setTextFormat(Qt::PlainText);
    // A crowded strip cuts its texts short rather than widening the window.
    label->setMinimumWidth(1);
    return label;
}

} // namespace

// Builds the window from top to bottom in one vertical layout (heading, entry form with its
// information strip, step progress, filter and table), then makes the log watcher and the server
// link, and connects everything. Each widget is made before the line that hands it on or connects
// it, so moving a block up can pass on a pointer that is not set yet. It is meant to run once per
// window: a second run would make a second set of widgets and connections.
void LoggerApp::setup_ui() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    heading_label = new QLabel(tr("7ZQK LOGGER AMATIR"), this);
    heading_label->setObjectName(QStringLiteral("heading_label"));
    heading_label->setFont(common_ui::ui_font(24, true));
    heading_label->setAlignment(Qt::AlignCenter);
    root->addSpacing(15);
    root->addWidget(heading_label);
    root->addSpacing(15);

    auto* input_frame = new QFrame(this);
    input_frame->setObjectName(QStringLiteral("input_frame"));
    // The object name in the selector keeps the style on this one frame. A bare "QFrame" rule
    // would reach the labels inside as well, since QLabel is a QFrame, and give each its own
    // rounded background. The strip's style below does the same.
    input_frame->setStyleSheet(QStringLiteral("QFrame#input_frame { background: %1; border-radius: 6px; }")
                                   .arg(QLatin1String(common_ui::theme::frame)));
    auto* grid = new QGridLayout(input_frame);
    grid->setContentsMargins(10, 15, 10, 10);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(15);

    callsign_entry =
        make_entry(input_frame, "callsign_entry", tr("CALLSIGN LAWAN"), 150, QStringLiteral("YB0ABC/MM"));
    common_ui::force_upper_case(callsign_entry);
    cari_button =
        make_button(input_frame, "cari_button", tr("CARI"), 60, QLatin1String(common_ui::theme::accent),
                    QLatin1String(common_ui::theme::accent_hover));
    rst_s_entry = make_entry(input_frame, "rst_s_entry", tr("SENT"), 55, QStringLiteral("599"));
    // The report starts as "59" rather than empty, so the "SENT" placeholder appears only once the
    // operator clears the field. "RCVD" works alike.
    rst_s_entry->setText(default_report);
    rst_r_entry = make_entry(input_frame, "rst_r_entry", tr("RCVD"), 55, QStringLiteral("599"));
    rst_r_entry->setText(default_report);
    save_button = make_button(input_frame, "save_button", tr("SAVE QSO"), 120, QStringLiteral("#28a745"),
                              QStringLiteral("#218838"));
    save_button->setFont(common_ui::ui_font(12, true));
    qsl_button = make_button(input_frame, "qsl_button", tr("Generate QSL"), 110, QStringLiteral("#9b59b6"),
                             QStringLiteral("#8e44ad"));
    pdf_button = make_button(input_frame, "pdf_button", tr("Create PDF"), 100, QStringLiteral("#e74c3c"),
                             QStringLiteral("#c0392b"));
    adif_button = make_button(input_frame, "adif_button", tr("Create ADIF"), 100, QStringLiteral("#f39c12"),
                              QStringLiteral("#d68910"));
    // No hover colour of its own: the theme's hover applies, as on every other plain button.
    settings_button = make_button(input_frame, "settings_button", tr("⚙ Settings"), 100,
                                  QStringLiteral("#333333"), QLatin1String(common_ui::theme::accent_hover));

    grid->addWidget(callsign_entry, 0, 0);
    grid->addWidget(cari_button, 0, 1);
    grid->addWidget(rst_s_entry, 0, 2);
    grid->addWidget(rst_r_entry, 0, 3);
    grid->addWidget(save_button, 0, 4);
    // Qt's tab order follows the order of creation unless it is set otherwise. This entry stands
    // beside the report fields' row of buttons but is made after them, so Tab gets to it late;
    // Ctrl+T, connected below, goes there directly.
    late_time_entry = make_entry(input_frame, "late_time_entry", tr("UTC: sekarang"), 150,
                                 QStringLiteral("20260101 000000"));
    late_time_entry->setToolTip(tr("Waktu UTC QSO yang dicatat terlambat: YYYYMMDD HHMMSS, atau HHMMSS "
                                   "untuk hari ini. Kosong: sekarang. (Ctrl+T)"));
    // The stretching column holds the late contact's time at its left and "Generate QSL" at its
    // right, side by side so that a narrow window squeezes them rather than laying one over the other.
    auto* middle = new QHBoxLayout;
    // The same 8 pixels as between the grid's columns, so the controls inside this cell stand as
    // far apart as their neighbours when the row is squeezed.
    middle->setSpacing(grid->horizontalSpacing());
    middle->addWidget(late_time_entry);
    middle->addStretch(1);
    middle->addWidget(qsl_button);
    grid->addLayout(middle, 0, 5);
    grid->addWidget(pdf_button, 0, 6);
    grid->addWidget(adif_button, 0, 7);
    grid->addWidget(settings_button, 0, 8);
    // "Statistik" lives in the menu: another button would squeeze the entry row's.
    statistics_action = new QAction(tr("Statistik"), this);
    statistics_action->setObjectName(QStringLiteral("statistics_action"));
    // The other columns keep a stretch of 0, so the spare width of a wide window goes to column 5,
    // where the stretch inside `middle` turns it into the gap between the time and "Generate QSL".
    grid->setColumnStretch(5, 1);

    auto* info_strip = new QFrame(input_frame);
    info_strip->setObjectName(QStringLiteral("info_strip"));
    info_strip->setStyleSheet(
        QStringLiteral("QFrame#info_strip { background: #1a1a1a; border-radius: 6px; }"));
    auto* info = new QHBoxLayout(info_strip);
    info->setContentsMargins(20, 4, 20, 4);
    info->setSpacing(40);
    name_label = new QLabel(tr("Nama: -"), info_strip);
    name_label->setObjectName(QStringLiteral("name_label"));
    name_label->setFont(common_ui::ui_font(12, true));
    set_label_color(name_label, name_color);
    prov_label = new QLabel(tr("Provinsi: -"), info_strip);
    prov_label->setObjectName(QStringLiteral("prov_label"));
    prov_label->setFont(common_ui::ui_font(12));
    set_label_color(prov_label, prov_color);
    // A long name or province is cut short rather than widening the window past a small screen.
    name_label->setMinimumWidth(1);
    prov_label->setMinimumWidth(1);
    info->addWidget(name_label);
    info->addWidget(prov_label);
    dupe_label = make_strip_label(info_strip, "dupe_label");
    info->addWidget(dupe_label);
    // Splits the strip: name, province and duplicate notice stay at the left, the states of the
    // digital link, the rig and the server go to the right.
    info->addStretch(1);
    digital_label = make_strip_label(info_strip, "digital_label");
    info->addWidget(digital_label);
    // The status object is given the label it works with, so the label has to be made first; the
    // same holds for the rig's status below.
    digital_status_ = new DigitalStatus(digital_label, info_strip, app_settings, this);
    // follow_log is also what the file watcher and the server link's files_changed lead to, so a
    // log changed from outside the entry form takes one path whichever of the three notices it.
    connect(digital_status_, &DigitalStatus::log_changed, this, &LoggerApp::follow_log);
    connect(digital_status_, &DigitalStatus::server_save, this, &LoggerApp::simpan_log_digital_server);
    connect(digital_status_, &DigitalStatus::server_fill, this, &LoggerApp::fill_digital_server);
    rig_label = make_strip_label(info_strip, "rig_label");
    info->addWidget(rig_label);
    rig_status_ = new RigStatus(rig_label, app_settings, this);
    // Made without make_strip_label, so it has no minimum width of 1: the layout keeps room for
    // its whole text and lets the other labels be cut short first.
    server_label = new QLabel(info_strip);
    server_label->setObjectName(QStringLiteral("server_label"));
    server_label->setFont(common_ui::ui_font(12, true));
    // A hidden widget takes no room in a layout, so the strip has no empty gap at its end until
    // there is a server state to show.
    server_label->hide();
    info->addWidget(server_label);
    // The strip fills the second row across nine columns, 0 to 8, the last being that of
    // "Settings". A control added in a column 9 needs this span raised to 10.
    grid->addWidget(info_strip, 1, 0, 1, 9);

    auto* input_area = new QHBoxLayout;
    input_area->setContentsMargins(20, 10, 20, 10);
    input_area->addWidget(input_frame);
    root->addLayout(input_area);

    // The ADIF export and the logbook PDF both run on this one runner, and the progress display is
    // constructed with it, so it has to exist before the next block.
    steps_ = new common::StepRunner(this);
    connect(steps_, &common::StepRunner::step_failed, this, [this](const QString&, const QString& error) {
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal: %1").arg(error));
    });
    auto* step_progress = new common_ui::StepProgress(steps_, this);
    auto* progress_area = new QHBoxLayout;
    progress_area->setContentsMargins(20, 0, 20, 8);
    progress_area->addWidget(step_progress);
    root->addLayout(progress_area);

    auto* table_area = new QVBoxLayout;
    table_area->setContentsMargins(20, 0, 20, 10);
    // No spacing between the items, so the header sits right on top of the table and reads as part
    // of it. The gap under the filter is therefore added by hand.
    table_area->setSpacing(0);
    filter_entry = new QLineEdit(this);
    filter_entry->setObjectName(QStringLiteral("filter_entry"));
    filter_entry->setPlaceholderText(
        tr("Cari QSO: callsign, nama, provinsi, operator, band, mode atau tanggal (Ctrl+F)"));
    filter_entry->setClearButtonEnabled(true);
    filter_entry->setFixedHeight(30);
    table_area->addWidget(filter_entry);
    table_area->addSpacing(6);
    table_header = new TableHeader(this);
    table_area->addWidget(table_header);
    contact_table = new QTableView(this);
    table_model_ = new ContactTableModel(this);
    // A table view has no columns until it has a model, so whatever is set for single columns has
    // to come after this line.
    contact_table->setModel(table_model_);
    configure_table_view(contact_table);
    table_delegate_ = new ContactTableDelegate(contact_table);
    contact_table->setItemDelegate(table_delegate_);
    // This stretch and the one given to table_area in the root layout work together: extra window
    // height goes through both to the rows, while the heading, the form and the filter keep their
    // own height.
    table_area->addWidget(contact_table, 1);
    root->addLayout(table_area, 1);

    log_watcher_ = new QFileSystemWatcher(this);
    // No path is added here; that is left to watch_log. It is called again on each change because
    // QFileSystemWatcher drops a file that was removed or renamed, as happens when a log is
    // replaced. It comes before follow_log, so that a write made while the log is being read is
    // noticed too.
    connect(log_watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        // A log written anew is another file: the watch goes to it.
        watch_log();
        follow_log();
    });
    server_link_ = new EventServerLink(this);
    connect(server_link_, &EventServerLink::save_finished, this, &LoggerApp::server_saved);
    connect(server_link_, &EventServerLink::import_finished, this, &LoggerApp::server_imported);
    connect(server_link_, &EventServerLink::remove_finished, this, &LoggerApp::server_removed);
    // Answers to revisions and removed lists arrive later and carry the number of their request.
    // The slots compare it with the numbers taken from server_request_ to tell which edit, restore
    // or list an answer belongs to.
    connect(server_link_, &EventServerLink::revision_finished, this, &LoggerApp::server_revised);
    connect(server_link_, &EventServerLink::removed_listed, this, &LoggerApp::server_removed_listed);
    connect(server_link_, &EventServerLink::status_changed, this, &LoggerApp::show_server_status);
    connect(server_link_, &EventServerLink::files_changed, this, &LoggerApp::follow_log);
    connect(server_link_, &EventServerLink::outbox_refused, this, &LoggerApp::show_outbox_refused);
    connect(server_link_, &EventServerLink::files_failed, this, &LoggerApp::show_files_failed);

    connect(callsign_entry, &QLineEdit::returnPressed, this, &LoggerApp::start_lookup_thread);
    connect(cari_button, &QPushButton::clicked, this, &LoggerApp::start_lookup_thread);
    // textEdited comes only from the operator's typing, not from setText, so a callsign filled in
    // by the program does not discard the details. The duplicate notice below uses textChanged
    // because it has to follow both.
    connect(callsign_entry, &QLineEdit::textEdited, this, &LoggerApp::forget_lookup_details);
    // The callsign, the event's rows and the rig's band and frequency all change the answer.
    connect(callsign_entry, &QLineEdit::textChanged, this, &LoggerApp::update_dupe_strip);
    connect(table_model_, &QAbstractItemModel::modelReset, this, &LoggerApp::update_dupe_strip);
    // Whether a big log's rows are still to come after the first paint (scripts/time-start waits
    // for them).
    connect(table_model_, &QAbstractItemModel::modelReset, this,
            [this] { contact_table->setProperty("filling_rows", table_model_->filling()); });
    connect(rig_status_, &RigStatus::changed, this, &LoggerApp::update_dupe_strip);
    // The shortcut works from anywhere in the window. Selecting the old text lets a new time
    // replace it at once.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this), &QShortcut::activated, this, [this] {
        late_time_entry->setFocus();
        late_time_entry->selectAll();
    });
    connect(late_time_entry, &QLineEdit::returnPressed, this, [this] { callsign_entry->setFocus(); });
    connect(late_time_entry, &QLineEdit::textChanged, this, &LoggerApp::update_dupe_strip);
    // Enter leads through the form without the mouse: from the late time to the callsign, from
    // SENT to RCVD, and from RCVD to saving. In the callsign itself it starts the lookup.
    connect(rst_s_entry, &QLineEdit::returnPressed, this, [this] { rst_r_entry->setFocus(); });
    connect(rst_r_entry, &QLineEdit::returnPressed, this, &LoggerApp::simpan_log);
    connect(save_button, &QPushButton::clicked, this, &LoggerApp::simpan_log);
    connect(qsl_button, &QPushButton::clicked, this, &LoggerApp::buka_aplikasi_qsl);
    connect(pdf_button, &QPushButton::clicked, this, &LoggerApp::generate_pdf);
    connect(adif_button, &QPushButton::clicked, this, &LoggerApp::manual_generate_adif);
    connect(settings_button, &QPushButton::clicked, this, &LoggerApp::open_settings_window);
    connect(statistics_action, &QAction::triggered, this, &LoggerApp::open_statistics_window);
    // The row is taken as it is shown at the click; the removal itself runs after the view's own
    // mouse handling, since it asks a modal question and rebuilds the model.
    connect(table_delegate_, &ContactTableDelegate::remove_clicked, this, [this](int position) {
        // The pointer leads into the model's own rows and is good only until the model changes, so
        // it is used here and not carried into the delayed call.
        const ContactRow* row = table_model_->row_at_position(position);
        if (row == nullptr) {
            return;
        }
        // A copy by value, which outlives a model rebuilt before the timer fires. The position
        // alone could by then mean another contact.
        const RowIdentity shown = identity_of(*row);
        // A timer of zero fires once control is back in the event loop. With `this` as its context
        // the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, position, shown] { remove_row(position, shown); });
    });
    connect_table();
    // Last: the menus take the actions made above.
    root->setMenuBar(make_main_menu(*this));
}

} // namespace logger
