/*
 * Tests for the log lookups over a LogStore. CallCheck marks a grid cell per band, mode and half
 * of the day for each QSO of exactly the given call. LookupFragment and LookupContextFrom turn the
 * entry line's call, band, mode and time into a search fragment and a context. SearchPartialCall
 * uses these to list one cell per call and district, flagged when a QSO would be a dupe now. The
 * colour settings are read and chosen through a ScriptedPrompter and a settings file in a
 * temporary folder.
 */
#include "core/settingsfile.h"
#include "scoring/calllookup.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

#include <set>

using namespace vk;
using namespace vk::test;

namespace {

// LogStore::Append takes the call separately, so it is copied before the record is moved in.
struct LookupStore {
  LogStore store;
  void add(QsoRecord r) {
    const QString call = r.Call;
    store.Append(std::move(r), call);
  }
};

// The checked cells as "row,column" pairs.
std::set<std::pair<int, int>> Checked(const CallCheckCells& cells) {
  // Walks the whole kCheckRows by kCheckColumns grid, so two results compare as sets of marked
  // cells.
  std::set<std::pair<int, int>> out;
  for (int r = 0; r < kCheckRows; ++r)
    for (int c = 0; c < kCheckColumns; ++c)
      if (cells[size_t(r)][size_t(c)])
        out.insert({r, c});
  return out;
}

// The band number gets an "m" appended, as the entry line shows it. A time that fails to parse
// records a failure and falls back to a default context.
LookupContext Context(int band, const char* mode, const char* time) {
  const auto c = LookupContextFrom(QString::number(band) + QStringLiteral("m"), QString::fromLatin1(mode),
                                   QString::fromLatin1(time));
  EXPECT_TRUE(c.has_value()) << time;
  return c.value_or(LookupContext{});
}

// Each hit becomes its cell text plus "=2" when worked here or "=1" otherwise, joined with "|",
// e.g. "OE3KLM  (KR)=2|OE9KLKL  (BZ)=1".
std::string Cells(const std::vector<LookupHit>& hits) {
  QStringList out;
  for (const LookupHit& h : hits)
    out << LookupCellText(h) + (h.workedHere ? QStringLiteral("=2") : QStringLiteral("=1"));
  return out.join(QLatin1Char('|')).toStdString();
}

} // namespace

TEST(CallCheck, MarksBandModeAndHalfOfTheDayOfEveryQsoOfExactlyThatCall) {
  LookupStore l;
  l.add(Qso("OE1ABC", 40, "AA", "09:15:00", "SSB"));
  l.add(Qso("OE1ABC", 80, "AA", "14:02:00", "CW"));
  l.add(Qso("OE1ABCD", 30, "BB", "09:00:00", "CW")); // begins with OE1ABC
  l.add(Qso("OE2XYZ", 30, "CC", "08:00:00", "CW"));
  l.add(Qso("OE3NOO", 40, "DD", "12:00:00", "SSB"));
  l.add(Qso("OE3NOO", 80, "DD", "11:59:59", "SSB", kStatusDupe));
  l.add(Qso("OE4ODD", 20, "EE", "09:00:00", "SSB"));  // no row for 20 m
  l.add(Qso("OE4ODD", 40, "EE", "09:00:00", "RTTY")); // no column for RTTY
  l.add(Qso("OE4ODD", 80, "EE", "kaputt", "CW"));     // no time
  // Rows are 40 m, 80 m and 30 m. Columns are SSB morning, CW morning, SSB afternoon and CW
  // afternoon, so 80 m CW at 14:02 is cell (1, 3).
  const struct {
    const char* call;
    std::set<std::pair<int, int>> cells;
  } cases[] = {
      {"OE1ABC", {{0, 0}, {1, 3}}}, // 40m SSB morning, 80m CW afternoon
      {"OE1ABCD", {{2, 1}}},        // 30m CW morning
      {"OE2XYZ", {{2, 1}}},         //
      {"OE3NOO", {{0, 2}, {1, 0}}}, // 12:00 is afternoon; dupes are marked too
      {"OE4ODD", {}},               //
      {"OE1AB", {}},                // begins OE1ABC, logged never
      {"", {}},                     //
  };
  for (const auto& c : cases)
    EXPECT_EQ(Checked(CallCheck(l.store, QString::fromLatin1(c.call))), c.cells) << c.call;
  EXPECT_EQ(CallCheckCaption(QStringLiteral("OE1ABC")), QStringLiteral("Check   OE1ABC"));
}

TEST(CallCheck, DeletedQsosAreGoneAfterTheIndexIsRebuilt) {
  LookupStore l;
  l.add(Qso("OE1ABC", 40, "AA", "09:15:00", "SSB"));
  l.add(Qso("OE1ABC", 80, "AA", "14:02:00", "CW"));
  l.store.Records[0].Status = kStatusDeleted;
  // The call index is rebuilt by hand, listing only record 1 under OE1ABC. With record 0 deleted,
  // only its 80 m CW afternoon cell (1, 3) remains.
  l.store.CallIndex = QString(kIndexSep) + QStringLiteral("OE1ABC") + kIndexMark + QStringLiteral("1") + kIndexSep;
  EXPECT_EQ(Checked(CallCheck(l.store, u"OE1ABC")), (std::set<std::pair<int, int>>{{1, 3}}));
}

TEST(PartialCallLookup, FragmentOfTheCallsignField) {
  const struct {
    const char* field;
    const char* fragment;
  } cases[] = {
      {"OE3KL", "3KL"}, {"oe3k", "3K"}, {" OE3KLM ", "3KLM"}, {"OE", ""},     {"OE3", ""},  {"O", ""},
      {"", ""},         {"OEOE", ""},   {"S5", "S5"},         {"DL1", "DL1"}, {"3K", "3K"}, {"OE/OE", "/OE"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LookupFragment(QString::fromLatin1(c.field)).toStdString(), c.fragment) << c.field;
}

TEST(PartialCallLookup, ContextOfTheEntryLine) {
  const struct {
    const char* band;
    const char* mode;
    const char* time;
    int expectBand;
    bool afternoon;
  } cases[] = {
      {"40m", "SSB", "09:00", 40, false},
      {"80m", "CW", "11:59", 80, false},
      {"30m", "CW", "12:00", 30, true},
      {"40m", "SSB", "13:00:00", 40, true},
  };
  for (const auto& c : cases) {
    const auto ctx =
        LookupContextFrom(QString::fromLatin1(c.band), QString::fromLatin1(c.mode), QString::fromLatin1(c.time));
    ASSERT_TRUE(ctx) << c.time;
    EXPECT_EQ(ctx->band, c.expectBand);
    EXPECT_EQ(ctx->mode, QString::fromLatin1(c.mode));
    EXPECT_EQ(ctx->afternoon, c.afternoon) << c.time;
  }
  // An empty time, or one that is not a time of day such as 25:00, gives no context.
  EXPECT_FALSE(LookupContextFrom(u"40m", u"SSB", u""));
  EXPECT_FALSE(LookupContextFrom(u"40m", u"SSB", u"25:00"));
}

TEST(PartialCallLookup, FlagsByBandModeAndHalfOfTheDay) {
  LookupStore l;
  l.add(Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"));
  const struct {
    int band;
    const char* mode;
    const char* time;
    const char* cells;
  } cases[] = {
      {40, "SSB", "09:00", "OE3KLM  (KR)=2"}, // a QSO now would be a dupe
      {40, "SSB", "13:00", "OE3KLM  (KR)=1"}, // afternoon
      {40, "SSB", "12:00", "OE3KLM  (KR)=1"}, // 12:00 is afternoon
      {80, "SSB", "09:00", "OE3KLM  (KR)=1"}, // other band
      {40, "CW", "09:00", "OE3KLM  (KR)=1"},  // other mode
  };
  // "=2" appears only when band, mode and half of the day all match the QSO; 12:00 already counts
  // as afternoon.
  for (const auto& c : cases)
    EXPECT_EQ(Cells(SearchPartialCall(l.store, LookupFragment(u"OE3KL"), Context(c.band, c.mode, c.time))), c.cells)
        << c.band << c.mode << c.time;
}

TEST(PartialCallLookup, OneCellPerCallAndDistrictInLogOrder) {
  LookupStore l;
  l.add(Qso("OE3KLM", 80, "KR", "08:30:00", "CW"));
  l.add(Qso("OE1KLX", 40, "WI", "08:31:00", "SSB"));
  l.add(Qso("OE3KLM", 40, "KR", "08:32:00", "SSB")); // same pair, now worked here: flag goes to 2
  l.add(Qso("OE3KLM", 40, "ME", "08:33:00", "SSB")); // another district: a cell of its own
  l.add(Qso("OE1KLX", 80, "WI", "08:34:00", "CW"));  // same pair elsewhere: keeps its flag 2
  l.add(Qso("OE5ABC", 40, "LL", "08:35:00", "SSB")); // no match
  l.add(Qso("OE9KLKL", 80, "BZ", "08:36:00", "CW")); // two hits in one call: one cell
  // Cells follow log order, with one per call and district. A pair's flag becomes 2 if any of its
  // QSOs matches the context.
  EXPECT_EQ(Cells(SearchPartialCall(l.store, u"KL", Context(40, "SSB", "09:00"))),
            "OE3KLM  (KR)=2|OE1KLX  (WI)=2|OE3KLM  (ME)=2|OE9KLKL  (BZ)=1");
  EXPECT_EQ(Cells(SearchPartialCall(l.store, u"XYZ", Context(40, "SSB", "09:00"))), "");
  EXPECT_EQ(Cells(SearchPartialCall(l.store, u"", Context(40, "SSB", "09:00"))), "");
}

TEST(PartialCallLookup, HitsInRecordNumbersDoNotEndTheSearch) {
  // "12" stands in the index numbers 12, 112, ... long before the call that holds it.
  LookupStore l;
  for (int i = 0; i < 120; ++i)
    l.add(Qso(QStringLiteral("OE%1ABC").arg(1 + i % 9), 80, "WI", "08:00:00", "CW"));
  l.add(Qso("OE12XY", 80, "NK", "08:00:00", "CW"));
  l.add(Qso("S512A", 80, "AA", "08:00:00", "CW"));
  // Only the two calls holding "12" match, despite 120 earlier records whose index numbers contain
  // it.
  EXPECT_EQ(Cells(SearchPartialCall(l.store, u"12", Context(40, "SSB", "09:00"))), "OE12XY  (NK)=1|S512A  (AA)=1");
}

TEST(PartialCallLookup, HoldsEveryEntryHoweverManyThereAre) {
  // A log read from a file may hold calls longer than the entry line allows;
  // their entries need more than 24 characters per QSO.
  LookupStore l;
  const QStringList districts{QStringLiteral("AA"), QStringLiteral("BB"), QStringLiteral("CC"), QStringLiteral("DD"),
                              QStringLiteral("EE")};
  for (int i = 0; i < 20; ++i)
    for (const QString& d : districts)
      l.add(Qso(QStringLiteral("OE%1XYZ/LONG/QRP/MM").arg(i, 2, 10, QLatin1Char('0')), 80, d, "08:00:00", "CW"));
  const auto hits = SearchPartialCall(l.store, u"XYZ", Context(80, "CW", "09:00"));
  ASSERT_EQ(hits.size(), 100u);
  qsizetype chars = 0;
  for (const LookupHit& h : hits)
    chars += LookupCellText(h).size() + 3; // "»", flag, "¶"
  // More than 24 characters per record in total, and all 100 hits are still returned.
  EXPECT_GT(chars, 24 * qsizetype(l.store.Records.size()));
  EXPECT_EQ(LookupCellText(hits.back()), QStringLiteral("OE19XYZ/LONG/QRP/MM  (EE)"));
  EXPECT_TRUE(hits.back().workedHere);
  // Rows hold five entries, rounded up: 100 entries give 20 rows, and 6 give 2.
  EXPECT_EQ(LookupRowCount(int(hits.size())), 20);
}

TEST(PartialCallLookup, GridRowsAndDoubleClickPick) {
  const std::pair<int, int> rows[] = {{0, 0}, {1, 1}, {5, 1}, {6, 2}, {10, 2}, {11, 3}};
  for (const auto& [entries, expected] : rows)
    EXPECT_EQ(LookupRowCount(entries), expected) << entries;

  const struct {
    const char* cell;
    bool picked;
    const char* call;
    const char* district;
  } cases[] = {
      {"OE3KLM  (KR)", true, "OE3KLM", "KR"},
      {"OE1AB/P  (W )", true, "OE1AB/P", "W "},
      {"S5XX", true, "S5XX", ""},
      {"OE1", false, "", ""},
      {"", false, "", ""},
  };
  // A cell "CALL  (DD)" splits into call and district, and a cell without a district gives the
  // whole text as the call. "OE1" and an empty cell pick nothing.
  for (const auto& c : cases) {
    const auto pick = PickFromCell(QString::fromLatin1(c.cell));
    ASSERT_EQ(pick.has_value(), c.picked) << c.cell;
    if (pick) {
      EXPECT_EQ(pick->call.toStdString(), c.call);
      EXPECT_EQ(pick->district.toStdString(), c.district);
    }
  }
}

// The same settings file and section as the lookup window, in a fresh temporary folder.
struct LookupColoursTest : ::testing::Test {
  ScriptedPrompter prompter;
  TempFolder dir;
  SettingsFile settings{dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter};
  QString key(const char* k) const { return settings.ReadText(QStringLiteral("Teilrufzeichen"), QLatin1String(k)); }
  void set(const char* k, const char* v) const {
    settings.WriteText(QStringLiteral("Teilrufzeichen"), QLatin1String(k), QLatin1String(v));
  }
};

// A stored colour is used only when its OK key is "1". GearOK "0" keeps the default 255 and the
// name ROT.
TEST_F(LookupColoursTest, DefaultsUnlessTheOkKeyIsOne) {
  LookupColours c = ReadLookupColours(settings);
  EXPECT_EQ(c.worked, 255);
  EXPECT_EQ(c.workedName, QStringLiteral("ROT"));
  EXPECT_EQ(c.notWorked, 65280);
  EXPECT_EQ(c.notWorkedName, QStringLiteral("GRÜN"));
  EXPECT_EQ(c.background, 0xFF0000);

  set("GearFarbe", "123");
  set("GearFarbeName", "X");
  set("GearOK", "0");
  set("NichtGearFarbe", "456");
  set("NichtGearFarbeName", "Y");
  set("NichtGearOK", "1");
  set("HFarbe", "789");
  set("HFarbeOK", "1");
  c = ReadLookupColours(settings);
  EXPECT_EQ(c.worked, 255);
  EXPECT_EQ(c.workedName, QStringLiteral("ROT"));
  EXPECT_EQ(c.notWorked, 456);
  EXPECT_EQ(c.notWorkedName, QStringLiteral("Y"));
  EXPECT_EQ(c.background, 789);
}

TEST_F(LookupColoursTest, NumbersThatAreNoColourKeepTheDefaults) {
  set("GearOK", "1");
  set("NichtGearOK", "1");
  set("HFarbeOK", "1");
  // Values outside 0 to 0xFFFFFF keep all three defaults, while 0 is accepted.
  for (const char* bad : {"-1", "16777216", "4294967295", "-16777216"}) {
    SCOPED_TRACE(bad);
    set("GearFarbe", bad);
    set("NichtGearFarbe", bad);
    set("HFarbe", bad);
    const LookupColours c = ReadLookupColours(settings);
    EXPECT_EQ(c.worked, 255);
    EXPECT_EQ(c.notWorked, 65280);
    EXPECT_EQ(c.background, 0xFF0000);
  }
  set("GearFarbe", "0"); // black text is a colour the dialog gives
  EXPECT_EQ(ReadLookupColours(settings).worked, 0);
}

TEST_F(LookupColoursTest, Captions) {
  EXPECT_EQ(LookupIdleCaption(),
            QStringLiteral("Teilrufzeichen                                  ROT=gelogt      GRÜN=nicht gelogt"));
  EXPECT_EQ(
      LookupCaption(LookupColours{}, u"40m", u"SSB"),
      QStringLiteral("Teilrufzeichen                       ROT=gearbeitet     GRÜN=nicht gearbeitet     40m SSB"));
}

TEST_F(LookupColoursTest, BackgroundColourIsStoredUnlessCancelled) {
  LookupColours c;
  prompter.expectColour(-1);
  EXPECT_FALSE(ChooseLookupBackground(prompter, settings, c));
  EXPECT_EQ(key("HFarbeOK"), QString());
  // The dialog speaks 0xRRGGBB, the settings 0xBBGGRR.
  prompter.expectColour(0x112233);
  EXPECT_TRUE(ChooseLookupBackground(prompter, settings, c));
  // 0x112233 from the dialog is stored as 0x332211.
  EXPECT_EQ(c.background, 0x332211);
  // The dialog opens with 0x0000FF, the RRGGBB form of the default background 0xFF0000. The second
  // value asks for the full dialog.
  EXPECT_EQ(prompter.colourDialogs.back(), std::make_pair(0x0000FF, true)); // blue, full dialog
  EXPECT_EQ(key("HFarbe"), QString::number(0x332211));
  EXPECT_EQ(key("HFarbeOK"), QStringLiteral("1"));
  EXPECT_EQ(ReadLookupColours(settings).background, 0x332211);
}

TEST_F(LookupColoursTest, TextColourNeedsAColourAndAName) {
  LookupColours c;
  // Cancelled colour dialog: no name asked, nothing stored.
  prompter.expectColour(-1);
  EXPECT_FALSE(ChooseLookupTextColour(prompter, settings, c, true));
  // Cancelled or blank name: the colour is not taken either.
  prompter.expectColour(0x0000FF).expectInput(std::nullopt);
  EXPECT_FALSE(ChooseLookupTextColour(prompter, settings, c, true));
  prompter.expectColour(0x0000FF).expectInput(QStringLiteral("   "));
  EXPECT_FALSE(ChooseLookupTextColour(prompter, settings, c, true));
  EXPECT_EQ(c.worked, 255);
  EXPECT_EQ(key("GearOK"), QString());

  prompter.expectColour(0x0000FF).expectInput(QStringLiteral(" dunkelblau und etwas länger "), "'gearbeitet'");
  EXPECT_TRUE(ChooseLookupTextColour(prompter, settings, c, true));
  // The current name, ROT, is offered as the default.
  EXPECT_EQ(prompter.inputDefaults.back(), QStringLiteral("ROT"));
  EXPECT_EQ(prompter.inputTitles.back(), QStringLiteral("Farbnamen für gearbeitetes Call"));
  // The dialog opens with red, the RRGGBB form of the default 255. Its answer 0x0000FF is stored
  // as 0xFF0000.
  EXPECT_EQ(prompter.colourDialogs.back(), std::make_pair(0xFF0000, false)); // red
  EXPECT_EQ(c.worked, 0xFF0000);
  // The name is trimmed, uppercased and cut to 20 characters: "DUNKELBLAU UND ETWAS" is exactly
  // 20.
  EXPECT_EQ(c.workedName, QStringLiteral("DUNKELBLAU UND ETWAS"));
  EXPECT_EQ(key("GearFarbe"), QString::number(0xFF0000));
  EXPECT_EQ(key("GearFarbeName"), QStringLiteral("DUNKELBLAU UND ETWAS"));
  EXPECT_EQ(key("GearOK"), QStringLiteral("1"));

  prompter.expectColour(0x00FF00).expectInput(QStringLiteral("hellgrün"), "'nicht gearbeitet'");
  EXPECT_TRUE(ChooseLookupTextColour(prompter, settings, c, false));
  EXPECT_EQ(key("NichtGearFarbeName"), QStringLiteral("HELLGRÜN"));
  EXPECT_EQ(key("NichtGearOK"), QStringLiteral("1"));
  EXPECT_EQ(prompter.inputTitles.back(), QStringLiteral("Farbnamen für nicht gearbeitetes Call"));
  const LookupColours read = ReadLookupColours(settings);
  EXPECT_EQ(read.worked, 0xFF0000);
  EXPECT_EQ(read.notWorked, 0x00FF00);
  EXPECT_EQ(read.notWorkedName, QStringLiteral("HELLGRÜN"));
  // The prompt names the caption label and the 20-character limit.
  EXPECT_EQ(prompter.inputPrompts.back(),
            QStringLiteral("Gib hier den Namen der ausgewählten Farbe ein, der dann in der Kopfzeile des Fensters "
                           "Teilrufzeichen unter 'nicht gearbeitet' erscheinen soll. Diese dient als Hilfestellung "
                           "für die Farbzuordnung.\nDer Name darf maximal 20 Zeichen lang sein!"));
}
