// vkdrz sync: one exchange of a log with its team through the broker, as the
// program does it at start: takes in what the log lacks, sends what the broker
// lacks, and ends when nothing more arrives.
#include "core/datafolder.h"
#include "team/teamsync.h"
#include "tool/toolsession.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

namespace vk::tool {
namespace {

// How long the broker may take to answer a first time, and how long nothing
// may arrive before the exchange counts as finished.
constexpr int kConnectMs = 5000;
// With a poll of up to 10 ms of events plus 5 ms of sleep, the exchange ends roughly 300 to 315 ms
// after the last activity or state change.
constexpr int kQuietMs = 300;

// Sync takes the team settings from the settings file, overrides broker and station from the
// command line, and checks them. It then opens the log, starts TeamSync and drives the Qt events
// by hand until the exchange goes quiet or a deadline passes, and finally reports the counters on
// standard error.
int Sync(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv,
                               {QStringLiteral("--broker"), QStringLiteral("--station"), QStringLiteral("--seconds"),
                                QStringLiteral("--districts")},
                               {QStringLiteral("--restore")});
  if (!a)
    return Usage();
  int seconds = 30;
  if (a->has(QStringLiteral("--seconds"))) {
    bool ok = false;
    seconds = a->value(QStringLiteral("--seconds")).toInt(&ok);
    // A value that is not a number, is below 1, or is above 86400 (a day) is a usage error; the
    // default is 30 seconds.
    if (!ok || seconds < 1 || seconds > 86400)
      return Usage();
  }
  const SettingsFile settings(ToolFolders().settingsFile, ctx.prompter);
  TeamSettings team = ReadTeamSettings(settings);
  if (a->has(QStringLiteral("--broker")))
    team.broker = a->value(QStringLiteral("--broker"));
  if (a->has(QStringLiteral("--station")))
    team.station = a->value(QStringLiteral("--station"));
  // The same check as the program's and the dialog's.
  if (const QString wrong = CheckTeamSettings(team); !wrong.isEmpty()) {
    // The hint naming both ways to set a broker is added only when the broker is empty, since a
    // given broker has its own message.
    PrintErr(team.broker.trimmed().isEmpty()
                 ? wrong + QStringLiteral(" (--broker RECHNER[:PORT] oder Einstellungen, Netzwerk)")
                 : wrong);
    return kExitUsage;
  }

  ToolSession t(ctx);
  t.teamAware = false;
  if (!t.open(a->positional[0], a->districts(), ctx))
    return ctx.loadFailure;
  TeamSync::Options o;
  o.settings = team;
  o.station = team.station;
  o.stationId = EnsureStationId(settings);
  // The team name depends on both the contest year and the log's own call, so both must match the
  // other stations' (the message for "no station seen" asks about exactly these).
  o.contestYear = LogContestYear(t.session.store.FilePath, t.session.store.Records, QDate::currentDate().year());
  o.team = ResolveTeamName(team, t.session.store.Header.MyCall, o.contestYear);
  o.announce = false;
  TeamSync sync(t.session, o);
  // If the sync cannot start, its error is printed and the exit is refused, before any waiting
  // happens.
  if (!sync.start()) {
    PrintErr(sync.error());
    return kExitRefused;
  }
  QElapsedTimer quiet;
  quiet.start();
  // Every activity or state change restarts the quiet timer, so the loop can end only after
  // kQuietMs with neither.
  QObject::connect(&sync, &TeamSync::activity, [&] { quiet.restart(); });
  QObject::connect(&sync, &TeamSync::stateChanged, [&] { quiet.restart(); });
  QDeadlineTimer deadline(qint64(seconds) * 1000);
  // The connect deadline is capped by the whole run: with --seconds 2 it is 2000 ms, not 5000.
  QDeadlineTimer connectDeadline(std::min<qint64>(kConnectMs, qint64(seconds) * 1000));
  bool everSynced = false;
  const bool restore = a->has(QStringLiteral("--restore"));
  bool restored = false;
  int broughtBack = 0;
  // The loop ends on the overall deadline; when no sync happened by the connect deadline; when
  // synced, fully confirmed and quiet, with no restore asked or the restore already done; or when
  // the restore fails.
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // everSynced latches, so a later loss of sync neither triggers the connect break nor changes
    // the success decided below.
    everSynced = everSynced || sync.synced();
    if (!everSynced && connectDeadline.hasExpired())
      break;
    if (sync.synced() && sync.unconfirmed() == 0 && quiet.elapsed() >= kQuietMs) {
      // Everything the team holds is in: now the QSOs other stations deleted
      // come back, and the exchange goes on until the broker has them.
      if (!restore || restored)
        break;
      restored = true;
      broughtBack = sync.restoreTeamDeletions();
      // A negative count means the log could not be written; the loop stops and the exit becomes
      // refused.
      if (broughtBack < 0)
        break;
      // The restored QSOs still have to reach the broker, so the quiet wait starts afresh and the
      // loop runs on until they are confirmed.
      quiet.restart();
    }
    QThread::msleep(5);
  }
  if (restore)
    PrintErr(broughtBack < 0 ? QStringLiteral("Das Log kann nicht geschrieben werden; nichts wiederhergestellt.")
                             : QStringLiteral("%1 von anderen Stationen gelöschte QSOs wiederhergestellt.")
                                   .arg(std::max(broughtBack, 0)));
  const QString reason = sync.error();
  const int left = sync.unconfirmed();
  const int stuck = sync.log() ? sync.log()->uncarriable() : 0;
  const int met = sync.stationsMet();
  const int otherYear = sync.log() ? sync.log()->refusedOtherYear() : 0;
  const int implausible = sync.log() ? sync.log()->refusedImplausible() : 0;
  const int refused = sync.refusedByBroker();
  // Success depends only on having been synced once; changes still unconfirmed at the deadline are
  // only reported and still give code 0.
  const bool done = everSynced;
  sync.stop();
  if (!done) {
    PrintErr(QStringLiteral("Der Broker %1 ist nicht erreichbar (%2).")
                 .arg(team.broker, reason.isEmpty() ? QStringLiteral("keine Antwort") : reason));
    return kExitRefused;
  }
  // Unreadable messages and messages from other teams are counted together in one line and do not
  // change the exit code.
  if (sync.garbageCount() + sync.otherTeamCount() > 0)
    PrintErr(QStringLiteral("%1 Nachrichten ignoriert (unlesbar oder von einem anderen Team).")
                 .arg(sync.garbageCount() + sync.otherTeamCount()));
  PrintErr(met == 0 ? QStringLiteral("Team %1: keine andere Station gesehen (stimmen Rufzeichen des Logs, Jahr und Team "
                                   "überein?).")
                         .arg(o.team)
                 : QStringLiteral("Team %1: %2 andere Stationen gesehen.").arg(o.team).arg(met));
  if (otherYear > 0)
    PrintErr(QStringLiteral("%1 QSOs eines anderen Jahres nicht übernommen.").arg(otherYear));
  if (implausible > 0)
    PrintErr(QStringLiteral("%1 Änderungen mit unglaubwürdigem Zähler abgewiesen.").arg(implausible));
  if (stuck > 0)
    PrintErr(QStringLiteral("%1 Änderungen haben Felder, die länger sind als das Log sie zulässt; sie gehen nicht "
                            "hinaus.")
                 .arg(stuck));
  if (refused > 0)
    PrintErr(QStringLiteral("%1 Änderungen vom Broker abgewiesen (Zugriffsrechte?).").arg(refused));
  if (left > 0)
    PrintErr(QStringLiteral("%1 Änderungen vom Broker noch nicht bestätigt; sie gehen beim nächsten Abgleich hinaus.")
                 .arg(left));
  // Only changes that cannot go out (fields too long), changes the broker refused, or a failed
  // restore give code 1; refusals for another year or an implausible counter only print a line.
  return stuck + refused > 0 || broughtBack < 0 ? kExitRefused : kExitOk;
}

} // namespace

VK_TOOL_COMMAND("sync", "sync LOG [--broker HOST[:PORT]] [--station NAME] [--seconds N] [--restore] [--districts DATEI]",
                Sync);

} // namespace vk::tool
