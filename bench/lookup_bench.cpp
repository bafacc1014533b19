// The partial-callsign search that runs on every keystroke, for a two- and a
// three-character fragment, against one plain substring scan of the same call
// index that finds every place of the fragment. A fragment that stands in
// every ninth call shows how the search grows with many hits. The program ends
// with the ratios.
#include "benchsupport.h"
#include "core/contest.h"
#include "core/logfile.h"
#include "core/logstore.h"
#include "scoring/calllookup.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>

using namespace vk;

namespace {

// A log of n QSOs with calls "OE" + district digit + two or three letters,
// spread over both bands, modes and halves of the day.
std::unique_ptr<LogStore> MakeLog(int n) {
  auto store = std::make_unique<LogStore>();
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  const QString districts[] = {QStringLiteral("WI"), QStringLiteral("KR"), QStringLiteral("LL"),
                               QStringLiteral("GU"), QStringLiteral("BZ"), QStringLiteral("ME")};
  store->Records.reserve(size_t(n));
  for (int i = 0; i < n; ++i) {
    QString call = QStringLiteral("OE") + QChar(u'1' + char16_t(next(9)));
    const int letters = 2 + int(next(2));
    for (int l = 0; l < letters; ++l)
      call += QChar(u'A' + char16_t(next(26)));
    QsoRecord r;
    r.Call = call;
    r.Band = std::int16_t(next(2) ? 40 : 80);
    r.District = districts[next(6)];
    r.QsoDate = QStringLiteral("01.05.2026");
    const int minute = int(next(6 * 60));
    const int hour = minute < 180 ? 5 + minute / 60 : 14 + (minute - 180) / 60;
    r.QsoTime = QStringLiteral("%1:%2:00").arg(hour, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0'));
    r.Mode = r.Mode2 = next(2) ? QStringLiteral("SSB") : QStringLiteral("CW");
    store->Append(std::move(r), call);
  }
  // Read back as the program holds a log: through the reader.
  auto loaded = std::make_unique<LogStore>();
  store->Header.MyCall = store->Header.OpCall = QStringLiteral("OE3ABC");
  BuildLogText(*store, true, 2026);
  static bench::NullPrompter prompter;
  ParseLogBytes(*loaded, store->LogBytes(), prompter, DateTimeSeparators());
  return loaded;
}

const LogStore& Log(int n) {
  static std::map<int, std::unique_ptr<LogStore>> logs;
  auto& l = logs[n];
  if (!l)
    l = MakeLog(n);
  return *l;
}

const LookupContext kContext{40, QStringLiteral("SSB"), false};

void Search(benchmark::State& state, const char* fieldText) {
  const LogStore& store = Log(int(state.range(0)));
  const QString fragment = LookupFragment(QString::fromLatin1(fieldText));
  size_t cells = 0;
  for (auto _ : state) {
    const auto hits = SearchPartialCall(store, fragment, kContext);
    cells = hits.size();
    benchmark::DoNotOptimize(hits.data());
  }
  state.counters["cells"] = double(cells);
}

void Scan(benchmark::State& state, const char* fieldText) {
  const LogStore& store = Log(int(state.range(0)));
  const QString fragment = LookupFragment(QString::fromLatin1(fieldText));
  const QStringView index(store.CallIndex);
  qsizetype hits = 0;
  for (auto _ : state) {
    hits = 0;
    for (qsizetype p = index.indexOf(fragment); p >= 0; p = index.indexOf(fragment, p + 1))
      ++hits;
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = double(hits);
}

void BM_Search2(benchmark::State& s) { Search(s, "OE3K"); }
void BM_Scan2(benchmark::State& s) { Scan(s, "OE3K"); }
void BM_Search3(benchmark::State& s) { Search(s, "OE3KL"); }
void BM_Scan3(benchmark::State& s) { Scan(s, "OE3KL"); }
void BM_SearchDense(benchmark::State& s) { Search(s, "E3"); }
void BM_ScanDense(benchmark::State& s) { Scan(s, "E3"); }

#define SIZES ->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_Search2) SIZES;
BENCHMARK(BM_Scan2) SIZES;
BENCHMARK(BM_Search3) SIZES;
BENCHMARK(BM_Scan3) SIZES;
BENCHMARK(BM_SearchDense) SIZES;
BENCHMARK(BM_ScanDense) SIZES;

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios to the baselines of this run:\n");
  const auto sizes = {"1000", "10000", "100000"};
  reporter.printRatio("lookup, 2 characters", "BM_Search2", "BM_Scan2", 3.0, sizes);
  reporter.printRatio("lookup, 3 characters", "BM_Search3", "BM_Scan3", 3.0, sizes);
  reporter.printRatio("lookup, every 9th call", "BM_SearchDense", "BM_ScanDense", 3.0, sizes);
  benchmark::Shutdown();
  return 0;
}
