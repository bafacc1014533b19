// vkdrz map, print and districts: pictures and pages drawn by the windows' code.
#include "core/districts.h"
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/pdftext.h"
#include "support/scriptedprompter.h"
#include "support/toolrun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The data folder of the source tree: SetUp loads its district file, and the map tests compare the
// drawn picture's size with its map.
const QString kShipped = QStringLiteral(VK_SOURCE_DIR "/data/");

// Each test gets a fresh temporary folder; the districts are loaded from the shipped file so that
// at() can find where a district sits on the map.
struct DrawingTest : ::testing::Test {
  TempFolder dir;
  DistrictTable districts;

  void SetUp() override {
    ScriptedPrompter prompter;
    // The assertion in SetUp ends the test before its body runs if the shipped district file
    // cannot be loaded.
    ASSERT_TRUE(LoadDistricts(kShipped + QStringLiteral("bez_koord.txt"), districts, prompter));
  }

  // Runs vkdrz with an empty data home: the shipped map, districts and colours.
  ToolRun run(const QStringList& args) {
    // The data home is dir/home, which stays empty unless a test creates a VelkaKDRZ folder in it,
    // so by default the tool falls back to the shipped map, districts and colours.
    return RunVkdrz(args, dir.path(QStringLiteral("home")),
                    {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY")});
  }

  // Writes a log with own call OE3XYZ and own district AM, holding the records in the given order.
  // It always uses the same file name, so each call replaces the previous log.
  QString log(const std::vector<QsoRecord>& records) {
    LogStore s;
    s.Header = Header(QStringLiteral("OE3XYZ"));
    s.Header.MyBz = QStringLiteral("AM");
    for (const QsoRecord& r : records)
      s.Records.push_back(r);
    return dir.writeText(QStringLiteral("OE3XYZ.VKDRZ"), BuildLogText(s, true, 2026));
  }

  // Reads the pixel at the district's map coordinates. OR-ing in 0xFF000000 makes the alpha byte
  // 255, as qRgb sets it, so the comparison holds whatever alpha the PNG was read back with.
  QRgb at(const QImage& image, const char* code) {
    const DistrictEntry& d = districts[districts.DistrictIndex(QString::fromLatin1(code))];
    return image.pixel(d.MapX, d.MapY) | 0xFF000000u;
  }
};

// The shipped colours of section "Farben" (stored with red in the lowest byte).
QRgb Shipped(int value) { return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace

TEST_F(DrawingTest, MapInTheNormalViewAndInABandView) {
  // Four QSOs: WI on 40 m only, AM on 40 m and 80 m, GS on 30 m only. The two views below colour
  // these districts differently.
  const QString path = log({Qso("OE9AAA", 40, "WI", "05:00:00"), Qso("OE3AAA", 40, "AM", "05:01:00"),
                            Qso("OE3BBB", 80, "AM", "05:02:00"), Qso("OE6AAA", 30, "GS", "05:03:00")});
  const QString png = dir.path(QStringLiteral("map.png"));
  ToolRun r = run({"map", path, "-o", png});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  QImage map(png);
  ASSERT_EQ(map.size(), QImage(kShipped + QStringLiteral("BZ_Karte.gif")).size());
  EXPECT_EQ(at(map, "WI"), Shipped(15316054));
  EXPECT_EQ(at(map, "AM"), Shipped(7577088));
  // GS, worked only on 30 m, stays white in the normal view.
  EXPECT_EQ(at(map, "GS"), qRgb(255, 255, 255));

  // In view 2, WI (worked only on 40 m) stays white, while AM (worked on 40 m and 80 m) gets
  // another shipped colour.
  r = run({"map", path, "--view", "2", "-o", png});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  map = QImage(png);
  EXPECT_EQ(at(map, "WI"), qRgb(255, 255, 255));
  EXPECT_EQ(at(map, "AM"), Shipped(40934));

  // Each of these usage errors exits with 2: view 9, a missing -o, and a view that is no number.
  for (const QStringList& bad : {QStringList{"map", path, "--view", "9", "-o", png}, QStringList{"map", path},
                                 QStringList{"map", path, "--view", "x", "-o", png}})
    EXPECT_EQ(run(bad).exitCode, 2) << bad.join(' ').toStdString();
}

// Where the program is set up, the map is the data folder's, as in the window:
// missing or cut short, the command says so and draws nothing.
TEST_F(DrawingTest, MapOfASetUpDataFolderThatIsMissingOrCutShort) {
  const QString path = log({Qso("OE1AAA", 80, "WI", "05:00:00")});
  const QString png = dir.path(QStringLiteral("map.png"));
  // The VelkaKDRZ folder with its INI marks the data home as set up. From then on the map must
  // come from that folder, and there is no BZ_Karte.gif there yet.
  ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("home/VelkaKDRZ"))));
  dir.writeText(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"), QStringLiteral("[Farben]\r\n80mFarbe=255\r\n"));
  ToolRun r = run({"map", path, "-o", png});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("fehlt oder kann nicht gelesen werden"))) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(png));

  QFile shipped(kShipped + QStringLiteral("BZ_Karte.gif"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray gif = shipped.readAll();
  // Half of the shipped GIF: a truncated map gets the same message as a missing one.
  dir.write(QStringLiteral("home/VelkaKDRZ/BZ_Karte.gif"), gif.left(gif.size() / 2));
  r = run({"map", path, "-o", png});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("fehlt oder kann nicht gelesen werden"))) << r.err.toStdString();

  // With the full map copied in, drawing succeeds, but the colours still come from the data
  // folder's INI.
  dir.write(QStringLiteral("home/VelkaKDRZ/BZ_Karte.gif"), gif);
  r = run({"map", path, "-o", png});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(at(QImage(png), "WI"), qRgb(255, 0, 0)); // the data folder's colour
}

TEST_F(DrawingTest, PrintWritesTheListingInFileOrder) {
  std::vector<QsoRecord> qsos;
  // 150 QSOs OE1B000 to OE1B149. Their times repeat every 60 (06:00 to 06:59, then 06:00 again),
  // so time order differs from file order.
  for (int i = 0; i < 150; ++i)
    qsos.push_back(Qso(QStringLiteral("OE1B%1").arg(i, 3, 10, QLatin1Char('0')), 80, QStringLiteral("WI"),
                       QStringLiteral("06:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))));
  const QString pdf = dir.path(QStringLiteral("log.pdf"));
  const ToolRun r = run({"print", log(qsos), "-o", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList pages = PdfPages(pdf, 4.8);
  // 150 lines cannot fit on one page. The second page opens with its own page mark.
  ASSERT_GE(pages.size(), 2);
  EXPECT_EQ(pages[1].split(QLatin1Char('\n'))[0].trimmed(), QStringLiteral("<Seite 2>"));
  const QStringList lines = pages[0].split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 5);
  // Line index 4 of the first page is the first QSO, OE1B000. The fields not passed to Qso come
  // out as 3500, CW and 599, and the own district AM comes from the log's header.
  EXPECT_TRUE(lines[4].contains(QStringLiteral(" 80m   3500  CW  OE1B000        599  599 WI  0        AM  OE0AAA")))
      << lines[4].toStdString();

  // A log without QSOs gives nothing to print, and the command exits with 1.
  EXPECT_EQ(run({"print", log({}), "-o", pdf}).exitCode, 1);
}

TEST_F(DrawingTest, DistrictsWritesTheListPage) {
  const QString pdf = dir.path(QStringLiteral("liste.pdf"));
  const ToolRun r = run({"districts", "-o", pdf});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("Bezirkeliste")));
  // The first line holds district 1 and district 54.
  const QString first = QStringLiteral("ES - Eisenstadt (Stadt) (OE1)");
  // The entry at index 54 must share a line with the first district. Only the last line that
  // contains the first district decides found.
  const QString right = districts[54].Code + QStringLiteral(" - ") + districts[54].Name;
  bool found = false;
  for (const QString& line : pages[0].split(QLatin1Char('\n')))
    if (line.contains(first))
      found = line.contains(right);
  EXPECT_TRUE(found);
  // An extra argument is a usage error, exit code 2.
  EXPECT_EQ(run({"districts", "extra", "-o", pdf}).exitCode, 2);
}

// vkdrz hands the drawing commands to vkdrz-draw beside it: the usage text is
// still every command's, and without the drawing program only the drawing
// commands fail, with a message naming it.
TEST_F(DrawingTest, DrawingCommandsGoThroughTheDrawingProgramBesideVkdrz) {
  // Called without a log, map prints the usage text and exits with 2. The text lists a non-drawing
  // command (score) as well as map.
  const ToolRun usage = run({"map"});
  EXPECT_EQ(usage.exitCode, 2);
  EXPECT_TRUE(usage.err.contains(QStringLiteral("score LOG"))) << usage.err.toStdString();
  EXPECT_TRUE(usage.err.contains(QStringLiteral("map LOG"))) << usage.err.toStdString();

  // A copy of vkdrz alone in its own folder has no vkdrz-draw beside it.
  const QString alone = dir.path(QStringLiteral("alone/vkdrz"));
  ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("alone"))));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VKDRZ_PATH), alone));
  const QString logPath = log({Qso("OE1AAA", 80, "WI", "05:00:00")});
  auto runAlone = [&](const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the data home is set here. Unlike run(), the rest of the environment is passed on
    // unchanged.
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path(QStringLiteral("home")));
    p.setProcessEnvironment(env);
    p.start(alone, args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return ToolRun{p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
  };
  // Without vkdrz-draw, map exits with 2, names the missing program and writes no picture.
  const ToolRun missing = runAlone({"map", logPath, "-o", dir.path(QStringLiteral("karte.png"))});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("vkdrz-draw"))) << missing.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("karte.png"))));
  // A command that draws nothing still works without the drawing program.
  EXPECT_EQ(runAlone({"check", logPath, "--districts", kShipped + QStringLiteral("bez_koord.txt")}).exitCode, 0);
}
