// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/atomic_file.h"
#include "logger/log/event_log.h"
#include "logger/report/cell_pdf.h"
#include "logger/report/logbook_report.h"
#include "tests/support/recorders.h"
#include "tests/support/temp_workdir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using common::Json;
using logger::LogbookReport;
using logger::LogbookRequest;
using logger::UnicodeFonts;
using ::testing::HasSubstr;
using ::testing::Not;

// Prints logs to PDF and reads the result back with external PDF tools, so that the checks are on
// the page as a reader sees it: text, positions, page count, size and fonts. The fixture writes a
// log into a temporary folder, builds a request and runs the report; helpers turn the tool output
// into strings or millimetres. Outcomes come in two sorts: a result with a kind, such as written
// or cancelled, and an error with a text. Some tests draw on the PDF writer directly to reach
// limits that a log would reach only slowly.
Json contact(const std::string& call, const std::string& name, const std::string& time,
             const std::string& date = "20260505") {
    return Json{{"date", date},  {"time", time},         {"time_off", time},     {"call", call},
                {"name", name},  {"prov", "JAWA BARAT"}, {"operator", "YB1OPR"}, {"mode", "SSB"},
                {"band", "40M"}, {"freq", "7.135"},      {"rst_s", "59"},        {"rst_r", "57"},
                {"grid", ""}};
}

// Output of a poppler tool; the tests need poppler-utils.
QString poppler(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // Waits at most 30 seconds. A tool that is missing, crashes or exits with an error records a
    // failure and gives an empty string, so the caller goes on and its own checks fail too instead
    // of the test run stopping.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Text of one page (1-based), or of the whole file for page 0, with runs of blanks as one space.
std::string page_text(const QString& pdf, int page = 0) {
    // Layout mode keeps the cells of a table row on one text line, which the row checks depend on.
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    arguments << pdf << QStringLiteral("-");
    QString text = poppler(QStringLiteral("pdftotext"), arguments);
    // Only blanks and tabs are merged. Line ends stay, so an expected row cannot match text that
    // is spread over two lines.
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return text.toStdString();
}

// Box of the first word `word` on a page, in millimetres from the top-left corner.
struct WordBox {
    // The -1 values lie off the page and come back together with a recorded failure when the word
    // is not found.
    double left = -1, top = -1, right = -1, bottom = -1;
};
WordBox word_box(const QString& pdf, int page, const QString& word) {
    const QString html = poppler(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // The word is escaped and has to fill the whole tag, so looking for "1" does not find the time
    // "101500". The first match on the page is taken.
    const QRegularExpression pattern(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">%1</word>")
            .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch match = pattern.match(html);
    if (!match.hasMatch()) {
        ADD_FAILURE() << "no word " << word.toStdString() << " on page " << page;
        return {};
    }
    // The tool gives PDF points, 72 to the inch: 842 points are 842 * 25.4 / 72, about 297 mm, the
    // long side of A4.
    const auto mm = [&](int i) { return match.captured(i).toDouble() * 25.4 / 72.0; };
    return {mm(1), mm(2), mm(3), mm(4)};
}

QString info_member(const QString& pdf, const QString& key) {
    // The multiline option lets ^ and $ match at each line of the output. A key that is not there
    // gives an empty string, as the capture is then empty.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(key),
                                  QRegularExpression::MultilineOption);
    return line.match(poppler(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

// The "emb" column of pdffonts for every font of the file.
QStringList embedded_flags(const QString& pdf) {
    QStringList flags;
    const QStringList lines =
        poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first two lines are the column titles and the rule below them.
    for (const QString& line : lines.mid(2)) {
        // name, type (may hold spaces), encoding, emb, sub, uni, object, generation
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() >= 6) {
            // Counted from the end because the type column may hold spaces and shift the fields
            // before it. In a row ending in "yes no yes 12 0" the fifth from the end is the first
            // "yes", the embedded flag.
            flags << fields.at(fields.size() - 5);
        }
    }
    return flags;
}

// Holds one log and one report folder per test. The report folder is not created here, so a test
// can tell from its absence that a refused report wrote nothing.
class LogbookReportTest : public test_support::WorkdirTest {
protected:
    void write_log(const Json& records) {
        QDir().mkpath(workdir.file("logs"));
        ASSERT_TRUE(logger::write_event_log(log_path(), records).ok());
    }
    QString log_path() const { return workdir.file("logs/EVENT.json"); }
    QString report_folder() const { return workdir.file("laporan"); }

    common::Result<LogbookReport> run(const Json& settings) {
        LogbookRequest request;
        request.log_json = log_path();
        request.report_folder = report_folder();
        request.settings = settings;
        // The font lookup is replaced only when a test has set one; otherwise the request keeps
        // its own default.
        if (fonts) {
            request.unicode_fonts = fonts;
        }
        return logger::write_logbook_report(request);
    }

    // Runs and expects a written file; returns its path.
    QString written(const Json& settings) {
        const auto result = run(settings);
        // A failure is recorded but does not end the test, and the empty path then makes the
        // checks on the file fail.
        if (!result.ok()) {
            ADD_FAILURE() << "report failed: " << result.error().toStdString();
            return {};
        }
        EXPECT_EQ(result->kind, LogbookReport::Kind::written);
        return result->path;
    }

    std::function<UnicodeFonts()> fonts;
    const Json settings{{"event_name", "YB_DAY"}, {"my_call", "YB0STN"}};
};

TEST_F(LogbookReportTest, WritesTheLogbookOfTheEventNamedAfterItsFirstDate) {
    Json records = Json::array(
        {contact("YB1ABC", "BUDI SANTOSO", "101500"), contact("YC2DEF", "ANI", "101700", "20260506")});
    // Only three members are present. The row must still print, with "-" for each missing text and
    // a bare "/" where the two reports would stand.
    records.push_back(Json{{"call", "YD3GHI"}, {"date", "20260506"}, {"time", "102000"}}); // members missing
    write_log(records);

    const auto result = run(settings);
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_EQ(result->kind, LogbookReport::Kind::written);
    // The date is that of the first record, 20260505 written with dashes, although the later
    // contacts are from the 6th.
    EXPECT_EQ(result->file_name, QStringLiteral("LOG_YB_DAY_2026-05-05.pdf"));
    EXPECT_EQ(QFileInfo(result->path).absoluteFilePath(), QDir(report_folder()).filePath(result->file_name));
    EXPECT_EQ(workdir.list("laporan"), QStringList{result->file_name});
    EXPECT_TRUE(workdir.read("laporan/" + result->file_name).startsWith("%PDF-"));

    EXPECT_EQ(info_member(result->path, QStringLiteral("Pages")), QStringLiteral("1"));
    // Splitting "841.89 x 595.276 pts" at the blanks puts the width at 0, the "x" at 1 and the
    // height at 2. Rounded, that is A4 lying on its side.
    const QStringList size = info_member(result->path, QStringLiteral("Page size")).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_EQ(qRound(size.at(0).toDouble()), 842);
    EXPECT_EQ(qRound(size.at(2).toDouble()), 595);

    const std::string text = page_text(result->path);
    EXPECT_THAT(text, HasSubstr("LOGBOOK YB_DAY 2026-05-05"));
    EXPECT_THAT(text, HasSubstr("NO CALLSIGN NAMA PROVINSI OPERATOR TANGGAL TIME BAND RS"));
    EXPECT_THAT(text, HasSubstr("1 YB1ABC BUDI SANTOSO JAWA BARAT YB1OPR 20260505 101500 40M 59/57"));
    EXPECT_THAT(text, HasSubstr("2 YC2DEF ANI JAWA BARAT YB1OPR 20260506 101700 40M 59/57"));
    EXPECT_THAT(text, HasSubstr("3 YD3GHI - - - 20260506 102000 - /"));
    EXPECT_THAT(text, HasSubstr("Jumlah peserta : 3"));
    EXPECT_THAT(text, HasSubstr("Salam \"YB0STN\" 73"));
    EXPECT_THAT(text, HasSubstr("Created by : 7ZQK Logger"));
}

// With no event setting at all the name is "DAILY LOG" with a space. A setting that is present but
// empty or unusable gives "DAILY_LOG" with an underscore instead, as later tests expect, so the
// two must not be merged.
TEST_F(LogbookReportTest, FallsBackToDailyLogAndNoCallWhenTheSettingsHaveNeither) {
    write_log(Json::array({contact("YB1ABC", "BUDI", "101500")}));
    const auto result = run(Json::object());
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_EQ(result->file_name, QStringLiteral("LOG_DAILY LOG_2026-05-05.pdf"));
    const std::string text = page_text(result->path);
    EXPECT_THAT(text, HasSubstr("LOGBOOK DAILY LOG 2026-05-05"));
    EXPECT_THAT(text, HasSubstr("Salam \"N0CALL\" 73"));
}

TEST_F(LogbookReportTest, CutsNamesAndProvincesByCharacters) {
    // Letters, digits and four more make 40 characters, and the cut at 32 leaves the 26 letters
    // and "012345". The 25 characters of the province are cut to 22, which ends it at "BELIT".
    const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789WXYZ";
    // 40 two-byte characters: a cut by bytes would keep 16 of them or split one.
    std::string accented40;
    // The first 32 characters are one letter and the last 8 another, so any trace of the second
    // letter in the PDF shows that the cut came too late.
    for (int i = 0; i < 40; ++i) {
        accented40 += i < 32 ? "\xc3\x89" : "\xc3\x91"; // É ... Ñ
    }
    Json first = contact("YB1ABC", name40, "101500");
    first["prov"] = "KEPULAUAN BANGKA BELITUNG";
    write_log(Json::array({first, contact("YB2ABC", accented40, "101600")}));

    const std::string text = page_text(written(settings));
    EXPECT_THAT(text, HasSubstr("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 KEPULAUAN BANGKA BELIT "));
    EXPECT_THAT(text, Not(HasSubstr("0123456")));
    EXPECT_THAT(text, HasSubstr(QString(32, QChar(0xc9)).toStdString() + " "));
    EXPECT_THAT(text, Not(HasSubstr("\u00d1")));

    // A character beyond the basic plane is one character, never half of it.
    EXPECT_EQ(logger::first_characters(QStringLiteral("A\U0001D400BC"), 2), QStringLiteral("A\U0001D400"));
    EXPECT_EQ(logger::first_characters(QStringLiteral("AB"), 32), QStringLiteral("AB"));
}

TEST_F(LogbookReportTest, ContinuesOnASecondPageWithoutTheHeaderRow) {
    Json records = Json::array();
    for (int i = 1; i <= 25; ++i) {
        // Number, callsign and time all rise with `i`, so each row is unique and can be found on
        // exactly one page.
        records.push_back(
            contact(QStringLiteral("YB%1ABC").arg(i).toStdString(), "NAMA", "1015" + std::to_string(10 + i)));
    }
    write_log(records);
    const QString pdf = written(settings);

    EXPECT_EQ(info_member(pdf, QStringLiteral("Pages")), QStringLiteral("2"));
    const std::string first = page_text(pdf, 1);
    const std::string last = page_text(pdf, 2);
    EXPECT_THAT(first, HasSubstr("LOGBOOK YB_DAY"));
    EXPECT_THAT(first, HasSubstr("CALLSIGN"));
    EXPECT_THAT(first, HasSubstr("1 YB1ABC"));
    EXPECT_THAT(last, Not(HasSubstr("CALLSIGN")));
    EXPECT_THAT(last, HasSubstr("25 YB25ABC"));
    // Rows stop 20 mm above the bottom edge: 19 fit below the title and the header row.
    EXPECT_THAT(first, HasSubstr("19 YB19ABC"));
    EXPECT_THAT(last, HasSubstr("20 YB20ABC"));
    // The summary and credit belong after the last row, so on a log of two pages they must be
    // missing from the first.
    for (const std::string summary :
         {"Jumlah peserta : 25", "dimulai dari Pukul", "Salam \"YB0STN\" 73", "Created by : 7ZQK Logger"}) {
        SCOPED_TRACE(summary);
        EXPECT_THAT(first, Not(HasSubstr(summary)));
        EXPECT_THAT(last, HasSubstr(summary));
    }
    // Every row is printed once, in file order across the break.
    const std::string all = first + last;
    // Each search starts where the row before was found, which proves the order as well as the
    // presence. After a miss the position stays, so one lost row does not make the following ones
    // fail.
    size_t previous = 0;
    for (int i = 1; i <= 25; ++i) {
        const std::string row = std::to_string(i) + " YB" + std::to_string(i) + "ABC ";
        const size_t at = all.find(row, previous);
        EXPECT_NE(at, std::string::npos) << "row " << i;
        previous = at == std::string::npos ? previous : at;
    }
}

TEST_F(LogbookReportTest, PlacesColumnsSummaryAndCreditWhereTheLayoutPutsThem) {
    write_log(Json::array({contact("YB1ABC", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "101500")}));
    const QString pdf = written(settings);

    // A long name is narrowed into its 60 mm cell: the province still starts 1 mm into its column.
    const WordBox name = word_box(pdf, 1, QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    const WordBox province = word_box(pdf, 1, QStringLiteral("JAWA"));
    EXPECT_NEAR(name.left, 10 + 12 + 30 + 1, 0.5);
    EXPECT_LT(name.right, 10 + 12 + 30 + 60);
    EXPECT_NEAR(province.left, 10 + 12 + 30 + 60 + 1, 0.5);
    // Centred: the number sits in the middle of its 12 mm cell.
    const WordBox number = word_box(pdf, 1, QStringLiteral("1"));
    EXPECT_NEAR((number.left + number.right) / 2, 10 + 6, 0.5);
    // Summary lines end 1 mm inside the right margin; the credit line sits 15 mm above the bottom.
    EXPECT_NEAR(word_box(pdf, 1, QStringLiteral("73")).right, 297 - 10 - 1, 0.5);
    const WordBox credit = word_box(pdf, 1, QStringLiteral("Logger"));
    EXPECT_NEAR(credit.right, 297 - 10 - 1, 0.5);
    // On a page 210 mm high the credit has to lie between 195 and 205 mm from the top.
    EXPECT_GT(credit.top, 210 - 15);
    EXPECT_LT(credit.bottom, 210 - 5);
}

TEST_F(LogbookReportTest, AnyLengthOfCallsignOrEventNameStillPrints) {
    const std::string call(400, 'Y');
    write_log(Json::array({contact(call, "BUDI", "101500")}));
    const auto result = run(Json{{"event_name", std::string(150, 'E')}});
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    // Narrowed as far as libharu allows, the call then runs over its cell; the rest of the row prints.
    EXPECT_THAT(page_text(result->path), HasSubstr("JAWA BARAT YB1OPR 20260505 101500 40M 59/57"));
}

TEST_F(LogbookReportTest, TimeSpanIsThatOfTheFirstAndLastRecordsOfTheFile) {
    // The times are out of order on purpose: the earliest is 080000 and the latest 150000, but the
    // line must say 120000 to 100000. Sorting or taking the minimum and maximum would break this.
    write_log(Json::array({contact("YB1A", "A", "120000"), contact("YB2B", "B", "080000"),
                           contact("YB3C", "C", "150000"), contact("YB4D", "D", "100000")}));
    EXPECT_THAT(page_text(written(settings)), HasSubstr("dimulai dari Pukul : 120000 sampai 100000"));
}

TEST_F(LogbookReportTest, RerunReplacesTheSameFile) {
    write_log(Json::array({contact("YB1ABC", "BUDI", "101500")}));
    const QString before = written(settings);
    // The added contact is two days later, but the first date and the event are the same, so the
    // file name is too and the report is replaced instead of standing beside the old one.
    write_log(
        Json::array({contact("YB1ABC", "BUDI", "101500"), contact("YC2DEF", "ANI", "111500", "20260507")}));
    const QString after = written(settings);

    EXPECT_EQ(after, before);
    EXPECT_EQ(workdir.list("laporan"), QStringList{QStringLiteral("LOG_YB_DAY_2026-05-05.pdf")});
    EXPECT_THAT(page_text(after), HasSubstr("Jumlah peserta : 2"));
}

TEST_F(LogbookReportTest, RefusesAMissingOrEmptyLogAndWritesNothing) {
    struct Case {
        const char* what;
        std::optional<QByteArray> log;
        LogbookReport::Kind kind;
    };
    const Case cases[] = {
        {"no log file", std::nullopt, LogbookReport::Kind::no_log},
        {"empty array", QByteArray("[]"), LogbookReport::Kind::empty_log},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the log of the case before, as a case without log bytes stands for a log file
        // that does not exist.
        QFile::remove(log_path());
        if (c.log) {
            workdir.write("logs/EVENT.json", *c.log);
        }
        const auto result = run(settings);
        // Having nothing to print is an ordinary outcome told by the kind, not an error. The
        // report folder must not even be created for it.
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_EQ(result->kind, c.kind);
        EXPECT_TRUE(result->file_name.isEmpty());
        EXPECT_FALSE(workdir.exists("laporan"));
    }
}

// One page list of a PDF holds at most 8191 pages; a season's logbook has several times that, and
// its pages wait in a spool file until the PDF is written, which leaves nothing else behind.
TEST_F(LogbookReportTest, MorePagesThanOnePageListHoldsMakeAValidPdf) {
    logger::CellPdf pdf;
    QDir().mkpath(workdir.file("out"));
    pdf.spool_pages_to(workdir.file("out"));
    // 809 pages more than the 8191 that one list can hold, so the page lists have to be split.
    const int pages = 9000;
    for (int i = 0; i < pages; ++i) {
        pdf.add_page();
        pdf.set_font(logger::FontStyle::regular, 9);
        pdf.cell(30, 8, QString::number(i + 1), logger::Border::all, logger::Align::centre);
    }
    const QString path = workdir.file("out/many.pdf");
    const common::Status written = pdf.finish_to_file(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    // With only the PDF left in the folder, the spool file is shown to be gone after a successful
    // finish.
    EXPECT_EQ(workdir.list("out"), QStringList{QStringLiteral("many.pdf")});
    EXPECT_EQ(info_member(path, QStringLiteral("Pages")), QString::number(pages));
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
    ASSERT_TRUE(qpdf.waitForFinished(60000));
    // The checker reads the structure of the whole file and exits with 0 only when it finds no
    // problem. The text of page 9000 is then looked up to show that pages behind the first list
    // can be reached.
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString()
                                  << qpdf.readAllStandardError().toStdString();
    EXPECT_THAT(page_text(path, pages), HasSubstr(std::to_string(pages)));
}

// All pages draw from one set of fonts and one page size: a face first used on a later page prints
// there as on the first, and every page keeps the size.
TEST_F(LogbookReportTest, FacesFirstUsedOnLaterPagesPrintThereAndEveryPageKeepsItsSize) {
    struct Line {
        logger::FontStyle style;
        const char* text;
    };
    // Each page brings in something new: bold first, then regular with Cyrillic text and bold
    // again, then italic. A font that was bound only to the page where it was first used would
    // leave text missing on another.
    const std::vector<std::vector<Line>> pages = {
        {{logger::FontStyle::bold, "FIRST"}},
        {{logger::FontStyle::regular, "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd"},
         {logger::FontStyle::bold, "SECOND"}},
        {{logger::FontStyle::italic, "THIRD"}, {logger::FontStyle::regular, "FOURTH"}},
    };
    logger::CellPdf pdf;
    QDir().mkpath(workdir.file("out"));
    pdf.spool_pages_to(workdir.file("out"));
    for (const auto& lines : pages) {
        pdf.add_page();
        for (const Line& line : lines) {
            pdf.set_font(line.style, 10);
            // The text is passed as Unicode, so the Cyrillic word goes through the same cell call
            // as the others. The line break afterwards moves down by the cell height of 8 mm,
            // without which the lines of a page would not stand below each other.
            pdf.cell(60, 8, QString::fromUtf8(line.text), logger::Border::all, logger::Align::left);
            pdf.line_break(8);
        }
    }
    const QString path = workdir.file("out/faces.pdf");
    const common::Status written = pdf.finish_to_file(path);
    ASSERT_TRUE(written.ok()) << written.error().toStdString();

    const QString sizes =
        poppler(QStringLiteral("pdfinfo"),
                {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("3"), path});
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        EXPECT_THAT(sizes.toStdString(),
                    HasSubstr("Page    " + std::to_string(page) + " size:  841.89 x 595.276 pts (A4)"));
        for (const auto& lines = pages[static_cast<size_t>(page - 1)]; const Line& line : lines) {
            EXPECT_THAT(page_text(path, page), HasSubstr(line.text));
        }
    }
}

// A log of more than one piece is read a piece at a time (a season's log is never in memory
// whole) and prints as the same log read whole; a log that breaks after its first piece fails as
// the whole reading does, with nothing written.
TEST_F(LogbookReportTest, ALogReadInPiecesPrintsAsTheSameLogReadWhole) {
    Json records = Json::array();
    for (int i = 0; i < 16000; ++i) {
        records.push_back(contact("YB" + std::to_string(i), "BUDI", std::to_string(100000 + i)));
    }
    // A plain string among the records. Both ways of reading have to treat it alike, and the total
    // of 16000 shows that it is still counted as a row.
    records[9000] = "not a record";
    write_log(records);
    // A precondition: below this size the log would not be split, and both runs would test the
    // same path.
    ASSERT_GT(QFileInfo(log_path()).size(), 4 * 1024 * 1024) << "the log fits one piece";
    const QString in_pieces = written(settings);

    logger::ContactRowsCache kept;
    LogbookRequest request;
    request.log_json = log_path();
    request.report_folder = workdir.file("whole");
    request.settings = settings;
    // Giving the request a cache of rows makes it read the log whole, which provides the reference
    // for the run in pieces above. It writes to another folder so that both PDFs exist side by
    // side.
    request.rows_cache = &kept;
    const auto whole = logger::write_logbook_report(request);
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    EXPECT_EQ(info_member(in_pieces, QStringLiteral("Pages")),
              info_member(whole->path, QStringLiteral("Pages")));
    EXPECT_EQ(page_text(in_pieces), page_text(whole->path));
    EXPECT_THAT(page_text(in_pieces), HasSubstr("Jumlah peserta : 16000"));

    // The good report is removed first, so the empty folder at the end shows that the failed run
    // left no file.
    QFile::remove(in_pieces);
    QByteArray broken = workdir.read("logs/EVENT.json");
    // Replaces the opening quote of a call ten records from the end, keeping the file's length.
    // The pieces before it parse well, so the error appears only after many rows have been
    // handled, and its text must be the one the whole parser gives.
    broken.replace(broken.lastIndexOf("\"YB15990\""), 1, "?");
    workdir.write("logs/EVENT.json", broken);
    const auto failed = run(settings);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), logger::parse_contact_rows(broken).error);
    EXPECT_EQ(workdir.list("laporan"), QStringList{});
}

TEST_F(LogbookReportTest, ProgressGoesToTheLastRowAndStoppingItWritesNothing) {
    Json records = Json::array();
    for (int i = 0; i < 2000; ++i) {
        records.push_back(contact("YB" + std::to_string(i), "BUDI", "101500"));
    }
    write_log(records);
    LogbookRequest request;
    request.log_json = log_path();
    request.report_folder = report_folder();
    request.settings = settings;
    std::vector<std::pair<qsizetype, qsizetype>> seen;
    // Returning true lets the report go on. The pairs are collected in order so that the first and
    // last calls can be checked.
    request.progress = [&seen](qsizetype done, qsizetype total) {
        seen.emplace_back(done, total);
        return true;
    };
    const auto whole = logger::write_logbook_report(request);
    ASSERT_TRUE(whole.ok()) << whole.error().toStdString();
    EXPECT_EQ(whole->kind, LogbookReport::Kind::written);
    // Told in whatever units the reading counts (records, or bytes of a log read in pieces).
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().first, 0);
    EXPECT_GT(seen.front().second, 0);
    // The last call reports completion, with done equal to total. The total must stay the same
    // from the first call on, or a progress bar would jump.
    EXPECT_EQ(seen.back().first, seen.back().second);
    for (const auto& [done, total] : seen) {
        EXPECT_EQ(total, seen.front().second);
        EXPECT_LE(done, total);
    }

    QFile::remove(whole->path);
    // Stops in either unit: 2000 records pass 1000, and so do the bytes of a log this size. The
    // first call with 0 still returns true, so the report is under way when it is stopped.
    request.progress = [](qsizetype done, qsizetype) { return done < 1000; };
    const auto stopped = logger::write_logbook_report(request);
    // Stopping is reported as a kind with an ok result, so callers have to look at the kind before
    // they use the path.
    ASSERT_TRUE(stopped.ok()) << stopped.error().toStdString();
    EXPECT_EQ(stopped->kind, LogbookReport::Kind::cancelled);
    EXPECT_EQ(workdir.list("laporan"), QStringList{});
}

TEST_F(LogbookReportTest, FailsWithTheCauseWhenTheLogOrTheFileCannotBeHandled) {
    write_log(Json::array({contact("YB1ABC", "BUDI", "101500")}));
    // Has the very name the new report would take, so the test can see that a failed write leaves
    // the earlier report as it was.
    workdir.write("laporan/LOG_YB_DAY_2026-05-05.pdf", "earlier report");
    common::set_atomic_write_fault_for_testing([](const QString&) { return QStringLiteral("disk penuh"); });
    const auto full_disk = run(settings);
    // Cleared before the first assertion, because a failing ASSERT leaves the function at once and
    // the global fault would stay set for later tests.
    common::set_atomic_write_fault_for_testing({});
    ASSERT_FALSE(full_disk.ok());
    EXPECT_THAT(full_disk.error().toStdString(), HasSubstr("disk penuh"));
    EXPECT_EQ(workdir.read("laporan/LOG_YB_DAY_2026-05-05.pdf"), QByteArray("earlier report"));

    workdir.write("logs/EVENT.json", "[{\"call\": ");
    const auto broken = run(settings);
    ASSERT_FALSE(broken.ok());
    EXPECT_FALSE(broken.error().isEmpty());
}

TEST_F(LogbookReportTest, EventNameAndDateCannotLeadOutOfTheReportFolder) {
    // Both the record's date and the event name hold path steps. The event name is replaced by
    // DAILY_LOG, while the date still prints unchanged in the title; the file itself has to land
    // directly in the report folder.
    write_log(Json::array({contact("YB1ABC", "BUDI", "101500", "../../x")}));
    const auto result = run(Json{{"event_name", "../../etc/EV"}});
    ASSERT_TRUE(result.ok()) << result.error().toStdString();
    EXPECT_EQ(QFileInfo(result->path).absolutePath(), QFileInfo(report_folder()).absoluteFilePath());
    EXPECT_EQ(workdir.list("laporan"), QStringList{result->file_name});
    EXPECT_THAT(page_text(result->path), HasSubstr("LOGBOOK DAILY_LOG ../../x"));
}

TEST_F(LogbookReportTest, EmptyOrUnsafeEventSettingNamesTheLogbookAfterTheLogItPrints) {
    write_log(Json::array({contact("YB1ABC", "BUDI", "101500")}));
    // An empty name, one with a slash and one of 65 characters all end in the same fallback, for
    // the file name and the title alike.
    for (const std::string& name : {std::string(), std::string("A/B"), std::string(65, 'E')}) {
        SCOPED_TRACE(name.substr(0, 10));
        const auto result = run(Json{{"event_name", name}});
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_EQ(result->file_name, QStringLiteral("LOG_DAILY_LOG_2026-05-05.pdf"));
        EXPECT_THAT(page_text(result->path), HasSubstr("LOGBOOK DAILY_LOG 2026-05-05"));
    }
}

TEST_F(LogbookReportTest, NamesOutsideWinAnsiPrintInAnEmbeddedUnicodeFont) {
    struct Case {
        const char* name;
        bool embeds;
    };
    const Case cases[] = {
        {"PE\xc3\x91"
         "A NU\xc3\x91"
         "EZ",
         false}, // Ñ is WinAnsi
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd \xd0\x9f\xd0\xb5\xd1\x82\xd1\x80\xd0\xbe\xd0\xb2",
         true}, // Иван Петров
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts how often the fonts are looked up. The search must happen once when a name needs
        // it and not at all otherwise, so a log with only WinAnsi names never pays for it.
        int lookups = 0;
        fonts = [&lookups] {
            ++lookups;
            return logger::find_unicode_fonts();
        };
        write_log(Json::array({contact("YB1ABC", "BUDI", "101500"), contact("UA3ABC", c.name, "101600")}));
        const QString pdf = written(settings);
        EXPECT_THAT(page_text(pdf), HasSubstr(std::string("2 UA3ABC ") + c.name + " JAWA BARAT"));
        const QStringList embedded = embedded_flags(pdf);
        // The standard PDF fonts are not embedded, so a single "yes" shows that a Unicode font was
        // put into the file.
        EXPECT_EQ(embedded.contains(QStringLiteral("yes")), c.embeds) << embedded.join(' ').toStdString();
        EXPECT_EQ(lookups, c.embeds ? 1 : 0);
    }
}

TEST_F(LogbookReportTest, FailsOnlyWhenANameNeedsAUnicodeFontAndThereIsNone) {
    // Stands for a system on which no suitable font is found.
    fonts = [] { return UnicodeFonts{}; };
    write_log(Json::array({contact("YB1ABC",
                                   "PE\xc3\x91"
                                   "A",
                                   "101500")}));
    // A name with Ñ is covered by the standard fonts, so the missing Unicode font must not matter
    // here.
    EXPECT_TRUE(run(settings).ok());

    write_log(Json::array({contact("UA3ABC", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "101500", "20260506")}));
    const auto result = run(settings);
    ASSERT_FALSE(result.ok());
    // The error has to quote the name that cannot be printed, so the user can find the contact.
    EXPECT_THAT(result.error().toStdString(), HasSubstr("\u0418\u0432\u0430\u043d"));
    // The second log is dated the 6th, so its file name differs from the report that the first run
    // wrote for the 5th and the check cannot be confused by it.
    EXPECT_FALSE(workdir.exists("laporan/LOG_YB_DAY_2026-05-06.pdf"));
}

} // namespace
