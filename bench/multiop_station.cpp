// One station of bench/multiop: opens its log, shares it through the broker and
// logs QSOs through the entry line's acceptance at random moments until its
// own QSOs in the log reach --total. Prints, one line each, flushed:
//   L <id> <ms>   a QSO of this station was logged (the file is written)
//   S <id> <ms>   a QSO of another station arrived while connected
//   I <id> <ms>   one arrived with the exchange at a (re)start
//   R <ms>        the first exchange after the start is done
//   C <0|1> <ms>  the connection to the broker went down or came up
//   DONE          this station has logged all of its QSOs
// (<ms>: the system clock, ms since the epoch). Ends on SIGTERM.
#include "core/districts.h"
#include "core/prompter.h"
#include "entry/acceptance.h"
#include "entry/loggrid.h"
#include "scoring/tally.h"
#include "session/session.h"
#include "team/teamsync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSet>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <cstdio>

using namespace vk;

namespace {

// Logs a dupe when asked, cancels every error box.
class BenchPrompter final : public HeadlessPrompter {
public:
  Answer message(const QString& text, Icon, Buttons buttons, DefaultButton, const QString&) override {
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel)
      return Answer::Yes;
    std::fprintf(stderr, "box: %s\n", qPrintable(text));
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
};

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

QString Arg(const QStringList& args, const QString& name, const QString& fallback = {}) {
  const qsizetype i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}

void Print(const QString& line) {
  std::printf("%s\n", qPrintable(line));
  std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  static volatile std::sig_atomic_t stop = 0;
  std::signal(SIGTERM, [](int) { stop = 1; });
  QTimer stopCheck;
  QObject::connect(&stopCheck, &QTimer::timeout, [] {
    if (stop)
      QCoreApplication::quit();
  });
  stopCheck.start(50);
  const QStringList args = app.arguments();
  const QString station = Arg(args, QStringLiteral("--station"));
  const int total = Arg(args, QStringLiteral("--total"), QStringLiteral("500")).toInt();
  const int meanMs = Arg(args, QStringLiteral("--mean-ms"), QStringLiteral("100")).toInt();
  BenchPrompter prompter;
  SystemClock clock;
  Session s(prompter, clock);
  s.seps = DateTimeSeparators{};
  if (!LoadDistricts(Arg(args, QStringLiteral("--districts")), s.districts, prompter) ||
      ReadWholeLog(s.store, Arg(args, QStringLiteral("--log")), s.districts, prompter, s.seps) != ReadResult::Loaded ||
      !Recount(s.store, s.tally, s.districts, prompter))
    return 2;

  TeamSync::Options o;
  o.settings.broker = Arg(args, QStringLiteral("--broker"));
  o.station = station;
  o.team = QStringLiteral("BENCH-2026");
  TeamSync sync(s, o);
  if (!sync.start()) {
    std::fprintf(stderr, "%s\n", qPrintable(sync.error()));
    return 2;
  }
  QSet<QString> seen;
  int own = 0;
  for (const QsoRecord& r : s.store.Records) {
    seen.insert(r.Extra16);
    const auto id = ParseTeamId(r.Extra16);
    own += r.Status != kStatusDeleted && id && id->station == station;
  }
  bool ready = false;
  QObject::connect(&sync, &TeamSync::logMerged, [&] {
    for (const QsoRecord& r : s.store.Records)
      if (r.Status != kStatusDeleted && !seen.contains(r.Extra16)) {
        seen.insert(r.Extra16);
        Print(QStringLiteral("%1 %2 %3")
                  .arg(ready ? QStringLiteral("S") : QStringLiteral("I"), QString(r.Extra16))
                  .arg(Now()));
      }
  });
  bool wasConnected = false;
  QObject::connect(&sync, &TeamSync::stateChanged, [&] {
    if (sync.connected() != wasConnected) {
      wasConnected = sync.connected();
      Print(QStringLiteral("C %1 %2").arg(wasConnected ? 1 : 0).arg(Now()));
    }
    if (!ready && sync.synced()) {
      ready = true;
      Print(QStringLiteral("R %1").arg(Now()));
    }
  });

  // A small pool of calls, so that stations work the same station now and then.
  static const char* const kDistricts[] = {"ES", "RU", "EU"};
  LogGrid grid;
  QTimer timer;
  timer.setSingleShot(true);
  auto* rng = QRandomGenerator::global();
  auto next = [&] { timer.start(int(-std::log(1.0 - rng->generateDouble()) * meanMs)); };
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (own >= total)
      return;
    EntryValues e;
    const QDateTime now = QDateTime::currentDateTime();
    e.date = now.toString(QStringLiteral("dd.MM.yyyy"));
    e.time = now.toString(QStringLiteral("hh:mm:ss"));
    e.bandIndex = int(rng->bounded(2));
    e.bandText = e.bandIndex == 0 ? QStringLiteral("40m") : QStringLiteral("80m");
    e.modeText = rng->bounded(2) ? QStringLiteral("CW") : QStringLiteral("SSB");
    e.call = QStringLiteral("OE%1%2").arg(rng->bounded(1, 10)).arg(QChar(u'A' + rng->bounded(26))) +
             QString(QChar(u'A' + rng->bounded(4))) + QString(QChar(u'A' + rng->bounded(3)));
    e.rstSent = e.modeText == QLatin1String("CW") ? QStringLiteral("599") : QStringLiteral("59");
    e.rstRcvd = e.rstSent;
    e.district = QString::fromLatin1(kDistricts[rng->bounded(3)]);
    e.opCall = QStringLiteral("OE0AAA");
    const AcceptOutcome out = Uebernehmen(s, e, grid, false);
    if (out.kind == AcceptOutcome::Accepted) {
      ++own;
      const QString id = s.store.Records[size_t(out.recordIndex)].Extra16;
      seen.insert(id);
      Print(QStringLiteral("L %1 %2").arg(id).arg(Now()));
      if (own == total)
        Print(QStringLiteral("DONE"));
    } else {
      std::fprintf(stderr, "refused: %s\n", qPrintable(out.status));
    }
    next();
  });
  if (own >= total)
    Print(QStringLiteral("DONE"));
  next();
  const int rc = app.exec();
  sync.stop();
  return rc;
}
