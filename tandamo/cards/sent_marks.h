#pragma once

#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/result.h"
#include "tandamo/cards/adif_contacts.h"

#include <QDate>
#include <QString>
#include <vector>

namespace tandamo {

// The event whose log the sent marks go into: "logs/{event}.json" and its live ADIF file
// "logs/{event}.adi" in `work_dir`, with the station (call and grid) for the ADIF lines.
struct EventLogFiles {
    QString log_json;
    QString log_adif;
    common::AdifStation station_call;
};
EventLogFiles event_log_files(const QString& work_dir, const common::Json& settings);

struct SentMarks {
    int marked = 0;     // records that got their marks now
    int already = 0;    // records already marked as sent, left as they were
    int not_in_log = 0; // confirmed contacts without a record in the log
};

// Records in the event's log that a card confirms each contact at `confirmed` of `contacts`: its
// record gets qsl_sent "Y", qsl_sdate `sent` (YYYYMMDD) and qsl_sent_via "E", after its other
// members. A record already marked as sent keeps its marks, its first qsl_sdate among them. All
// records change in one update under the event's lock, behind the log's journal, and the live ADIF
// file follows. A contact is found by its CALL, QSO_DATE, TIME_ON, and BAND and FREQ where both
// the list and the record have them. Without a log there is nothing to mark.
common::Result<SentMarks> mark_sent(const EventLogFiles& files, const AdifContacts& contacts,
                                    const std::vector<size_t>& confirmed, const QDate& sent);

} // namespace tandamo
