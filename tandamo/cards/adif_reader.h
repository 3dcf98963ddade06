#pragma once

#include "common/house_json.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace tandamo {

// Object of upper-case ADIF field name -> text, only the six fields a card needs that the record
// has, in the order CALL, QSO_DATE, TIME_ON, MODE, BAND, FREQ.
using AdifContact = common::Json;

// Reads the contacts of an ADIF text in text order. The whole text is upper-cased first, so every
// value is upper case too.
std::vector<AdifContact> parse_adif_text(const QByteArray& text);

// Empty when the file is missing; a read failure prints "Error: {error}" and returns what was read.
std::vector<AdifContact> parse_adif_to_list(const QString& path);

} // namespace tandamo
