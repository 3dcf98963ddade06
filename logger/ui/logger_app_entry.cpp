// SPDX-License-Identifier: GPL-3.0-or-later
// The entry form: the callsign's lookup, the strip that shows its outcome, and the save of the
// typed contact.
#include "logger/log/contact_edit.h"
#include "logger/log/event_log.h"
#include "logger/log/worked_before.h"
#include "logger/lookup/registry_client.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"
#include "logger/ui/rig_status.h"

#include <QLabel>
#include <QLineEdit>

namespace logger {

// Takes a typed contact from the callsign field to the event's log. A lookup runs on a worker and
// returns as steps, which fill the pending name and province and update the labels. The save
// combines those details with the form's fields and the rig's values, then goes to the shared
// event's server if its link is open, otherwise through the table model to the local files. Steps
// are matched by sequence number and by the callsign now in the entry, so a late answer cannot
// give one station's name to another. A successful local save puts the form and the pending
// details back to their defaults.
void LoggerApp::reset_form() {
    callsign_entry->clear();
    // A late contact's time is for that contact alone.
    late_time_entry->clear();
    tmp_name = missing_detail;
    tmp_prov = missing_detail;
    tmp_grid.clear();
    name_label->setText(tr("Nama: -"));
    set_label_color(name_label, name_color);
    prov_label->setText(tr("Provinsi: -"));
    rst_s_entry->setText(default_report);
    rst_r_entry->setText(default_report);
    callsign_entry->setFocus();
}

// On the local path the form is cleared only after Kind::saved; a refusal or failure leaves what
// was typed, so the operator can correct it and save again.
void LoggerApp::simpan_log() {
    if (app_settings.empty()) {
        services_.boxes->warning(nullptr, tr("Konfigurasi Diperlukan"),
                                 tr("Lakukan setting terlebih dahulu!"));
        open_settings_window();
        return;
    }
    SaveRequest request;
    request.log_json = log_json;
    request.log_adif = log_adif;
    request.call = callsign_entry->text();
    request.name = tmp_name;
    request.prov = tmp_prov;
    request.grid = tmp_grid;
    request.rst_s = rst_s_entry->text();
    request.rst_r = rst_r_entry->text();
    request.utc = services_.clock->now_utc();
    // The request already holds the present time, which serves as the default and as the reference
    // for reading the late time. Text that cannot be read stops the save, since going on would log
    // the contact under the wrong time.
    if (const QString late = late_time_entry->text().trimmed(); !late.isEmpty()) {
        const std::optional<QDateTime> when = parse_contact_utc(late, request.utc);
        if (!when) {
            services_.boxes->error(nullptr, QStringLiteral("Error"),
                                   tr("Waktu QSO tidak valid: %1\nGunakan YYYYMMDD HHMMSS atau HHMMSS (UTC), "
                                      "tidak lebih dari waktu sekarang.")
                                       .arg(late));
            late_time_entry->setFocus();
            return;
        }
        request.utc = *when;
    }
    // Passed as a function, so a number is drawn only when the save asks for one.
    request.draw_seconds = [this] { return services_.random->uniform_int(10, 15); };
    // Without rig values the request keeps its own defaults for frequency, mode and band; an empty
    // submode likewise leaves the request's submode untouched.
    if (const auto rig = rig_status_->values()) {
        request.freq = rig->freq;
        request.mode = rig->mode;
        if (!rig->submode.isEmpty()) {
            request.submode = rig->submode;
        }
        request.band = rig->band;
    }
    // The server path ends here: the local save below must not run as well, and the result comes
    // later as a reply.
    if (server_link_->is_open()) {
        simpan_log_server(request);
        return;
    }
    const SaveOutcome outcome = table_model_->save(request, app_settings);
    // Reported before the outcome is examined, because an unreadable log can be moved aside
    // whatever becomes of this contact.
    if (!outcome.moved_aside_to.isEmpty()) {
        services_.boxes->warning(
            nullptr, tr("Peringatan"),
            tr("File log tidak dapat dibaca dan telah dipindahkan ke:\n%1").arg(outcome.moved_aside_to));
    }
    switch (outcome.kind) {
    case SaveOutcome::Kind::empty_call:
        return;
    case SaveOutcome::Kind::duplicate:
        services_.boxes->warning(
            nullptr, tr("Data Duplikat"),
            tr("Data dengan %1 sudah tersimpan pada %2").arg(outcome.call, outcome.duplicate_time));
        return;
    case SaveOutcome::Kind::failed:
        services_.boxes->error(nullptr, tr("Error"), tr("Gagal menyimpan QSO: %1").arg(outcome.error));
        // The log may have been written before the failure; the table shows what the file holds.
        muat_tabel();
        return;
    case SaveOutcome::Kind::saved:
        reset_form();
        muat_tabel();
        return;
    }
}

namespace {

// The one normal form of the entry, so " yb1abc " gives "YB1ABC". Starting a lookup and checking
// its steps both use it, so a change of case or outer spaces does not make an answer stale.
QString typed_callsign(const QLineEdit* entry) {
    return entry->text().toUpper().trimmed();
}

} // namespace

void LoggerApp::start_lookup_thread() {
    const QString callsign = typed_callsign(callsign_entry);
    if (callsign.size() < 3) {
        return;
    }
    LookupJob job = lookup_job(callsign);
    // Raised before the worker starts, so steps of earlier lookups stop matching at once: after a
    // second lookup numbered 2, a step carrying 1 is dropped.
    job.sequence = ++lookup_sequence_;
    // Set before any answer, so that an edit made while the lookup runs also resets the labels.
    lookup_details_shown_ = true;
    const common::Status started = start_lookup_worker(
        std::move(job), lookup_inbox_.channel(),
        [this](const LookupJob& of, const LookupStep& step) { lookup_process(of, step); });
    if (!started) {
        show_lookup_name(tr("Error: ") + started.error(), QStringLiteral("red"));
    }
}

// Works on the rows the table keeps and reads no file, which suits a check made while typing.
void LoggerApp::update_dupe_strip() {
    const QString call = typed_callsign(callsign_entry);
    if (call.size() < 3) {
        dupe_label->clear();
        return;
    }
    // The values that a save made now would compare.
    StationValues station = station_values(app_settings);
    // The rig's band and frequency replace those from the settings, as they do in simpan_log.
    if (const auto rig = rig_status_->values()) {
        station.band = rig->band;
        station.freq = rig->freq;
    }
    // A late contact is compared on its own date; a time not yet valid leaves today's.
    QDateTime when = services_.clock->now_utc();
    if (const QString late = late_time_entry->text().trimmed(); !late.isEmpty()) {
        when = parse_contact_utc(late, when).value_or(when);
    }
    // The day compared is the UTC one: at UTC+7, 06:30 on the 2nd is 23:30 UTC on the 1st, so the
    // contact is checked against the 1st.
    const WorkedBefore worked = worked_before(table_model_->kept_rows(), call, yyyymmdd(when.toUTC().date()),
                                              station.band, station.freq);
    dupe_label->setText(worked_before_text(worked));
    set_label_color(dupe_label, worked.dupe ? QStringLiteral("red") : QStringLiteral("#f39c12"));
}

// Everything is copied into the job, so the worker needs nothing from the window. The sequence is
// left to start_lookup_thread; update_digital_context passes an empty callsign and takes just the
// registry part.
LookupJob LoggerApp::lookup_job(const QString& callsign) const {
    LookupJob job;
    job.callsign = callsign;
    job.db_file = db_file;
    job.salt = secret_salt;
    job.registry.base_url = registry_base_url(app_settings);
    job.registry.timeout_ms = registry_deadline_ms;
    return job;
}

void LoggerApp::lookup_process(const LookupJob& job, const LookupStep& step) {
    // Both tests are needed. The sequence drops an older lookup of the same callsign; the callsign
    // drops a lookup whose entry was edited without a new one, such as YB1AB extended to YB1ABC.
    if (job.sequence != lookup_sequence_ || job.callsign != typed_callsign(callsign_entry)) {
        return;
    }
    // An answer can land after an edit was undone; the next edit must drop it all the same.
    lookup_details_shown_ = true;
    switch (step.kind) {
    case LookupStep::Kind::cache_hit:
        tmp_name = step.name;
        tmp_prov = step.province;
        show_lookup_name(tr("Nama: ") + step.name, name_color);
        show_lookup_province(step.province);
        return;
    case LookupStep::Kind::failed:
        show_lookup_name(tr("Error: ") + step.error, QStringLiteral("red"));
        return;
    case LookupStep::Kind::focus:
        // Relies on the result step having come before: a known name moves on to the report, a
        // missing one returns to the callsign.
        if (tmp_name != missing_detail) {
            focus_report_sent();
        } else {
            callsign_entry->setFocus();
        }
        return;
    default:
        lookup_sdppi_online(step);
        return;
    }
}

void LoggerApp::lookup_sdppi_online(const LookupStep& step) {
    switch (step.kind) {
    // Only the label changes here; the pending details wait for the result.
    case LookupStep::Kind::registry_searching:
        show_lookup_name(tr("Mencari di SDPPI..."), QStringLiteral("orange"));
        return;
    case LookupStep::Kind::registry_found:
        tmp_name = step.name;
        tmp_prov = step.province;
        show_lookup_name(tr("Nama: %1 (SDPPI)").arg(step.name), QStringLiteral("#2ecc71"));
        show_lookup_province(step.province);
        return;
    case LookupStep::Kind::registry_not_found:
        tmp_name = missing_detail;
        tmp_prov = missing_detail;
        show_lookup_name(tr("Nama: Tidak Ditemukan"), QStringLiteral("#e74c3c"));
        show_lookup_province(missing_detail);
        return;
    case LookupStep::Kind::registry_failed:
        // The province goes too: a half-kept record would be saved under the wrong call.
        tmp_name = missing_detail;
        tmp_prov = missing_detail;
        // A status of 0 means there is no HTTP code to show; 503 would read "(HTTP 503)".
        show_lookup_name(step.http_status != 0 ? tr("Error Koneksi SDPPI (HTTP %1)").arg(step.http_status)
                                               : tr("Error Koneksi SDPPI"),
                         QStringLiteral("red"));
        show_lookup_province(missing_detail);
        return;
    default:
        return;
    }
}

void LoggerApp::forget_lookup_details() {
    // Without details on show there is nothing to undo, so further keystrokes cost nothing. A
    // running lookup is not stopped here; lookup_process drops its steps by callsign.
    if (!lookup_details_shown_) {
        return;
    }
    lookup_details_shown_ = false;
    tmp_name = missing_detail;
    tmp_prov = missing_detail;
    show_lookup_name(tr("Nama: -"), name_color);
    show_lookup_province(missing_detail);
}

void LoggerApp::show_lookup_name(const QString& text, const QString& color) {
    // Registry and cache texts are shown as they are, never read as markup.
    name_label->setTextFormat(Qt::PlainText);
    name_label->setText(text);
    set_label_color(name_label, color);
}

void LoggerApp::show_lookup_province(const QString& province) {
    prov_label->setTextFormat(Qt::PlainText);
    prov_label->setText(tr("Provinsi: ") + province);
}

void LoggerApp::focus_report_sent() {
    rst_s_entry->setFocus();
}

} // namespace logger
