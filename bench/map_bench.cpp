// The district map's full repaint after a QSO: reload the picture and fill
// every worked district (all 94 on the shipped map), against one plain copy
// of the map picture in the same run.
#include "benchsupport.h"
#include "core/districts.h"
#include "scoring/mapviews.h"
#include "scoring/ui/districtmap.h"

#include <QGuiApplication>

namespace {

const QString kMap = QStringLiteral(VK_SOURCE_DIR "/data/BZ_Karte.gif");

struct Fixture {
  vk::bench::NullPrompter prompter;
  vk::DistrictTable districts;
  vk::MapPalette palette;

  Fixture() {
    vk::LoadDistricts(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), districts, prompter);
    // Every district worked, spread over the three colours of the normal view.
    for (int i = 1; i <= districts.count(); ++i) {
      districts[i].Count40 = std::int16_t(i % 3 != 1);
      districts[i].Count80 = std::int16_t(i % 3 != 2);
    }
    for (int k = 0; k < vk::kBandColourKeyCount; ++k)
      palette.rgb[size_t(k)] = qRgb(40 * k, 200 - 30 * k, 90);
  }
};

void BM_MapRepaint(benchmark::State& state) {
  Fixture f;
  vk::DistrictMap map;
  map.reload(kMap);
  for (auto _ : state) {
    map.paintView(kMap, f.districts, vk::kNormalMapView, f.palette);
    benchmark::DoNotOptimize(map.image().constBits());
  }
}

// For comparison only (no goal): the repaint with the picture decoded from the
// file each time, as it would be without the kept picture.
void BM_MapRepaintDecoding(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    vk::DistrictMap map;
    map.paintView(kMap, f.districts, vk::kNormalMapView, f.palette);
    benchmark::DoNotOptimize(map.image().constBits());
  }
}

void BM_Baseline_MapCopy(benchmark::State& state) {
  vk::DistrictMap map;
  map.reload(kMap);
  const QImage original = map.image();
  for (auto _ : state) {
    QImage copy = original.copy();
    benchmark::DoNotOptimize(copy.constBits());
  }
}

BENCHMARK(BM_MapRepaint)->Arg(94)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapRepaintDecoding)->Arg(94)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_MapCopy)->Arg(94)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  vk::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios to the baselines of this run:\n");
  reporter.printRatio("map repaint", "BM_MapRepaint", "BM_Baseline_MapCopy", 20, {"94"});
  benchmark::Shutdown();
  return 0;
}
