// How long the UI thread's event loop is held while rigs are polled: the
// longest gap between two turns of a 1 ms timer on the main thread, with no rig
// (the bare loop), with a responsive rigctld, and with a server that accepts and
// never answers. The main thread does what the windows do: it reads the rig on
// every change signal and writes a new frequency every 100 ms.
#include "../tests/support/rigfixtures.h"
#include "benchsupport.h"
#include "rig/hamlibengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vk;

namespace {

enum class Scenario { Bare, Responsive, Hung };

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
  Stalls out;
  if (scenario != Scenario::Bare) {
    RigConfig c{2, {}, 0};
    if (scenario == Scenario::Responsive) {
      rigctld = std::make_unique<test::Rigctld>();
      c.port = rigctld->address();
    } else {
      silent = std::make_unique<test::SilentServer>();
      c.port = silent->address();
    }
    engine = std::make_unique<HamlibEngine>(c, RigConfig{});
    if (scenario == Scenario::Responsive)
      test::WaitUntil([&] { return engine->FirstRig()->ConnectionStatus() == RigOnline; });
    QObject::connect(engine.get(), &RigEngine::ParamsChange, [&](int, int) {
      Rig& r = *engine->FirstRig();
      volatile long long sink = r.Frequency() + r.RigMode() + r.SplitState() + int(r.CanWriteParam(ParamFreq));
      (void)sink;
      ++out.changes;
    });
  }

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
    if (engine)
      engine->FirstRig()->setFrequency(3512000 + 1000 * (++step % 2));
  });
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  clock.start();
  tick.start();
  writer.start();
  loop.exec();
  tick.stop();
  writer.stop();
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

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto find = [&](const char* name) {
    const auto it = reporter.times.find(std::string("Stall/") + name + "/iterations:1/manual_time");
    return it == reporter.times.end() ? -1.0 : it->second;
  };
  const double bare = find("bare_loop");
  for (const char* name : {"responsive_rigctld", "hung_rig"}) {
    const double t = find(name);
    if (t < 0)
      continue;
    std::printf("longest UI stall %-20s %6.2f ms (bare loop %.2f ms, goal below 20 ms)%s\n", name, t, bare,
                t < 20.0 ? "" : "  MISSED");
  }
  return 0;
}
