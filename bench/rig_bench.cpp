// How long the UI thread's event loop is held while rigs are polled: the
// longest gap between two turns of a 1 ms timer on the main thread, with no rig
// (the bare loop), with a responsive rigctld, and with a server that accepts and
// never answers. The main thread does what the windows do: it reads the rig on
// every change signal and writes a new frequency every 100 ms.
//
// The keyer adds its texts on top: every 100 ms a message key (and now and
// then Escape) through the rig's keyer on a responsive and on a hung rig, and
// through cwdaemon on a port where no daemon runs.
//
// And how long the program takes to end with two hung rigs: a child process
// opens both rig windows on two rigs that never answer, then closes them and
// lets the rigs go as the end of the program does; the time runs from there to
// the end of the child process.
#include "../tests/support/rigfixtures.h"
#include "../tests/support/udplistener.h"
#include "benchsupport.h"
#include "core/clock.h"
#include "keyer/cwdaemonkeyer.h"
#include "keyer/keyer.h"
#include "rig/hamlibengine.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/transceiver.h"
#include "session/session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstring>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vk;

namespace {

enum class Scenario { Bare, Responsive, Hung, KeyerResponsive, KeyerHung, KeyerDeadCwDaemon };

struct Stalls {
  double maxMs = 0;
  double p99Ms = 0;
  int changes = 0;
  int ticks = 0;
};

Stalls Measure(Scenario scenario, int ms) {
  std::unique_ptr<test::Rigctld> rigctld;
  std::unique_ptr<test::SilentServer> silent;
  std::unique_ptr<HamlibEngine> engine;
  std::unique_ptr<Keyer> keyer;
  Stalls out;
  const bool responsive = scenario == Scenario::Responsive || scenario == Scenario::KeyerResponsive;
  if (scenario != Scenario::Bare && scenario != Scenario::KeyerDeadCwDaemon) {
    RigConfig c{2, {}, 0};
    if (responsive) {
      rigctld = std::make_unique<test::Rigctld>();
      c.port = rigctld->address();
    } else {
      silent = std::make_unique<test::SilentServer>();
      c.port = silent->address();
    }
    engine = std::make_unique<HamlibEngine>(c, RigConfig{});
    if (responsive)
      test::WaitUntil([&] { return engine->FirstRig()->ConnectionStatus() == RigOnline; });
    if (scenario == Scenario::KeyerResponsive) {
      engine->FirstRig()->setRigMode(ModeCwU);
      test::WaitUntil([&] { return engine->FirstRig()->RigMode() == ModeCwU; });
    }
    QObject::connect(engine.get(), &RigEngine::ParamsChange, [&](int, int) {
      Rig& r = *engine->FirstRig();
      volatile long long sink = r.Frequency() + r.RigMode() + r.SplitState() + int(r.CanWriteParam(ParamFreq));
      (void)sink;
      ++out.changes;
    });
  }

  if (scenario == Scenario::KeyerResponsive || scenario == Scenario::KeyerHung ||
      scenario == Scenario::KeyerDeadCwDaemon) {
    KeyerSettings k = KeyerSettings::Defaults();
    std::unique_ptr<KeyerEngine> cwdaemon;
    std::unique_ptr<HamlibKeyer> rig;
    if (scenario == Scenario::KeyerDeadCwDaemon) {
      k.engine = KeyerEngineKind::CwDaemon;
      cwdaemon = std::make_unique<CwDaemonKeyer>(QStringLiteral("127.0.0.1"), test::DeadUdpPort());
    } else {
      k.engine = KeyerEngineKind::Hamlib;
      rig = std::make_unique<HamlibKeyer>(*engine, [] { return 1; });
    }
    keyer = std::make_unique<Keyer>(k, std::move(cwdaemon), std::move(rig));
  }
  KeyerEntry entry;
  entry.call = QStringLiteral("OE1XYZ");
  entry.rstSent = QStringLiteral("599");
  entry.mode = QStringLiteral("CW");
  entry.myCall = QStringLiteral("OE3ABC");
  entry.myDistrict = QStringLiteral("WI");

  std::vector<double> gaps;
  gaps.reserve(size_t(ms) * 2);
  QElapsedTimer clock;
  QEventLoop loop;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  tick.setInterval(1);
  qint64 last = -1;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    if (last >= 0)
      gaps.push_back(double(now - last) / 1e6);
    last = now;
  });
  QTimer writer;
  writer.setInterval(100);
  int step = 0;
  QObject::connect(&writer, &QTimer::timeout, [&] {
    ++step;
    if (engine)
      engine->FirstRig()->setFrequency(3512000 + 1000 * (step % 2));
    if (keyer) {
      keyer->message(step % 3, entry);
      if (step % 5 == 0)
        keyer->abort();
    }
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  clock.start();
  tick.start();
  writer.start();
  loop.exec();
  tick.stop();
  writer.stop();
  keyer.reset();
  engine.reset();
  WaitForRigThreads();

  std::sort(gaps.begin(), gaps.end());
  if (!gaps.empty()) {
    out.maxMs = gaps.back();
    out.p99Ms = gaps[size_t(double(gaps.size() - 1) * 0.99)];
  }
  out.ticks = int(gaps.size());
  return out;
}

void Stall(benchmark::State& state, Scenario scenario) {
  for (auto _ : state) {
    const Stalls s = Measure(scenario, 4000);
    state.SetIterationTime(s.maxMs / 1000.0);
    state.counters["max_stall_ms"] = s.maxMs;
    state.counters["p99_ms"] = s.p99Ms;
    state.counters["changes"] = s.changes;
    state.counters["ticks"] = s.ticks;
  }
}

BENCHMARK_CAPTURE(Stall, bare_loop, Scenario::Bare)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stall, responsive_rigctld, Scenario::Responsive)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stall, hung_rig, Scenario::Hung)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stall, keyer_responsive_rigctld, Scenario::KeyerResponsive)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stall, keyer_hung_rig, Scenario::KeyerHung)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Stall, keyer_dead_cwdaemon, Scenario::KeyerDeadCwDaemon)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The child: both windows on two hung rigs, then the end of the program.
int ExitChild(int argc, char** argv) {
  QApplication app(argc, argv);
  test::SilentServer first;
  test::SilentServer second;
  bench::NullPrompter prompter;
  SystemClock clock;
  QTemporaryDir dir;
  Session s(prompter, clock);
  s.settings = SettingsFile(dir.filePath(QStringLiteral("VelkaKDRZ.INI")), prompter);
  auto engine = std::make_unique<HamlibEngine>(RigConfig{2, first.address(), 0}, RigConfig{2, second.address(), 0});
  auto* frequenz = new Frequenz(s, *engine);
  auto* transceiver = new Transceiver(s, *engine);
  frequenz->markClosingWithMain();
  frequenz->show();
  transceiver->show();
  // Long enough for both rigs to be inside a call that waits for an answer.
  test::WaitUntil([] { return false; }, 1500);
  std::printf("closing\n");
  std::fflush(stdout);
  frequenz->close();
  transceiver->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  engine.reset();
  EndRigThreads(0);
  return 0;
}

// Milliseconds from the child's "closing" to its end, or -1.
double ExitTime(const char* self) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  child.setProcessEnvironment(env);
  child.start(QString::fromLocal8Bit(self), {QStringLiteral("--exit-child")});
  if (!child.waitForStarted(5000))
    return -1;
  QByteArray out;
  while (!out.contains("closing\n") && child.waitForReadyRead(10000))
    out += child.readAllStandardOutput();
  QElapsedTimer t;
  t.start();
  if (!out.contains("closing\n") || !child.waitForFinished(30000))
    return -1;
  return double(t.nsecsElapsed()) / 1e6;
}

void ExitWithHungRigs(benchmark::State& state, const char* self) {
  for (auto _ : state) {
    const double ms = ExitTime(self);
    if (ms < 0) {
      state.SkipWithError("the child did not end");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    state.counters["exit_ms"] = ms;
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--exit-child") == 0)
    return ExitChild(argc, argv);
  const char* self = argv[0];
  QCoreApplication app(argc, argv);
  benchmark::RegisterBenchmark("ExitWithTwoHungRigs", ExitWithHungRigs, self)
      ->Iterations(3)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto find = [&](const char* name) {
    const auto it = reporter.times.find(std::string("Stall/") + name + "/iterations:1/manual_time");
    return it == reporter.times.end() ? -1.0 : it->second;
  };
  const double bare = find("bare_loop");
  for (const char* name :
       {"responsive_rigctld", "hung_rig", "keyer_responsive_rigctld", "keyer_hung_rig", "keyer_dead_cwdaemon"}) {
    const double t = find(name);
    if (t < 0)
      continue;
    std::printf("longest UI stall %-26s %6.2f ms (bare loop %.2f ms, goal below 20 ms)%s\n", name, t, bare,
                t < 20.0 ? "" : "  MISSED");
  }
  const auto exit = reporter.times.find("ExitWithTwoHungRigs/iterations:3/manual_time");
  if (exit != reporter.times.end())
    std::printf("end of the program with two hung rigs %7.1f ms (mean of 3, goal below 1000 ms)%s\n", exit->second,
                exit->second < 1000.0 ? "" : "  MISSED");
  return 0;
}
