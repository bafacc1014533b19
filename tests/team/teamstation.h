#pragma once

#include "entry/acceptance.h"
#include "entry/loggrid.h"
#include "team/teamlog.h"

#include "support/correctionsession.h"
#include "support/typedentry.h"

#include <memory>

namespace vk::test {

// One station of a team: its own data folder and log "t.VKDRZ" (districts AA
// and BB), the entry line's acceptance, and the team log when shared.
struct TeamStationFixture {
  CorrectionSession c;
  Session& s = c.s;
  LogGrid grid;
  std::unique_ptr<TeamLog> team;

  explicit TeamStationFixture(const std::vector<QsoRecord>& records = {}) { c.open(records); }

  // Reads the log from disk again, as the next start of the program does.
  void reopen() {
    team.reset();
    s.store.Clear(s.seps);
    ASSERT_EQ(ReadLogFile(s.store, c.t.logPath(QStringLiteral("t.VKDRZ")), c.t.prompter, s.seps), ReadResult::Loaded);
    ASSERT_TRUE(Recount(s.store, s.tally, s.districts, c.t.prompter));
  }

  void share(const QString& station, const QString& teamName = QStringLiteral("OE0AAA-2026")) {
    team = std::make_unique<TeamLog>(s, teamName, station);
    ASSERT_TRUE(team->attach());
  }

  // Types a QSO into the entry line and presses Enter.
  AcceptOutcome log(const QString& call, const QString& time, const QString& band = QStringLiteral("80m"),
                    const QString& district = QStringLiteral("AA")) {
    const EntryValues e = TypedEntry(call, band, district, time);
    return Uebernehmen(s, e, grid, false);
  }

  QString live() const { return LiveQsos(s.store.FilePath); }
};

} // namespace vk::test
