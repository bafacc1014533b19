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
constexpr int kQuietMs = 300;

int Sync(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--broker"), QStringLiteral("--station"),
                                      QStringLiteral("--seconds"), QStringLiteral("--districts")});
  if (!a)
    return Usage();
  int seconds = 30;
  if (a->has(QStringLiteral("--seconds"))) {
    bool ok = false;
    seconds = a->value(QStringLiteral("--seconds")).toInt(&ok);
    if (!ok || seconds < 1 || seconds > 86400)
      return Usage();
  }
  const SettingsFile settings(ToolFolders().settingsFile, ctx.prompter);
  TeamSettings team = ReadTeamSettings(settings);
  if (a->has(QStringLiteral("--broker")))
    team.broker = a->value(QStringLiteral("--broker"));
  if (a->has(QStringLiteral("--station")))
    team.station = a->value(QStringLiteral("--station"));
  if (!ParseBroker(team.broker)) {
    PrintErr(QStringLiteral("Kein Broker angegeben (--broker RECHNER[:PORT] oder Einstellungen, Netzwerk)."));
    return kExitUsage;
  }
  if (!IsValidTeamName(team.station)) {
    PrintErr(QStringLiteral("Ungültiger Stationsname: %1").arg(team.station));
    return kExitUsage;
  }

  ToolSession t(ctx);
  t.teamAware = false;
  if (!t.open(a->positional[0], a->districts(), ctx))
    return ctx.loadFailure;
  TeamSync::Options o;
  o.settings = team;
  o.station = team.station;
  o.team = ResolveTeamName(team, t.session.store.Header.MyCall, QDate::currentDate().year());
  o.announce = false;
  TeamSync sync(t.session, o);
  if (!sync.start()) {
    PrintErr(sync.error());
    return kExitRefused;
  }
  QElapsedTimer quiet;
  quiet.start();
  QObject::connect(&sync, &TeamSync::activity, [&] { quiet.restart(); });
  QObject::connect(&sync, &TeamSync::stateChanged, [&] { quiet.restart(); });
  QDeadlineTimer deadline(qint64(seconds) * 1000);
  QDeadlineTimer connectDeadline(std::min<qint64>(kConnectMs, qint64(seconds) * 1000));
  bool everSynced = false;
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    everSynced = everSynced || sync.synced();
    if (!everSynced && connectDeadline.hasExpired())
      break;
    if (sync.synced() && sync.unconfirmed() == 0 && quiet.elapsed() >= kQuietMs)
      break;
    QThread::msleep(5);
  }
  const QString reason = sync.error();
  const int left = sync.unconfirmed();
  const bool done = everSynced;
  sync.stop();
  if (!done) {
    PrintErr(QStringLiteral("Der Broker %1 ist nicht erreichbar (%2).")
                 .arg(team.broker, reason.isEmpty() ? QStringLiteral("keine Antwort") : reason));
    return kExitRefused;
  }
  if (sync.garbageCount() + sync.otherTeamCount() > 0)
    PrintErr(QStringLiteral("%1 Nachrichten ignoriert (unlesbar oder von einem anderen Team).")
                 .arg(sync.garbageCount() + sync.otherTeamCount()));
  if (left > 0)
    PrintErr(QStringLiteral("%1 Änderungen vom Broker noch nicht bestätigt; sie gehen beim nächsten Abgleich hinaus.")
                 .arg(left));
  return kExitOk;
}

} // namespace

VK_TOOL_COMMAND("sync", "sync LOG [--broker HOST[:PORT]] [--station NAME] [--seconds N] [--districts DATEI]", Sync);

} // namespace vk::tool
