#pragma once

#include "core/clock.h"
#include "session/session.h"
#include "team/teamlog.h"
#include "tool/toolcommand.h"

#include <QString>

#include <memory>
#include <optional>

namespace vk::tool {

// A session of the program around one log, for the commands that change a
// log through the same logic as the program's windows.
struct ToolSession {
  SystemClock clock;
  Session session;
  // A log shared with a team is changed as the program changes it: each
  // change gets the next change counter of this station ("Station" of the
  // settings), a deletion is kept for the team. Off for vkdrz sync, which
  // shares the log itself.
  bool teamAware = true;
  std::unique_ptr<TeamLog> team;

  explicit ToolSession(ToolContext& ctx) : session(ctx.prompter, clock) { session.seps = ctx.seps; }

  // Takes the log's lock (every command with a session changes the log), loads
  // the log and the districts and counts the log; prints why not and returns
  // false when any of it fails.
  bool open(const QString& logPath, const QString& districtsGiven, ToolContext& ctx);
};

// A QSO number argument: a whole number from 0 on; nullopt for anything else.
std::optional<int> QsoNumberArg(const QString& text);

// Prints that the log has no QSO of that number.
void PrintNoSuchQso(const QString& text);

} // namespace vk::tool
