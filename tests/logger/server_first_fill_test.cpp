// SPDX-License-Identifier: GPL-3.0-or-later
// A logger opening an event that the shared server already holds by the hundred thousand: the
// window keeps painting while the server's rows become its files and the table fills from them.
#include "tests/logger/server_window_fixture.h"
#include "tests/support/event_loop_gap.h"

namespace {

using namespace server_test;

const auto* environment = ::testing::AddGlobalTestEnvironment(new SharedServerEnvironment);

// The longest stop of the window's event loop allowed here: far above the budget, to leave room
// for a loaded test machine, and far below what a fill on the window's thread costs.
constexpr qint64 longest_allowed_gap_ms = 250;

TEST_F(ServerWindowTest, AHundredThousandContactsOnTheServerFillTheTableWithoutStoppingTheWindow) {
    const QString inserted = server().query(QStringLiteral(
        "INSERT INTO contacts (uuid, event, station, date, time, time_off, call, name, prov, operator, "
        "mode, band, freq, rst_s, rst_r, grid) SELECT gen_random_uuid(), 'ISI', 'YB' || (i % 7), "
        "'20260505', lpad((i % 86400)::text, 6, '0'), '000000', 'YC' || i, 'NAMA PEMILIK ' || i, "
        "'JAWA BARAT', 'YD1OP', 'SSB', '40M', '7.135', '59', '59', '' FROM generate_series(1, 100000) AS i; "
        "SELECT count(*) FROM contacts WHERE event = 'ISI'"));
    ASSERT_TRUE(inserted.trimmed().endsWith(QStringLiteral("100000"))) << inserted.toStdString();
    start_on(QStringLiteral("ISI"), window_conninfo());
    test_support::EventLoopGap gap;
    ASSERT_TRUE(wait_until([&] { return table_rows() == 100000; }, 120'000)) << table_rows();
    EXPECT_LT(gap.longest_ms(), longest_allowed_gap_ms);
    EXPECT_EQ(app->contact_table->model()->index(0, 1).data().toString(), QStringLiteral("YC100000"));
    EXPECT_TRUE(strip_shows(QStringLiteral("SERVER: 100000 QSO, 7 stasiun")))
        << strip()->text().toStdString();
}

} // namespace
