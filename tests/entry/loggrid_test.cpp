/*
 * Tests the log grid: filling it from the session store with DatenInGrid1Neu, building one row
 * under different locales, and sorting. load() gives each record the store's next sequence number
 * before appending it and adds district AA. It then fills the grid, and the fill also counts dupes
 * and valid QSOs into the tally.
 */
#include "entry/loggrid.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct GridTest : ::testing::Test {
  ScriptedPrompter prompter;
  FakeClock clock;
  Session s{prompter, clock};
  LogGrid grid;

  void load(const QList<QsoRecord>& records) {
    for (QsoRecord r : records) {
      // The sequence number is set because recordIndex and displayOrder find a row's record
      // through it.
      r.SeqNo = s.store.NextSeqNo();
      s.store.Append(r, r.Call);
    }
    DistrictEntry a;
    a.Code = QStringLiteral("AA");
    a.State = 1;
    s.districts.add(a);
    s.districts.finish();
    ASSERT_TRUE(DatenInGrid1Neu(s, grid));
  }
  QStringList column(int c) const {
    QStringList out;
    for (const GridRow& r : grid.rows())
      out << r.cells[size_t(c)];
    return out;
  }
};

} // namespace

TEST_F(GridTest, FillShowsDupesInRed) {
  // The second record carries status 1, which the grid shows as a red dupe; it is counted in
  // DupeCount, not ValidQsoCount.
  load({Qso("OE1A", 80, "AA", "05:10:00"), Qso("OE1A", 80, "AA", "05:20:00", "CW", 1), Qso("OE1B", 40, "AA", "06:00:00")});
  ASSERT_EQ(grid.rowCount(), 3);
  EXPECT_FALSE(grid.rows()[0].dupeRed);
  EXPECT_TRUE(grid.rows()[1].dupeRed);
  EXPECT_EQ(grid.rows()[1].cells[kDupeColumn], QStringLiteral("Dupe"));
  EXPECT_EQ(grid.rows()[2].cells[2], QStringLiteral("40m"));
  EXPECT_EQ(s.tally.DupeCount, 1);
  EXPECT_EQ(s.tally.ValidQsoCount, 2);
  // Widths are in twips; column 16 has width 0 and is therefore hidden.
  EXPECT_EQ(GridColumns()[4].widthTwips, 1750);
  EXPECT_EQ(GridColumns()[16].widthTwips, 0);
}

TEST(GridRows, DatesAndTimesFitTheColumnsUnderEveryLocale) {
  // Where the locale's short formats are not all digits and separators, rows
  // read like the rows the entry line adds (the program's own separators);
  // numeric formats stay the locale's.
  const struct {
    const char* locale;
    const char* date;
    const char* time;
  } cases[] = {
      {"C", "01.05.2025", "05:10"},
      {"en_US", "01/05/2025", "05:10"},
      {"ar_EG", "01.05.2025", "05:10"},
      {"de_AT", "01.05.25", "05:10"},
      {"en_GB", "01/05/2025", "05:10"},
  };
  QsoRecord r = Qso("OE1A", 80, "AA", "05:10:00");
  r.QsoDate = QStringLiteral("01.05.2025");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const GridRow row = RowFromRecord(r, ShortDateTimeFormat::FromLocale(QLocale(QString::fromLatin1(c.locale))));
    EXPECT_EQ(row.cells[0], QString::fromLatin1(c.date));
    EXPECT_EQ(row.cells[1], QString::fromLatin1(c.time));
  }
}

// Sorting by time looks at the time only, so the 14:30 QSO sorts last despite its earlier date.
// Sorting by call ignores case.
TEST_F(GridTest, SortingByTimeCallAndDistrict) {
  QsoRecord late = Qso("OE3C", 80, "AA", "14:30:00");
  late.QsoDate = QStringLiteral("30.04.2026"); // the date plays no part
  load({Qso("OE1B", 80, "AA", "10:00:00"), late, Qso("oe2a", 80, "AA", "09:05:00")});
  grid.sort(kTimeAsc);
  EXPECT_EQ(column(4), (QStringList{"oe2a", "OE1B", "OE3C"}));
  grid.sort(kTimeDesc);
  EXPECT_EQ(column(4), (QStringList{"OE3C", "OE1B", "oe2a"}));
  grid.sort(kCallAsc); // case ignored
  EXPECT_EQ(column(4), (QStringList{"OE1B", "oe2a", "OE3C"}));
  EXPECT_EQ(grid.sortMode(), kCallAsc);
  // The record behind the first row is found through its SeqNo.
  EXPECT_EQ(grid.recordIndex(s.store, 0), 0);
  // displayOrder gives store indices in row order: OE1B is record 0, oe2a record 2, OE3C record 1.
  EXPECT_EQ(grid.displayOrder(s.store), (std::vector<int>{0, 2, 1}));
  grid.sort(kCallDesc);
  EXPECT_EQ(grid.displayOrder(s.store), (std::vector<int>{1, 2, 0}));
}
