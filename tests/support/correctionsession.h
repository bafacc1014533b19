#pragma once

#include "core/logfile.h"
#include "scoring/tally.h"
#include "support/logsession.h"

#include <gtest/gtest.h>

namespace vk::test {

// A log session with two districts (AA in state 1, BB in state 2) and an open
// log "t.VKDRZ" read from disk as the program reads it.
struct CorrectionSession {
  LogSession t;
  Session& s = t.session;

  CorrectionSession() {
    DistrictEntry a;
    a.Code = QStringLiteral("AA");
    a.State = 1;
    s.districts.add(a);
    DistrictEntry b;
    b.Code = QStringLiteral("BB");
    b.State = 2;
    s.districts.add(b);
    s.districts.finish();
  }

  void open(const std::vector<QsoRecord>& records, int entryClass = 0) {
    StationHeader h = Header();
    h.EntryClass = std::int16_t(entryClass);
    const QString path = t.writeLog(QStringLiteral("t.VKDRZ"), h, records);
    s.store.Clear(s.seps);
    ASSERT_EQ(ReadLogFile(s.store, path, t.prompter, s.seps), ReadResult::Loaded);
    s.CurrentLogName = QStringLiteral("t.VKDRZ");
    ASSERT_TRUE(Recount(s.store, s.tally, s.districts, t.prompter));
  }

  // The log file as the program reads it at its next start.
  LogStore readBack() const {
    LogStore back;
    back.Clear(s.seps);
    EXPECT_EQ(ReadLogFile(back, s.store.FilePath, const_cast<ScriptedPrompter&>(t.prompter), s.seps),
              ReadResult::Loaded);
    return back;
  }

  // The tallies in memory equal those counted from the file as written.
  void expectTalliesMatchFile() const {
    const LogStore back = readBack();
    ScoreTally tally;
    DistrictTable districts = s.districts;
    ASSERT_TRUE(Recount(back, tally, districts, const_cast<ScriptedPrompter&>(t.prompter)));
    EXPECT_EQ(s.tally.ValidQsoCount, tally.ValidQsoCount);
    EXPECT_EQ(s.tally.DupeCount, tally.DupeCount);
    EXPECT_EQ(s.tally.StateCounts, tally.StateCounts);
    EXPECT_EQ(s.tally.ModeBandCounts, tally.ModeBandCounts);
    EXPECT_EQ(s.tally.PeriodCounts, tally.PeriodCounts);
    ASSERT_EQ(s.tally.StationPrefixes.size(), tally.StationPrefixes.size());
    for (size_t i = 0; i < tally.StationPrefixes.size(); ++i) {
      EXPECT_EQ(s.tally.StationPrefixes[i].Prefix, tally.StationPrefixes[i].Prefix);
      EXPECT_EQ(s.tally.StationPrefixes[i].Count80, tally.StationPrefixes[i].Count80);
      EXPECT_EQ(s.tally.StationPrefixes[i].Count30, tally.StationPrefixes[i].Count30);
    }
    for (int i = 1; i <= districts.count(); ++i) {
      EXPECT_EQ(s.districts[i].QsoCount, districts[i].QsoCount) << i;
      EXPECT_EQ(s.districts[i].Count40, districts[i].Count40) << i;
      EXPECT_EQ(s.districts[i].Count80, districts[i].Count80) << i;
      EXPECT_EQ(s.districts[i].Count30, districts[i].Count30) << i;
    }
    const ScoreSummary mine = ComputeSummary(s.tally, s.districts, s.store.Header);
    const ScoreSummary file = ComputeSummary(tally, districts, back.Header);
    EXPECT_EQ(mine.final, file.final);
  }

  // Makes every write of the log fail: its folder vanishes.
  void breakTheLogFolder() { s.store.FilePath = t.dir.path(QStringLiteral("gone/t.VKDRZ")); }
};

} // namespace vk::test
