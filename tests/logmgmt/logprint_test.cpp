// The printed log's line layout, page header and page breaks.
#include "logmgmt/logprint.h"

#include "entry/loggrid.h"

#include <gtest/gtest.h>

using namespace vk;

namespace {

LogPrintRow Row() {
  LogPrintRow r;
  r.date = QStringLiteral("01.05.2026");
  r.time = QStringLiteral("05:10");
  r.band = QStringLiteral("80m");
  r.freq = QStringLiteral("3550");
  r.mode = QStringLiteral("CW");
  r.call = QStringLiteral("OE1ABC");
  r.rstSent = QStringLiteral("599");
  r.rstRcvd = QStringLiteral("579");
  r.district = QStringLiteral("WI");
  r.qsl = QStringLiteral("0");
  r.opCall = QStringLiteral("OE3XYZ");
  r.note = QStringLiteral("Notiz");
  return r;
}

} // namespace

TEST(LogPrint, LineLayout) {
  const struct {
    const char* what;
    LogPrintRow row;
    int width;
    const char* line;
  } cases[] = {
      {"ordinary row", Row(), 200,
       "01.05.2026 05:10 80m   3550  CW  OE1ABC         599  579 WI  0        AT  OE3XYZ        Notiz"},
      {"dupe, 30 m frequency",
       [] {
         LogPrintRow r = Row();
         r.dupe = QStringLiteral("Dupe");
         r.band = QStringLiteral("30m");
         r.freq = QStringLiteral("10100");
         r.mode = QStringLiteral("SSB");
         r.rstSent = QStringLiteral("59");
         return r;
       }(),
       200, "01.05.2026 05:10 30m  10100 SSB  OE1ABC         59   579 WI  0  Dupe  AT  OE3XYZ        Notiz"},
      {"too long fields are cut",
       [] {
         LogPrintRow r = Row();
         r.call = QStringLiteral("OE1ABCDEFGHIJKLMN");
         r.freq = QStringLiteral("123456789");
         r.mode = QStringLiteral("CWXX");
         r.opCall = QStringLiteral("OE3XYZ/PORTABLE1");
         return r;
       }(),
       200, "01.05.2026 05:10 80m1234567 CWX  OE1ABCDEFGHIJK 599  579 WI  0        AT  OE3XYZ/PORTABLNotiz"},
      {"cut at the line width", Row(), 40, "01.05.2026 05:10 80m   3550  CW  OE1ABC "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LogPrintLine(c.row, QStringLiteral("AT"), c.width).toStdString(), c.line) << c.what;
  // The own district fills exactly two characters.
  EXPECT_TRUE(LogPrintLine(Row(), QStringLiteral("A"), 200).contains(QStringLiteral("0        A   OE3XYZ")));
}

TEST(LogPrint, PagesBreakByRemainingHeightAndRepeatTheHeader) {
  QStringList lines;
  for (int i = 1; i <= 12; ++i)
    lines << QStringLiteral("line %1").arg(i);
  // Header of four lines, then lines while top + 10 + 1 <= 100: five lines per page.
  const auto pages = LogPages(lines, 20, LogPageMetrics{10, 100, 1});
  ASSERT_EQ(pages.size(), 3u);
  for (size_t p = 0; p < pages.size(); ++p) {
    ASSERT_GE(pages[p].size(), 5);
    EXPECT_EQ(pages[p][0], QStringLiteral("<Seite %1>").arg(p + 1));
    EXPECT_EQ(pages[p][1], QString());
    EXPECT_EQ(pages[p][2],
              QStringLiteral(
                  "  Datum    Zeit  Band  QRG  Mode Rufzeichen    RSTs RSTe BZ QSL Dupe MyBZ OpCall        Notiz"));
    EXPECT_EQ(pages[p][3], QString(20, QLatin1Char('-')));
  }
  EXPECT_EQ(pages[0].mid(4), lines.mid(0, 5));
  EXPECT_EQ(pages[1].mid(4), lines.mid(5, 5));
  EXPECT_EQ(pages[2].mid(4), lines.mid(10));

  // Exactly filled: 100 fits five lines with no margin; a margin of 0.5 leaves room for four.
  EXPECT_EQ(LogPages(lines.mid(0, 6), 20, LogPageMetrics{10, 100, 0}).front().size(), 4 + 6);
  EXPECT_EQ(LogPages(lines.mid(0, 6), 20, LogPageMetrics{10, 100, 10.5}).front().size(), 4 + 4);
  // A page too small for any line still takes one line each, without empty pages.
  EXPECT_EQ(LogPages(lines.mid(0, 3), 20, LogPageMetrics{10, 30, 0}).size(), 3u);
  // An empty listing is one page with its header.
  EXPECT_EQ(LogPages({}, 5, LogPageMetrics{}).size(), 1u);
}

// The printout shows date and time as the log grid does, whatever the locale:
// month names, "AM" or a blank would shift every column after the time.
TEST(LogPrint, DateAndTimeAsTheGridShowsThem) {
  QsoRecord r;
  r.Call = QStringLiteral("OE1ABC");
  r.Band = 80;
  r.QsoDate = QStringLiteral("01.05.2025");
  r.QsoTime = QStringLiteral("05:03:27");
  const struct {
    const char* locale;
    const char* date;
    const char* time;
  } cases[] = {
      {"C", "01.05.2025", "05:03"},
      {"en_US", "01/05/2025", "05:03"},
      {"de_AT", "01.05.25", "05:03"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const ShortDateTimeFormat format = ShortDateTimeFormat::FromLocale(QLocale(QString::fromLatin1(c.locale)));
    const LogPrintRow row = PrintRowFromRecord(r, format);
    const GridRow grid = RowFromRecord(r, format);
    EXPECT_EQ(row.date, QString::fromLatin1(c.date));
    EXPECT_EQ(row.time, QString::fromLatin1(c.time));
    EXPECT_EQ(row.date, grid.cells[0]);
    EXPECT_EQ(row.time, grid.cells[1]);
    // Every column after the time stays under its header.
    EXPECT_EQ(LogPrintLine(row, QStringLiteral("AT"), 200).indexOf(QStringLiteral("80m")),
              LogColumnHeader().indexOf(QStringLiteral("Band")));
  }
  // Without a format: the system's, as the grid takes it (C.UTF-8 in the tests).
  const LogPrintRow row = PrintRowFromRecord(r);
  EXPECT_EQ(row.date, QStringLiteral("01.05.2025"));
  EXPECT_EQ(LogPrintLine(row, QStringLiteral("AT"), 200).indexOf(QStringLiteral("80m")),
            LogColumnHeader().indexOf(QStringLiteral("Band")));
}
