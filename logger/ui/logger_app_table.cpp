// The contact table's operations: its rebuild from the log and the removal of a contact.
#include "common/adif_writer.h"
#include "logger/log/contact_removal.h"
#include "logger/ui/contact_table.h"
#include "logger/ui/logger_app.h"
#include "logger/ui/logger_app_parts.h"

namespace logger {

RowIdentity identity_of(const ContactRow& row) {
    return RowIdentity{row.text(RowField::call), row.text(RowField::date), row.text(RowField::time)};
}

void LoggerApp::muat_tabel() {
    if (table_model_ != nullptr) {
        table_model_->reload(log_json);
    }
}

void LoggerApp::hapus_log(int index) {
    const ContactRow* row = table_model_->row_at_position(index);
    // A position that no row shows can only come from a table older than the file.
    remove_row(index, row != nullptr ? std::optional(identity_of(*row)) : std::nullopt);
}

void LoggerApp::remove_row(int index, const std::optional<RowIdentity>& shown) {
    if (!services_.boxes->question(nullptr, QStringLiteral("Konfirmasi"),
                                   QStringLiteral("Hapus data QSO ini?"))) {
        return;
    }
    if (server_link_->is_open()) {
        remove_row_server(index, shown);
        return;
    }
    const RemovalOutcome outcome =
        shown ? remove_contact(log_json, log_adif, index, *shown, common::station_callsign(app_settings))
              : RemovalOutcome{RemovalOutcome::Kind::stale, {}};
    switch (outcome.kind) {
    case RemovalOutcome::Kind::missing_log:
        // Nothing to remove and nothing to say; the table shows that the log is gone.
        muat_tabel();
        return;
    case RemovalOutcome::Kind::stale:
        muat_tabel();
        services_.boxes->warning(nullptr, QStringLiteral("Peringatan"),
                                 QStringLiteral("File log telah berubah, tidak ada data yang dihapus. "
                                                "Tabel telah dimuat ulang."));
        return;
    case RemovalOutcome::Kind::failed:
        muat_tabel();
        services_.boxes->error(nullptr, QStringLiteral("Error"),
                               QStringLiteral("Gagal menghapus data: %1").arg(outcome.error));
        return;
    case RemovalOutcome::Kind::removed:
        muat_tabel();
        services_.boxes->information(nullptr, QStringLiteral("Sukses"),
                                     QStringLiteral("Data QSO telah dihapus."));
        return;
    }
}

} // namespace logger
