#pragma once

#include "core/clock.h"
#include "session/session.h"
#include "tool/toolcommand.h"

#include <QString>

#include <optional>

namespace vk::tool {

// A session of the program around one log, for the commands that change a
// log through the same logic as the program's windows.
struct ToolSession {
  SystemClock clock;
  Session session;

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
