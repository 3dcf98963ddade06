// SPDX-License-Identifier: GPL-3.0-or-later
// Our ADIF files as other programs read them: pyqso's reader (Debian's pyqso) and an ADIF parser
// from npm, neither of them ours, run over the live file (appended, then a line rewritten by a
// change), the export and a rebuilt file. Every field we write must come back with its value.
#include "common/adif_writer.h"
#include "common/house_json.h"
#include "common/record_update.h"
#include "logger/log/adif_export.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <set>

using common::Json;

namespace {

using Fields = std::map<std::string, std::string>;

// The subsquare is in lower case on purpose: written() expects OI33JR, so the comparison also
// shows that the writer puts the station's grid in upper case.
const common::AdifStation station(QStringLiteral("YB0XYZ"), QStringLiteral("OI33jr"));

// The operator and both reports are the same for each contact, which lets written() keep them in
// one shared set; a change of them here needs the same change there. An empty grid or a "-" as
// name or province stands for no value, and the field must then be absent from the file.
Json record(const char* date, const char* time, const char* time_off, const char* call, const char* name,
            const char* prov, const char* mode, const char* band, const char* freq, const char* grid) {
    return Json{{"date", date}, {"time", time}, {"time_off", time_off}, {"call", call},
                {"name", name}, {"prov", prov}, {"operator", "YC1OP"},  {"mode", mode},
                {"band", band}, {"freq", freq}, {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", grid}};
}

// A voice contact with the rig's sideband, a card sent and a name; an FT4 contact over midnight;
// an FT8 contact with a grid and no name.
Json contacts() {
    // The sideband and the card's members go into this contact alone. The other two must come back
    // without SUBMODE USB or the QSL fields, since the records are compared whole.
    Json voice = record("20260505", "102030", "102042", "YB1ABC", "BUDI SANTOSO", "JAWA BARAT", "SSB", "40M",
                        "7.135", "");
    voice["submode"] = "USB";
    voice["qsl_sent"] = "Y";
    voice["qsl_sdate"] = "20260506";
    voice["qsl_sent_via"] = "E";
    return Json::array(
        {voice,
         record("20260505", "235955", "000007", "YC2DEF", "SARI", "BALI", "FT4", "20M", "14.080", "OI64"),
         record("20260506", "083015", "083028", "YD3GHI", "-", "-", "FT8", "40M", "7.074", "PM96ab")});
}

// What every reader must see, by upper-case field name.
std::vector<Fields> written() {
    // MY_GRIDSQUARE is expected in upper case although the station was given as OI33jr.
    const Fields common = {{"RST_SENT", "59"},
                           {"RST_RCVD", "57"},
                           {"STATION_CALLSIGN", "YB0XYZ"},
                           {"OPERATOR", "YC1OP"},
                           {"MY_GRIDSQUARE", "OI33JR"}};
    // What is absent matters as much as what is listed: the first contact has no GRIDSQUARE, the
    // third no NAME or QTH. The second starts at 235955 and ends at 000007, so it alone gets
    // QSO_DATE_OFF, the day after 20260505.
    std::vector<Fields> all = {
        {{"CALL", "YB1ABC"},
         {"MODE", "SSB"},
         {"SUBMODE", "USB"},
         {"QSO_DATE", "20260505"},
         {"TIME_ON", "102030"},
         {"TIME_OFF", "102042"},
         {"BAND", "40M"},
         {"FREQ", "7.135"},
         {"NAME", "BUDI SANTOSO"},
         {"QTH", "JAWA BARAT"},
         {"QSL_SENT", "Y"},
         {"QSLSDATE", "20260506"},
         {"QSL_SENT_VIA", "E"}},
        {{"CALL", "YC2DEF"},
         {"MODE", "MFSK"},
         {"SUBMODE", "FT4"},
         {"QSO_DATE", "20260505"},
         {"TIME_ON", "235955"},
         {"TIME_OFF", "000007"},
         {"QSO_DATE_OFF", "20260506"},
         {"BAND", "20M"},
         {"FREQ", "14.080"},
         {"NAME", "SARI"},
         {"QTH", "BALI"},
         {"GRIDSQUARE", "OI64"}},
        {{"CALL", "YD3GHI"},
         {"MODE", "FT8"},
         {"QSO_DATE", "20260506"},
         {"TIME_ON", "083015"},
         {"TIME_OFF", "083028"},
         {"BAND", "40M"},
         {"FREQ", "7.074"},
         {"GRIDSQUARE", "PM96AB"}},
    };
    for (Fields& fields : all) {
        // Inserting into a map leaves a key that is already there alone, so a value given for one
        // contact would win over the shared one.
        fields.insert(common.begin(), common.end());
    }
    return all;
}

// pyqso 1.1.0 keeps only the fields of its own table, checks them against ADIF 3.0.4 (whose
// submodes have no FT4 yet) and writes BAND in lower case.
std::vector<Fields> as_pyqso_keeps(const std::vector<Fields>& all) {
    // Fields outside this set, such as OPERATOR, TIME_OFF and QTH, are not checked through pyqso;
    // the comparison with the npm parser covers them.
    static const std::set<std::string> kept = {"CALL",     "QSO_DATE", "TIME_ON", "FREQ",
                                               "BAND",     "MODE",     "SUBMODE", "RST_SENT",
                                               "RST_RCVD", "QSL_SENT", "NAME",    "GRIDSQUARE"};
    std::vector<Fields> out;
    for (const Fields& fields : all) {
        Fields k;
        for (const auto& [name, value] : fields) {
            // Just the SUBMODE of the FT4 contact is dropped: its MODE stays MFSK, and the voice
            // contact keeps SUBMODE USB.
            if (kept.count(name) != 0 && !(name == "SUBMODE" && value == "FT4")) {
                k[name] = name == "BAND" ? QString::fromStdString(value).toLower().toStdString() : value;
            }
        }
        out.push_back(k);
    }
    return out;
}

// Runs a reader that prints its records as a JSON array of objects, and turns them into the form
// of written(). A failure here is recorded without ending the test; the empty list returned for
// unusable output then also fails the caller's comparison.
std::vector<Fields> read_by(const QString& program, const QStringList& arguments) {
    QProcess reader;
    reader.start(program, arguments);
    // This is also false when the program could not be started, so a missing interpreter shows up
    // here. The exit code below has a meaning once the process has ended.
    EXPECT_TRUE(reader.waitForFinished(30000));
    const QByteArray out = reader.readAllStandardOutput();
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    std::vector<Fields> records;
    const auto parsed = common::parse_json(out);
    if (!parsed || !parsed->is_array()) {
        ADD_FAILURE() << "not a JSON array: " << out.toStdString();
        return records;
    }
    for (const Json& r : parsed.value()) {
        Fields fields;
        for (const auto& [name, value] : r.items()) {
            // Names are put in upper case so that readers with different habits compare equal. A
            // value that is no string is taken as its JSON text: a number 59 becomes "59", but a
            // frequency read as a number would lose the last zero of 14.080 and not match.
            fields[QString::fromStdString(name).toUpper().toStdString()] =
                value.is_string() ? value.get<std::string>() : value.dump();
        }
        records.push_back(fields);
    }
    return records;
}

// With -c, Python puts "-c" in sys.argv[0], so the file is sys.argv[1].
std::vector<Fields> read_by_pyqso(const QString& file) {
    return read_by(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import json, sys\nfrom pyqso.adif import ADIF\n"
                                   "print(json.dumps(ADIF().read(sys.argv[1])))"),
                    file});
}

// STATION_NODE and STATION_NODE_MODULES must be string literals defined by the build, because they
// are joined to other literals at compile time. With -e, Node puts the first extra argument in
// process.argv[1], here the module's directory, and the ADIF file in process.argv[2]. Reading as
// latin1 makes one character of each byte, so field lengths fit the ASCII contacts used here.
std::vector<Fields> read_by_npm_parser(const QString& file) {
    return read_by(QStringLiteral(STATION_NODE),
                   {QStringLiteral("-e"),
                    QStringLiteral("const {AdifParser} = require(process.argv[1]);\n"
                                   "const text = require('fs').readFileSync(process.argv[2], 'latin1');\n"
                                   "console.log(JSON.stringify(AdifParser.parseAdi(text).records));"),
                    QStringLiteral(STATION_NODE_MODULES "/adif-parser-ts"), file});
}

class AdifOutsideReadersTest : public test_support::WorkdirTest {};

TEST_F(AdifOutsideReadersTest, EveryFieldWeWriteReadsBackInTheLiveFileTheExportAndARebuiltFile) {
    QDir().mkpath(QStringLiteral("logs"));
    const Json log = contacts();
    const QString log_json = workdir.file(QStringLiteral("logs/HUT.json"));
    const QString live = workdir.file(QStringLiteral("logs/HUT.adi"));
    // The live file as saves make it, line by line; then a correction of the first contact's report
    // rewrites its line and those after it.
    Json first = log[0];
    // The live file starts with the report 55 and the correction puts back 59, the value written()
    // expects. If the correction did not reach the live file, RST_SENT would still read 55.
    first["rst_s"] = "55";
    Json saved = log;
    saved[0] = first;
    workdir.write(QStringLiteral("logs/HUT.json"), common::to_house_json_bytes(saved));
    for (const Json& r : saved) {
        ASSERT_TRUE(common::export_to_adif(r, live, station).ok());
    }
    common::RecordUpdateRequest correction;
    correction.log_json = log_json;
    correction.log_adif = live;
    correction.station_call = station;
    // The change names the place in the log, the record as it is stored there and the record that
    // replaces it. The stored one must be the version with 55, as written to the log above.
    correction.changes.push_back({0, first, log[0]});
    ASSERT_EQ(common::update_records(correction).kind, common::RecordUpdateOutcome::Kind::updated);
    // The live file is read below, so the test stops here if it is still reported as pending.
    ASSERT_FALSE(common::adif_pending(live));

    // The export reads the log file, so it has to come after the correction to contain 59.
    const logger::AdifExportOutcome exported =
        logger::export_event_adif(log_json, workdir.file(QStringLiteral("adif_exports")), "HUT", station);
    ASSERT_EQ(exported.kind, logger::AdifExportOutcome::Kind::exported) << exported.error.toStdString();
    const QString rebuilt = workdir.file(QStringLiteral("rebuilt.adi"));
    // This file is made from the contacts in memory, not from the log file, so it does not depend
    // on the correction.
    ASSERT_TRUE(common::rebuild_adif(log, rebuilt, station).ok());

    const std::vector<Fields> expected = written();
    for (const QString& file : {live, exported.target, rebuilt}) {
        SCOPED_TRACE(file.toStdString());
        // The comparison is exact in both directions: a missing field, an extra one, a changed
        // value or another order of the records fails it.
        EXPECT_EQ(read_by_npm_parser(file), expected);
        EXPECT_EQ(read_by_pyqso(file), as_pyqso_keeps(expected));
    }
}

} // namespace
