// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/adif_writer.h"
#include "common/house_json.h"
#include "tandamo/cards/adif_contacts.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace tandamo {

// Object of upper-case ADIF field name -> text, holding those of the fields a card or the list can
// show that the record has, in the order CALL, QSO_DATE, TIME_ON, MODE, BAND, FREQ, RST_SENT,
// RST_RCVD, GRIDSQUARE, SUBMODE, NAME, then any further fields asked for.
using AdifContact = common::Json;

// The contacts of an ADIF text in text order, kept compactly (see parse_adif_text).
AdifContacts read_adif_text(const QByteArray& text, const QStringList& extra_fields = {});
// The same of a file (see parse_adif_to_list). A long file is read in pieces, never held whole.
AdifContacts read_adif_file(const QString& path, const QStringList& extra_fields = {});
// The contacts of an event's live ADIF file `log_adif`. While a change of the event's log
// `log_json` has not reached the file (common::adif_pending), its text may be half rewritten: the
// file is made again from the log under the event's lock and its contacts are those of the log's
// records; a log that cannot be read leaves the file to be read as it is.
AdifContacts read_live_adif(const QString& log_adif, const QString& log_json,
                            const common::AdifStation& station, const QStringList& extra_fields = {});
// Test hook: a file longer than two pieces of `bytes` is read in such pieces (0 restores the default).
void set_adif_piece_size_for_testing(qsizetype bytes);

// Reads the contacts of an ADIF text in text order, every field by its declared length (see
// common::AdifScanner); names are matched in any case and every value is read in upper case.
// `extra_fields` (upper-case names) are read as well, after the usual ones.
std::vector<AdifContact> parse_adif_text(const QByteArray& text, const QStringList& extra_fields = {});

// Empty when the file is missing; a read failure prints "Error: {error}" and returns what was read.
std::vector<AdifContact> parse_adif_to_list(const QString& path, const QStringList& extra_fields = {});

// The mode as it was worked: digital-mode programs write FT4 as MODE MFSK with SUBMODE FT4, so the
// submode when the contact has one, else MODE; empty when it has neither.
QString mode_as_worked(const AdifContact& contact);

} // namespace tandamo
