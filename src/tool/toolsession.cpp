/*
 * Opens a log for a changing command: it takes the log's lock, then loads and counts the log. If
 * any QSO carries a team id in Extra16 and the session is team aware, it attaches a TeamLog with
 * this computer's station id. Also parses QSO number arguments and reports unknown ones.
 */
#include "tool/toolsession.h"

#include "team/teamsettings.h"

#include <algorithm>

namespace vk::tool {

bool ToolSession::open(const QString& logPath, const QString& districtsGiven, ToolContext& ctx) {
  session.store.Clear(session.seps);
  // The lock is taken before the load because loading after LockForChange is what keeps a backup
  // of lines that are no QSO.
  if (!LockForChange(logPath, ctx) ||
      !LoadAndCount(logPath, districtsGiven, session.store, session.districts, session.tally, ctx))
    return false;
  const bool shared = std::any_of(session.store.Records.begin(), session.store.Records.end(),
                                  [](const QsoRecord& r) { return ParseTeamId(r.Extra16).has_value(); });
  if (teamAware && shared) {
    // The changes carry this computer's station id, as the program's do.
    const SettingsFile file(ToolFolders().settingsFile, ctx.prompter);
    const TeamSettings settings = ReadTeamSettings(file);
    team = std::make_unique<TeamLog>(session, settings.team, EnsureStationId(file));
    if (!team->attach()) {
      ctx.loadFailure = kExitUsage;
      return false;
    }
  }
  return true;
}

std::optional<int> QsoNumberArg(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  // Comparing with the trimmed text refuses a number with spaces around it, whatever toInt makes
  // of them.
  if (!ok || n < 0 || text.trimmed() != text)
    return std::nullopt;
  return n;
}

void PrintNoSuchQso(const QString& text) { PrintErr(QStringLiteral("Es gibt kein QSO mit der Nummer %1!").arg(text)); }

} // namespace vk::tool
