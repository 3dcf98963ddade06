// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/support/bench_data.h"

#include "common/adif_writer.h"
#include "logger/log/contact_record.h"
#include "logger/log/event_log.h"

#include <QDir>
#include <QFile>
#include <fstream>
#include <malloc.h>
#include <string>

namespace bench_support {

// Makes the event logs that other benchmarks read, and measures this process's memory for them.
// Records are computed from their index alone, so the same count gives the same log in every run.
// The memory figures come from Linux's /proc/self/status; a caller resets the peak, does its work,
// then reads the peak.
common::Json make_event_log(int count) {
    static const char* provinces[] = {"JAWA BARAT", "SULAWESI TENGAH", "DKI JAKARTA", "BALI", "PAPUA"};
    common::Json records = common::Json::array();
    for (int i = 0; i < count; ++i) {
        logger::ContactRecord r;
        r.date = QStringLiteral("202605%1").arg(5 + i / 5000, 2, 10, QChar(u'0'));
        // Contacts are 7 seconds apart and wrap at midnight: i = 12,345 gives 86,415, which
        // becomes 15 and the time 000015.
        const int seconds = (i * 7) % 86400;
        r.time = QStringLiteral("%1%2%3")
                     .arg(seconds / 3600, 2, 10, QChar(u'0'))
                     .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
                     .arg(seconds % 60, 2, 10, QChar(u'0'));
        r.time_off = r.time;
        // Base 36 digits come out in lower case, hence toUpper. For i = 12,345 the call is
        // YB5AA9IX.
        r.call = QStringLiteral("YB%1%2").arg(i % 10).arg(i, 5, 36, QChar(u'A')).toUpper();
        // The number lets a filter on the name narrow step by step, as the table benchmark does.
        r.name = QStringLiteral("NAMA PEMILIK STASIUN %1").arg(i);
        r.prov = QString::fromLatin1(provinces[i % 5]);
        r.operator_ = QStringLiteral("YD1OP");
        r.mode = QStringLiteral("SSB");
        r.band = QStringLiteral("40M");
        r.freq = QStringLiteral("7.135");
        r.rst_s = QStringLiteral("59");
        r.rst_r = QStringLiteral("59");
        records.push_back(r.to_json());
    }
    return records;
}

void write_event_files(const QString& folder, const QString& event, int count) {
    // Creates missing parent folders too; a relative folder is taken from the current directory.
    QDir().mkpath(folder);
    // Built once, so both files hold the same contacts.
    const common::Json records = make_event_log(count);
    (void)logger::write_event_log(folder + QStringLiteral("/") + event + QStringLiteral(".json"), records);
    (void)common::rebuild_adif(records, folder + QStringLiteral("/") + event + QStringLiteral(".adi"),
                               QStringLiteral("YB0ZZ"));
}

namespace {
// Returns 0 when the file or the field can't be found.
double status_mib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole field name match, not just its beginning.
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            // stod skips the leading blanks and stops before the unit; 204800 kB gives 200.
            return std::stod(line.substr(prefix.size())) / 1024.0;
        }
    }
    return 0.0;
}
} // namespace

double resident_mib() {
    return status_mib("VmRSS");
}

double peak_resident_mib() {
    return status_mib("VmHWM");
}

// Lowers the peak to the current resident size, not to zero, so later peaks still include what the
// process already held.
void reset_peak_memory() {
    // Freed memory goes back first, so that the peak counts what the measured work holds.
    malloc_trim(0);
    // Linux: "5" resets the peak resident size to the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace bench_support
