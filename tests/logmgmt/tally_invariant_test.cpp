// After every correction the tallies in memory equal those the program counts
// when it reads the written file at its next start.
#include "logmgmt/bulkchange.h"
#include "logmgmt/deleteentry.h"
#include "logmgmt/editentry.h"

#include "support/correctionsession.h"

#include <functional>

using namespace vk;
using namespace vk::test;

namespace {

// The fixture inherits the CorrectionSession members used below: s, t, open and
// expectTalliesMatchFile.
struct TallyInvariantTest : ::testing::Test, CorrectionSession {
  void edit(int record, const std::function<void(EditValues&)>& change) {
    auto v = OpenEdit(s, record);
    // Asserted before the change is applied, so change never works on empty values.
    ASSERT_TRUE(v);
    change(*v);
    ASSERT_EQ(SaveEdit(s, record, *v).result, EditSaveResult::Saved);
  }
  void remove(int record) { ASSERT_EQ(DeleteEntry(s, record, false).result, DeleteResult::Deleted); }
};

} // namespace

// The steps run in order on the same log and build on each other: later steps address records as
// renumbered by earlier deletes and by the reload after the bulk save.
TEST_F(TallyInvariantTest, EditsDeletesAndBulkSavesKeepTheScoreOfTheFile) {
  open({
      Qso("OE1AAA", 80, "AA", "06:00:00"),           // 0
      Qso("OE1AAA", 80, "AA", "06:05:00", "CW", 1),  // 1 dupe of 0
      Qso("OEXAB", 80, "BB", "06:10:00"),            // 2 state station
      Qso("OEXCD", 30, "AA", "06:15:00"),            // 3 state station on 30 m
      Qso("OE2BBB", 40, "ZZ", "06:20:00", "SSB"),    // 4 unknown district
      Qso("OE3CCC", 40, "BB", "14:00:00", "SSB"),    // 5
      Qso("OE3CCC", 40, "BB", "14:05:00", "SSB", 1), // 6 dupe of 5
      Qso("OEXAB", 30, "BB", "14:10:00"),            // 7
  });
  // The start is checked first, so a mismatch found later is blamed on a step and not on the
  // input.
  expectTalliesMatchFile();

  const struct {
    const char* what;
    std::function<void()> step;
  } steps[] = {
      {"state station from 80 m to 30 m", [&] { edit(2, [](EditValues& v) { v.bandText = "30m"; }); }},
      {"unknown district corrected", [&] { edit(4, [](EditValues& v) { v.district = "AA"; }); }},
      {"original of a dupe deleted", [&] { remove(0); }},
      {"state station on 30 m becomes another on 80 m",
       [&] {
         edit(3, [](EditValues& v) {
           v.call = "OEYEF";
           v.bandText = "80m";
         });
       }},
      {"30 m QSO moved to the morning in SSB",
       [&] {
         edit(7, [](EditValues& v) {
           v.time = "06:30";
           v.modeText = "SSB";
         });
       }},
      {"dupe row deleted", [&] { remove(6); }},
      {"afternoon QSO moved to the morning, mode changed",
       [&] {
         edit(5, [](EditValues& v) {
           v.time = "09:00";
           v.modeText = "CW";
         });
       }},
      {"promoted dupe's call corrected", [&] { edit(1, [](EditValues& v) { v.call = "OE1AAB"; }); }},
      {"30 m QSO deleted", [&] { remove(7); }},
      {"bulk: everything to 40 m",
       [&] {
         BulkChange c(s.store);
         // The empty range and nullopt apply the band change to every record before the save.
         ASSERT_EQ(c.apply(t.prompter, BulkUnit::Band, "40m", {}, std::nullopt, s.seps, false).kind,
                   BulkChange::ApplyOutcome::Applied);
         ASSERT_EQ(c.save(s, false), BulkChange::SaveResult::Saved);
       }},
      {"after the reload: delete and edit by the new numbers",
       [&] {
         remove(0);
         edit(3, [](EditValues& v) { v.district = "BB"; });
       }},
  };
  for (const auto& step : steps) {
    // SCOPED_TRACE names the failing step in any failure message.
    SCOPED_TRACE(step.what);
    step.step();
    expectTalliesMatchFile();
  }
}
