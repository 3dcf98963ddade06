// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace logger {

// The registry's answer body is one JSON text holding an HTML fragment. Anything else (another
// JSON value, no JSON at all, text that is not UTF-8) is a failure.
common::Result<QString> html_of_registry_body(const QByteArray& body);

// The licence record's pieces: the text of every `div` whose classes include "meta-details", in
// document order; an element's text is its text pieces, each stripped, joined.
QStringList meta_details_fields(const QString& html);

// Personal callsigns of the regular prefixes, whose record has the name and the province first.
bool is_regular_callsign(const QString& callsign);

struct RegistryRecord {
    QString name;
    QString province;
};

// Picks name and province out of a non-empty field list by position: fields 1 and 2 for a
// regular callsign, fields 2 and 4 (or "-" where missing) for any other. Commas leave the name.
// A regular callsign with a single field is a failure.
common::Result<RegistryRecord> pick_registry_record(const QString& callsign, const QStringList& fields);

} // namespace logger
