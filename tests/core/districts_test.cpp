/*
 * Tests loading district files into a DistrictTable. Entries are numbered from 1 with an empty
 * entry 0, and DistrictCodes starts with two spaces followed by each code and ';'. DistrictIndex
 * must agree with a plain search of that text after loading, after an edit of the text, after
 * clear and refill, and in a copy. Further tests cover how a line missing its ';' ends loading,
 * how bad lines and missing files raise the error box, and the contest rules for station kinds,
 * bands, days and defaults.
 */
#include "core/contest.h"
#include "core/districts.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vk;
using namespace vk::test;

TEST(Districts, ThreeLinesGiveThreeEntriesAndTheCodeText) {
  TempFolder dir;
  ScriptedPrompter prompter;
  DistrictTable t;
  // Fields are code, map x, map y, name and state; the third line carries two further x;y pairs
  // after its state.
  const QString path = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;10;20;Aach;1;\r\n"
                                                                               "BB;30;40;Böheim;2;\r\n"
                                                                               "CC;50;60;Cill;3;55;66;77;88;\r\n"));
  ASSERT_TRUE(LoadDistricts(path, t, prompter));
  ASSERT_EQ(t.count(), 3);
  EXPECT_EQ(t.DistrictCodes, QStringLiteral("  AA;BB;CC;"));
  // Entry 0 stays blank, so 0 can mean "no district" in DistrictIndex.
  EXPECT_TRUE(t[0].Code.isEmpty());
  EXPECT_EQ(t[2].Name, QStringLiteral("Böheim"));
  EXPECT_EQ(t[2].MapX, 30);
  EXPECT_EQ(t[2].MapY, 40);
  EXPECT_EQ(t[3].State, 3);
  // A district in several parts keeps its further points.
  EXPECT_EQ(t[3].ExtraPoints, (std::vector<QPoint>{QPoint(55, 66), QPoint(77, 88)}));
  EXPECT_TRUE(t[1].ExtraPoints.empty());

  EXPECT_EQ(t.DistrictIndex(u"BB"), 2);
  EXPECT_EQ(t.DistrictIndex(u"CC"), 3);
  EXPECT_EQ(t.DistrictIndex(u"XX"), 0);
  EXPECT_EQ(t.DistrictIndex(u"  "), 0);

  // A match past the last code (the ";" of a one-district table) is no district.
  DistrictTable one;
  ASSERT_TRUE(LoadDistricts(dir.writeText(QStringLiteral("one.txt"), QStringLiteral("ES;1;2;Eisenstadt;1;\r\n")),
                            one, prompter));
  // A search finds ';' at position 4 of "  ES;"; (4+1)/3 rounds to 2, past the one entry, so the
  // right answer is 0.
  EXPECT_EQ(one.DistrictIndex(u";"), 0);
}

// The look-up answers from a table made when loading ends; it must give what a
// search of the code text gives, for every two-character code, and follow the
// code text when that changes afterwards.
TEST(Districts, LookUpAgreesWithTheCodeTextBeforeAndAfterAChange) {
  ScriptedPrompter prompter;
  DistrictTable t;
  ASSERT_TRUE(LoadDistricts(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), t, prompter));
  // The reference answer is the first match position plus one, divided by three and rounded; for
  // example "BB" in "  AA;BB;CC;" sits at 5, and (5+1)/3 gives entry 2.
  auto searched = [&](QStringView code) {
    const qsizetype at = QStringView(t.DistrictCodes).indexOf(code);
    if (at < 0)
      return 0;
    const int i = int(std::nearbyint(double(at + 1) / 3.0));
    return i <= t.count() ? i : 0;
  };
  auto expectAllPairsAgree = [&] {
    // Every pair of printable ASCII characters is checked, 96 × 96 codes, spaces and ';' included.
    for (char16_t a = 32; a < 128; ++a)
      for (char16_t b = 32; b < 128; ++b) {
        const char16_t code[2] = {a, b};
        ASSERT_EQ(t.DistrictIndex(QStringView(code, 2)), searched(QStringView(code, 2)))
            << QStringView(code, 2).toString().toStdString();
      }
  };
  expectAllPairsAgree();
  // Codes that straddle two entries ("S;B") are found as the text search finds them.
  EXPECT_NE(t.DistrictIndex(u";W"), 0);

  // Edited in place, as by a code fixed after loading.
  const int es = t.DistrictIndex(u"ES");
  ASSERT_NE(es, 0);
  // Only the text changes while the entry keeps its Code "ES", so the look-up must follow
  // DistrictCodes and not a table kept from loading.
  t.DistrictCodes.replace(QStringLiteral("ES;"), QStringLiteral("QX;"));
  EXPECT_EQ(t.DistrictIndex(u"ES"), 0);
  EXPECT_EQ(t.DistrictIndex(u"QX"), es);
  expectAllPairsAgree();

  // Cleared and filled again: found before and after the table is finished.
  t.clear();
  DistrictEntry only;
  only.Code = QStringLiteral("ES");
  t.add(only);
  EXPECT_EQ(t.DistrictIndex(u"ES"), 1);
  EXPECT_EQ(t.DistrictIndex(u"QX"), 0);
  t.finish();
  EXPECT_EQ(t.DistrictIndex(u"ES"), 1);
  expectAllPairsAgree();

  // A copy answers for its own text.
  DistrictTable copy = t;
  // In the copy's text "ZZ" sits at 2, and (2+1)/3 gives entry 1; the original must not see that
  // change.
  copy.DistrictCodes = QStringLiteral("  ZZ;");
  EXPECT_EQ(copy.DistrictIndex(u"ZZ"), 1);
  EXPECT_EQ(t.DistrictIndex(u"ZZ"), 0);
}

TEST(Districts, ALineWithoutSemicolonAfterTheNameEndsTheLoading) {
  TempFolder dir;
  ScriptedPrompter prompter;
  DistrictTable t;
  const QString path = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;10;20;Aach;1;\r\n"
                                                                               "BB;30;40;Böheim\r\n"
                                                                               "CC;50;60;Cill;3;\r\n"));
  // Loading still succeeds: the line without ';' after its name keeps its code and coordinates but
  // gets no name, and no line after it is read, so CC is missing.
  ASSERT_TRUE(LoadDistricts(path, t, prompter));
  ASSERT_EQ(t.count(), 2);
  EXPECT_EQ(t[2].Code, QStringLiteral("BB"));
  EXPECT_EQ(t[2].MapY, 40);
  EXPECT_TRUE(t[2].Name.isEmpty());
  EXPECT_EQ(t.DistrictCodes, QStringLiteral("  AA;BB;"));
}

TEST(Districts, BadLinesAndMissingFilesShowTheErrorBox) {
  TempFolder dir;
  ScriptedPrompter prompter;
  DistrictTable t;
  const QString path = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;10;20;Aach;1;\r\nBB;xx;40;B;2;\r\n"));
  // "xx" as a map coordinate fails the load; the box is answered with Cancel, and the line already
  // read stays in the table.
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Typen unverträglich"));
  EXPECT_FALSE(LoadDistricts(path, t, prompter));
  EXPECT_EQ(t.count(), 1);
  EXPECT_EQ(t.DistrictIndex(u"AA"), 1);

  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("fehlt.txt"));
  EXPECT_FALSE(LoadDistricts(dir.path(QStringLiteral("fehlt.txt")), t, prompter));
  // A missing file leaves the table empty, which drops the entry left from the load before.
  EXPECT_EQ(t.count(), 0);
}

TEST(Districts, TheShippedFileLoads) {
  ScriptedPrompter prompter;
  DistrictTable t;
  ASSERT_TRUE(LoadDistricts(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), t, prompter));
  EXPECT_EQ(t.count(), 94);
  for (int i = 1; i <= t.count(); ++i) {
    // Each code must map back to its own index, so no code of the shipped file is matched earlier
    // in the text.
    EXPECT_EQ(t.DistrictIndex(t[i].Code), i) << t[i].Code.toStdString();
    EXPECT_GE(t[i].State, 1);
    EXPECT_LE(t[i].State, 9);
  }
}

TEST(ContestRules, StationKindsAndBandRules) {
  // "OEX" counts as a state station, while "OE0" and lower-case "OEx" do not; leading spaces are
  // skipped.
  EXPECT_FALSE(IsStateStation(u"OE0ZZZ"));
  EXPECT_TRUE(IsStateStation(u"OEXZZ"));
  EXPECT_TRUE(IsStateStation(u"  OEXZZ"));
  EXPECT_FALSE(IsStateStation(u"OExZZ"));
  EXPECT_EQ(StationPrefix(u"OEXZZ"), QStringLiteral("OEX"));

  // Each row gives the call, the band in metres, the own entry class and the expected refusal, if
  // any. A state station is refused on 40 m even with the state class, while an amateur call on 30
  // m is refused only without it.
  const struct {
    const char* call;
    int band;
    int ownClass;
    std::optional<QString> refusal;
  } cases[] = {
      {"OEXZZ", 40, 0, StateStationBandText()}, {"OEXZZ", 40, kEntryClassStateStation, StateStationBandText()},
      {"OEXZZ", 80, 0, std::nullopt},           {"OEXZZ", 30, 0, std::nullopt},
      {"OE1ABC", 30, 0, AmateurBandText()},     {"OE1ABC", 30, kEntryClassStateStation, std::nullopt},
      {"OE1ABC", 40, 0, std::nullopt},          {"OE1ABC", 80, 0, std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BandRuleViolation(QString::fromLatin1(c.call), c.band, c.ownClass), c.refusal)
        << c.call << " " << c.band << " " << c.ownClass;
  EXPECT_EQ(StateStationBandText(), QStringLiteral("Staatsfunkstellen dürfen nur auf 80/30m gearbeitet werden!"));
  EXPECT_EQ(AmateurBandText(), QStringLiteral("Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"));
}

TEST(ContestRules, DayPeriodsAndDefaults) {
  // May 1, 2027 is a contest day and May 2 is not; the afternoon begins at 12:00 exactly.
  EXPECT_TRUE(IsContestDay(QDate(2027, 5, 1)));
  EXPECT_FALSE(IsContestDay(QDate(2027, 5, 2)));
  EXPECT_TRUE(IsAfternoon(QTime(12, 0)));
  EXPECT_FALSE(IsAfternoon(QTime(11, 59, 59)));
  EXPECT_EQ(ContestPeriods()[1].begin, QTime(14, 0));
  EXPECT_EQ(DefaultReport(u"SSB"), QStringLiteral("59"));
  EXPECT_EQ(DefaultReport(u"CW"), QStringLiteral("599"));
  EXPECT_FLOAT_EQ(DefaultFrequencyKhz(30), 10100);
  // Band 20 is none of the three bands, so it has no default frequency and gives 0.
  EXPECT_FLOAT_EQ(DefaultFrequencyKhz(20), 0);
  // Index 2 is 30 m, in the same order as BandNames.
  EXPECT_EQ(BandFromIndex(2), 30);
  EXPECT_EQ(BandNames(), (QStringList{"40m", "80m", "30m"}));
}
