// The colour rule, the multiplier table's cells, the map's views, the band
// colour dialog and the district list lines.
#include "core/districts.h"
#include "scoring/bandcolours.h"
#include "scoring/districtlist.h"
#include "scoring/mapcolours.h"
#include "scoring/mapviews.h"
#include "scoring/multipliertable.h"
#include "scoring/tally.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

using Key = BandColourKey;

// n districts with codes "A0", "A1", ... spread over the states 1 to 9.
DistrictTable Districts(int n) {
  DistrictTable t;
  for (int i = 0; i < n; ++i) {
    DistrictEntry e;
    e.Code = QString(QChar(u'A' + i / 10)) + QString::number(i % 10);
    e.Name = QStringLiteral("Bezirk ") + QString::number(i + 1);
    e.State = i % 9 + 1;
    e.MapX = i;
    e.MapY = i;
    t.add(e);
  }
  t.finish();
  return t;
}

// Counts the QSOs into tally and table as a recount does.
void Count(const std::vector<QsoRecord>& qsos, ScoreTally& tally, DistrictTable& t) {
  for (const QsoRecord& r : qsos)
    CountQso(r, tally, t);
}

std::optional<Key> Paint(const MultiplierTable& m, const QString& code, const DistrictTable& t) {
  return m.districts()[size_t(t.DistrictIndex(code) - 1)].paint;
}

} // namespace

TEST(ColourRule, PicksTheBandColourFromTheFortyAndEightyCounts) {
  const struct {
    int a, b;
    std::optional<Key> colour;
  } cases[] = {
      {0, 0, std::nullopt},  {1, 0, Key::Band40},  {0, 1, Key::Band80},
      {2, 3, Key::Band4080}, {-1, 1, Key::Band80}, {1, 32767, Key::Band4080},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ColourRule(c.a, c.b), c.colour) << c.a << "/" << c.b;
}

TEST(MultiplierTable, LaysOutTheDistrictsInTenColumns) {
  const DistrictTable t = Districts(23);
  const MultiplierTable m(t);
  EXPECT_EQ(m.districtRows(), 3);
  EXPECT_EQ(m.districtCell(0, 0)->text, QStringLiteral("A0"));
  EXPECT_EQ(m.districtCell(1, 0)->text, QStringLiteral("B0")); // district 11
  EXPECT_EQ(m.districtCell(2, 2)->text, QStringLiteral("C2")); // district 23, the last
  EXPECT_EQ(m.districtCell(2, 3), nullptr);
  EXPECT_EQ(m.states()[0].text, QStringLiteral("OE1"));
  EXPECT_EQ(m.states()[8].text, QStringLiteral("OE9"));
  EXPECT_EQ(MultiplierTable(Districts(20)).districtRows(), 2);
  EXPECT_EQ(MultiplierTable(Districts(94)).districtRows(), 10);
}

TEST(MultiplierTable, GridCellColorPaintsDistrictStateAndPrefix) {
  DistrictTable t = Districts(12);
  ScoreTally tally;
  MultiplierTable m(t);

  // 40 m first, then 80 m: the district and its state change to the 40/80 m colour.
  Count({Qso("OE1AAA", 40, "A0", "05:00:00")}, tally, t);
  m.GridCellColor(t, tally, QStringLiteral("A0"), 1, QString());
  EXPECT_EQ(Paint(m, QStringLiteral("A0"), t), Key::Band40);
  EXPECT_EQ(m.states()[0].paint, Key::Band40);
  Count({Qso("OE1BBB", 80, "A0", "05:10:00")}, tally, t);
  m.GridCellColor(t, tally, QStringLiteral("A0"), 1, QString());
  EXPECT_EQ(Paint(m, QStringLiteral("A0"), t), Key::Band4080);
  EXPECT_EQ(m.states()[0].paint, Key::Band4080);

  // A state station: district painted, state left alone (state 0), prefix added in 80 m colour.
  Count({Qso("OEXAB", 80, "A1", "05:20:00")}, tally, t);
  m.GridCellColor(t, tally, QStringLiteral("A1"), 0, QStringLiteral("OEX"));
  EXPECT_EQ(Paint(m, QStringLiteral("A1"), t), Key::Band80);
  EXPECT_FALSE(m.states()[1].paint);
  EXPECT_EQ(m.prefixes()[0].text, QStringLiteral("OEX"));
  EXPECT_EQ(m.prefixes()[0].paint, Key::Band80);
  // The same prefix again takes no second cell.
  m.GridCellColor(t, tally, QStringLiteral("A1"), 0, QStringLiteral("OEX"));
  EXPECT_TRUE(m.prefixes()[1].text.isEmpty());

  // An unknown district code paints nothing at all, not even its prefix.
  m.GridCellColor(t, tally, QStringLiteral("ZZ"), 3, QStringLiteral("OEY"));
  EXPECT_TRUE(m.prefixes()[1].text.isEmpty());
  EXPECT_FALSE(m.states()[2].paint);

  // A district worked on 30 m only stays unpainted.
  Count({Qso("OEYAB", 30, "A2", "05:30:00")}, tally, t);
  m.GridCellColor(t, tally, QStringLiteral("A2"), 3, QString());
  EXPECT_FALSE(Paint(m, QStringLiteral("A2"), t));
  EXPECT_FALSE(m.states()[2].paint);
}

TEST(MultiplierTable, RepaintShowsNinePrefixesEvenThirtyMetreOnesAndSkipsThirtyMetreDistricts) {
  DistrictTable t = Districts(12);
  ScoreTally tally;
  std::vector<QsoRecord> qsos;
  // Ten state-station prefixes OEA .. OEJ; the first on 30 m only.
  for (int i = 0; i < 10; ++i)
    qsos.push_back(Qso(QStringLiteral("OE") + QChar(u'A' + i) + QStringLiteral("X"), i == 0 ? 30 : 80,
                       QStringLiteral("A3"), QStringLiteral("05:%1:00").arg(i, 2, 10, QLatin1Char('0'))));
  qsos.push_back(Qso("OE1AAA", 30, "A4", "06:00:00"));
  qsos.push_back(Qso("OE1BBB", 40, "A5", "06:01:00"));
  Count(qsos, tally, t);

  MultiplierTable m(t);
  m.repaint(t, tally);
  for (int c = 0; c < kPrefixCells; ++c) {
    EXPECT_EQ(m.prefixes()[size_t(c)].text, QStringLiteral("OE") + QChar(u'A' + c)); // first three characters
    EXPECT_EQ(m.prefixes()[size_t(c)].paint, Key::Band80);
  }
  EXPECT_FALSE(Paint(m, QStringLiteral("A4"), t)); // 30 m only
  EXPECT_EQ(Paint(m, QStringLiteral("A3"), t), Key::Band80);
  EXPECT_EQ(Paint(m, QStringLiteral("A5"), t), Key::Band40);
  EXPECT_EQ(m.states()[3].paint, Key::Band80); // A3 lies in OE4
  EXPECT_FALSE(m.states()[4].paint);           // A4 (OE5) on 30 m only

  // A repaint after the tallies were reset clears every cell.
  ResetTallies(tally, t);
  m.repaint(t, tally);
  EXPECT_FALSE(Paint(m, QStringLiteral("A3"), t));
  EXPECT_TRUE(m.prefixes()[0].text.isEmpty());
  EXPECT_FALSE(m.prefixes()[0].paint);
}

TEST(MultiplierTable, DistrictTooltip) {
  DistrictEntry d;
  d.Name = QStringLiteral("Güssing");
  d.State = 1;
  d.QsoCount = 3;
  EXPECT_EQ(DistrictTooltip(d), QStringLiteral("Güssing  OE1  (3)"));
}

TEST(MapViews, FillTheDistrictsOfEachViewInItsColour) {
  DistrictTable t = Districts(6);
  // A0: 40; A1: 80; A2: 40+80; A3: 30; A4: 30+80; A5: 40+30.
  const int counts[6][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 1}};
  for (int i = 0; i < 6; ++i) {
    t[i + 1].Count40 = std::int16_t(counts[i][0]);
    t[i + 1].Count80 = std::int16_t(counts[i][1]);
    t[i + 1].Count30 = std::int16_t(counts[i][2]);
  }
  auto fills = [&](int view) {
    QStringList out;
    for (const DistrictFill& f : MapViewFills(t, view))
      out << t[f.district].Code + QLatin1Char(':') + BandColourCaption(f.colour);
    return out.join(QLatin1Char(' ')).toStdString();
  };
  EXPECT_EQ(fills(0), "A0:40m A1:80m A2:40/80m A4:80m A5:40m");
  EXPECT_EQ(fills(1), "A0:40m A2:40m A5:40m");
  EXPECT_EQ(fills(2), "A1:80m A2:80m A4:80m");
  EXPECT_EQ(fills(3), "A2:40/80m");
  EXPECT_EQ(fills(4), "A3:30m A4:30m A5:30m");
  EXPECT_EQ(fills(5), "A4:30/80m");
  EXPECT_EQ(fills(6), "A0:40m");
  EXPECT_EQ(fills(7), "A1:80m");
  EXPECT_EQ(fills(8), "A3:30m"); // A4 (30 m and 80 m) is not "only 30 m"
  EXPECT_EQ(fills(9), "");
  EXPECT_EQ(fills(-1), "");
  EXPECT_EQ(MapViewNames().size(), kMapViewCount);
  EXPECT_EQ(MapViewNames().value(0), QStringLiteral("alle gültigen Bezirke"));
  EXPECT_EQ(MapViewNames().value(8), QStringLiteral("nur 30m Bezirke"));
}

TEST(BandColours, StoredWithRedInTheLowestByte) {
  EXPECT_EQ(RgbToColourValue(0xFF0000), 255);      // red
  EXPECT_EQ(RgbToColourValue(0x0000FF), 0xFF0000); // blue
  EXPECT_EQ(RgbToColourValue(0x123456), 0x563412);
  EXPECT_EQ(ColourValueToRgbValue(255), 0xFF0000);

  ScriptedPrompter prompter;
  TempFolder dir;
  const SettingsFile settings(dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter);
  StoreBandColour(settings, Key::Band4080, 255);
  EXPECT_EQ(settings.ReadText(QStringLiteral("Farben"), QStringLiteral("4080mFarbe")), QStringLiteral("255"));
  const MapColours c = ReadMapColours(settings);
  EXPECT_EQ(c.value(Key::Band4080), 255);
  EXPECT_EQ(c.value(Key::Band40), 0); // not set
}

// A number no colour dialog gives counts as missing, as a text does: a fourth
// byte would paint black, -1 white.
TEST(BandColours, NumbersThatAreNoColourCountAsMissing) {
  ScriptedPrompter prompter;
  TempFolder dir;
  const SettingsFile settings(dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter);
  const struct {
    const char* stored;
    int map;    // the map's and the multiplier table's value (0: not set)
    int result; // the result window's colour
  } cases[] = {
      {"abc", 0, kWhiteColourValue},
      {"16777216", 0, kWhiteColourValue},
      {"-16777216", 0, kWhiteColourValue},
      {"33554432", 0, kWhiteColourValue},
      {"-1", 0, kWhiteColourValue},
      {"4294967295", 0, kWhiteColourValue},
      {"1", 1, 1},
      {"16777215", 0xFFFFFF, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    settings.WriteText(QStringLiteral("Farben"), QStringLiteral("80mFarbe"), QString::fromLatin1(c.stored));
    EXPECT_EQ(ReadMapColours(settings).value(Key::Band80), c.map);
    EXPECT_EQ(FarbenLaden(settings).band80, c.result);
  }
}

TEST(BandColours, TheDialogRefusesBlackAndCancelChangesNothing) {
  ScriptedPrompter prompter;
  prompter.expectColour(0x000000).expect(QStringLiteral("Die Farbe schwarz ist nicht möglich!"), Answer::Ok,
                                         Icon::Information, Buttons::Ok);
  EXPECT_EQ(ChooseBandColour(prompter, 255), std::nullopt);
  prompter.expectColour(-1);
  EXPECT_EQ(ChooseBandColour(prompter, 255), std::nullopt);
  prompter.expectColour(0x00FF00);
  EXPECT_EQ(ChooseBandColour(prompter, 255), std::optional<int>(0x00FF00));
  prompter.expectColour(0x0000FF);
  EXPECT_EQ(ChooseBandColour(prompter, 0), std::optional<int>(0xFF0000));
}

TEST(BandColours, ShippedDefaultsAreSetDistinctAndNotBlack) {
  ScriptedPrompter prompter;
  const SettingsFile settings(QStringLiteral(VK_SOURCE_DIR "/data/VelkaKDRZ.INI"), prompter);
  const MapColours c = ReadMapColours(settings);
  QSet<int> seen;
  for (int v : c.values) {
    EXPECT_GT(v, 0);
    EXPECT_LT(v, 0xFFFFFF); // not white: the map's districts are white
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), kBandColourKeyCount);
}

TEST(DistrictList, LeftColumnUpToFiftyThreeRightColumnFromFiftyFour) {
  const DistrictTable t = Districts(94);
  const auto lines = DistrictListLines(t);
  ASSERT_EQ(lines.size(), 53u);
  EXPECT_EQ(lines[0].left, QStringLiteral(" A0 - Bezirk 1 (OE1)"));
  EXPECT_EQ(lines[0].right, QStringLiteral("F3 - Bezirk 54 (OE9)"));
  EXPECT_EQ(lines[40].right, QStringLiteral("J3 - Bezirk 94 (OE4)")); // line 41 holds the last district
  EXPECT_TRUE(lines[41].right.isEmpty());
  EXPECT_EQ(lines[52].left, QStringLiteral(" F2 - Bezirk 53 (OE8)"));

  EXPECT_EQ(DistrictListLines(Districts(5)).size(), 5u);
  EXPECT_EQ(DistrictListLines(Districts(120)).back().right, QStringLiteral("K5 - Bezirk 106 (OE7)"));
}
