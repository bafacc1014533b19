/*
 * Runs vkdrz lookup and callcheck on a three-QSO log and compares their exact output. In that log
 * OE3KLM appears on 40m SSB in KR and on 80m CW in ME.
 */
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/toolrun.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct ToolLookupTest : ::testing::Test {
  TempFolder dir;
  QString path;
  ToolLookupTest() {
    LogStore s;
    s.Header = Header();
    s.Records = {Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"), Qso("OE3KLM", 80, "ME", "14:30:00", "CW"),
                 Qso("OE1XYZ", 80, "WI", "09:00:00", "CW")};
    path = dir.writeText(QStringLiteral("t.VKDRZ"), BuildLogText(s, true, 2026));
  }
};

} // namespace

TEST_F(ToolLookupTest, LookupListsCellsWithTheirFlags) {
  // The partial call OE3KL gives one line for each district OE3KLM was logged from, each with a
  // number after a tab.
  const ToolRun r = RunVkdrz({"lookup", path, "OE3KL", "--band", "40m", "--mode", "SSB", "--time", "09:00"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, QByteArray("OE3KLM  (KR)\t2\nOE3KLM  (ME)\t1\n"));
  EXPECT_EQ(RunVkdrz({"lookup", path, "OE", "--time", "09:00"}).out, QByteArray());
  // A time that cannot be read is an argument error: exit 2.
  const ToolRun bad = RunVkdrz({"lookup", path, "OE3KL", "--time", "spät"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("keine Uhrzeit"))) << bad.err.toStdString();
}

TEST_F(ToolLookupTest, CallcheckPrintsTheGrid) {
  const ToolRun r = RunVkdrz({"callcheck", path, "oe3klm"});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // One row each for 40m, 80m and 30m. The two QSOs are marked x in different columns, and 30m has
  // none.
  EXPECT_EQ(r.out, QByteArray("Check   OE3KLM\n40m x - - -\n80m - - - x\n30m - - - -\n"));
  // Without a call, callcheck is an argument error.
  EXPECT_EQ(RunVkdrz({"callcheck", path}).exitCode, 2);
}
