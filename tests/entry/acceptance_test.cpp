/*
 * Tests Uebernehmen, the step that turns typed entry values into a logged QSO. It validates the
 * fields, asks band-rule and dupe questions through the prompter, then counts, stores, writes and
 * shows the QSO. The fixture builds a session with two districts, AA in state 1 and BB in state 2,
 * and an empty log saved in a temporary folder, so every test starts with an empty store, tally
 * and grid. Each test calls accept() and checks the outcome's kind, status and focus field, plus
 * the effect on store, tally, districts, grid and file. Any message box a call will show must be
 * queued on the scripted prompter first, in the order it appears.
 */
#include "core/logfile.h"
#include "entry/acceptance.h"
#include "scoring/multipliertable.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/typedentry.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct AcceptanceTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;
  FakeClock clock;
  // Declared after prompter and clock because members are built in declaration order and the
  // session is constructed from both.
  Session s{prompter, clock};
  LogGrid grid;

  AcceptanceTest() {
    s.setProgramPath(QStringLiteral("/x/VelkaKDRZ/VelkaKDRZ"), dir.path());
    DistrictEntry a;
    a.Code = QStringLiteral("AA");
    a.State = 1;
    // AA is reached below as districts[1] and BB as districts[2].
    s.districts.add(a);
    DistrictEntry b;
    b.Code = QStringLiteral("BB");
    b.State = 2;
    s.districts.add(b);
    s.districts.finish();
    s.store.Header = Header();
    s.store.FilePath = dir.path(QStringLiteral("t.VKDRZ"));
    // The empty log is built and saved here so the file exists before the first acceptance; the
    // cancelled-save test compares against the bytes written from now on.
    BuildLogText(s.store, true);
    SaveLog(s.store, prompter);
  }

  // Only call, band, district and time vary between tests; TypedEntry supplies the rest, which the
  // stored record shows as RST 599/579 and mode CW.
  static EntryValues Entry(const QString& call, const QString& band = QStringLiteral("80m"),
                           const QString& district = QStringLiteral("AA"), const QString& time = QStringLiteral("06:15")) {
    return TypedEntry(call, band, district, time);
  }
  // ownStateStation says whether the logging station is itself a state station, which lets it work
  // amateurs on 30 m.
  AcceptOutcome accept(const EntryValues& e, bool ownStateStation = false) {
    return Uebernehmen(s, e, grid, ownStateStation);
  }
};

} // namespace

// Each case spoils one field of an otherwise valid entry. The refusal names the first check that
// fails and sets the focus on that field. Checks run in this order: call, band, mode, RST sent,
// RST received, district, time, date; the time-and-date case shows a bad time wins over a bad
// date.
TEST_F(AcceptanceTest, ChecksInTheirOrder) {
  const struct {
    const char* what;
    EntryValues e;
    const char* status;
    EntryField focus;
  } cases[] = {
      {"two characters", Entry("OE"), "Ungültiges Rufzeichen", EntryField::Call},
      {"OEOE", Entry("OEOE1ABC"), "Ungültiges Rufzeichen", EntryField::Call},
      {"no band", [] { auto e = Entry("OE1ABC"); e.bandText = "4"; return e; }(), "BAND ungültig", EntryField::Band},
      {"no mode", [] { auto e = Entry("OE1ABC"); e.modeText = ""; return e; }(), "MODE ungültig", EntryField::Mode},
      {"short RSTs", [] { auto e = Entry("OE1ABC"); e.rstSent = "5"; return e; }(), "RSTs ungültig", EntryField::RstSent},
      {"short RSTe", [] { auto e = Entry("OE1ABC"); e.rstRcvd = " "; return e; }(), "RSTe ungültig", EntryField::RstRcvd},
      {"one-letter district", Entry("OE1ABC", "80m", "A"), "BEZIRK ungültig", EntryField::District},
      {"unknown district", Entry("OE1ABC", "80m", "ZZ"), "BEZIRK ungültig", EntryField::District},
      {"code text piece", Entry("OE1ABC", "80m", "A;"), "BEZIRK ungültig", EntryField::District},
      {"bad time before bad date",
       [] { auto e = Entry("OE1ABC", "80m", "AA", "25:00"); e.date = "xx"; return e; }(), "Zeit Ungültige",
       EntryField::Time},
      {"bad date", [] { auto e = Entry("OE1ABC"); e.date = "31.02.2026"; return e; }(), "Datum Ungültige",
       EntryField::Date},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const AcceptOutcome o = accept(c.e);
    EXPECT_EQ(o.kind, AcceptOutcome::Refused);
    EXPECT_EQ(o.status, QString::fromUtf8(c.status));
    EXPECT_EQ(o.focus, c.focus);
  }
  // Nothing was counted or stored.
  EXPECT_TRUE(s.store.Records.empty());
  // This mode/band cell is the one two accepted 80 m CW entries raise to 2 in the dupe test, so it
  // stays 0 only if no case got through.
  EXPECT_EQ(s.tally.ModeBandCounts[1][1], 0);
  EXPECT_EQ(grid.rowCount(), 0);
}

// Calls with the OEX prefix are treated as state stations here: 40 m is refused for them, 30 m is
// refused for amateurs unless ownStateStation is set.
TEST_F(AcceptanceTest, BandRulesShowTheirMessageBoxes) {
  prompter.expect(QStringLiteral("Staatsfunkstellen dürfen nur auf 80/30m gearbeitet werden!"), Answer::Ok,
                  Icon::Information, Buttons::Ok);
  AcceptOutcome o = accept(Entry("OEXAA", "40m"));
  EXPECT_EQ(o.kind, AcceptOutcome::Refused);
  EXPECT_EQ(o.focus, EntryField::Band);
  prompter.expect(QStringLiteral("Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"), Answer::Ok,
                  Icon::Information, Buttons::Ok);
  EXPECT_EQ(accept(Entry("OE1ABC", "30m")).kind, AcceptOutcome::Refused);
  // A state station may work amateurs on 30 m; anyone may work a state station there.
  EXPECT_EQ(accept(Entry("OE1ABC", "30m"), true).kind, AcceptOutcome::Accepted);
  EXPECT_EQ(accept(Entry("OEXAA", "30m")).kind, AcceptOutcome::Accepted);
  // Only the OEX call adds a prefix entry; the amateur accepted on 30 m adds none.
  ASSERT_EQ(s.tally.StationPrefixes.size(), 1u);
  EXPECT_EQ(s.tally.StationPrefixes[0].Count30, 1);
}

// The lower-case call is upper-cased and the time "6:15" is stored as "06:15:00", while the grid
// keeps the text as typed. With no frequency hook, 80 m is stored as 3500 kHz. The first record
// gets SeqNo 0 and the index entry "OE1ABC×0".
TEST_F(AcceptanceTest, AcceptedQsoIsCountedStoredAndWritten) {
  EntryValues e = Entry("oe1abc", "80m", "AA", "6:15");
  e.qsl = 1;
  e.note = QStringLiteral("Grüße");
  const AcceptOutcome o = accept(e);
  ASSERT_EQ(o.kind, AcceptOutcome::Accepted);
  ASSERT_EQ(s.store.Records.size(), 1u);
  const QsoRecord& r = s.store.Records[0];
  EXPECT_EQ(r.Call, QStringLiteral("OE1ABC"));
  EXPECT_EQ(r.QsoTime, QStringLiteral("06:15:00"));
  EXPECT_EQ(r.QsoDate, QStringLiteral("01.05.2026"));
  EXPECT_EQ(r.RstRcvd, QStringLiteral("579"));
  EXPECT_EQ(r.Qsl, 1);
  EXPECT_FLOAT_EQ(r.FreqKhz, 3500);
  EXPECT_FLOAT_EQ(r.SeqNo, 0);
  EXPECT_EQ(r.Reserved13, QStringLiteral("0"));
  EXPECT_EQ(s.store.CallIndex, QStringLiteral("¶OE1ABC×0¶"));
  // The file holds the new line, durably, when the call returns.
  const QByteArray file = ReadBytes(s.store.FilePath);
  // The line holds the record's fields in file order, each followed by the separator byte, and
  // ends in CR LF. The umlauts of the note take one byte each.
  EXPECT_TRUE(file.endsWith("OE1ABC\xB6" "80\xB6" "AA\xB6" "01.05.2026\xB6" "06:15:00\xB6" "599\xB6" "579\xB6"
                            "1\xB6" "CW\xB6" "CW\xB6" "0\xB6" "OE0AAA\xB6" "Gr\xFC\xDF" "e\xB6" "0\xB6" "3500\xB6"
                            "0\xB6\xB6\xB6\xB6\r\n"));
  EXPECT_EQ(s.tally.ValidQsoCount, 1);
  EXPECT_EQ(s.districts[1].Count80, 1);
  EXPECT_EQ(s.tally.StateCounts[0][1], 1);
  EXPECT_EQ(s.tally.PeriodCounts[2][1], 1);
  ASSERT_EQ(grid.rowCount(), 1);
  EXPECT_EQ(grid.rows()[0].cells[1], QStringLiteral("6:15")); // as typed
  // Column 16 has zero width in GridColumns, so this value is held but not seen.
  EXPECT_EQ(grid.rows()[0].cells[16], QStringLiteral("0"));

  // The next accepted QSO takes sequence number 1.
  EXPECT_EQ(accept(Entry("OE2XYZ")).kind, AcceptOutcome::Accepted);
  EXPECT_FLOAT_EQ(s.store.Records[1].SeqNo, 1);
}

// The dupe question defaults to its second button, so pressing Enter declines. Declining stores
// nothing, returns the earlier time and sends the focus back to the call. Accepting stores the
// record as a dupe, painted red with "Dupe" in column 11, and raises DupeCount but not the
// district or state counts.
TEST_F(AcceptanceTest, DupeQuestion) {
  ASSERT_EQ(accept(Entry("OE1ABC", "80m", "AA", "09:00")).kind, AcceptOutcome::Accepted);
  prompter.expect(QStringLiteral("Soll das QSO als DUPE geloggt werden?"), Answer::No, Icon::Question, Buttons::YesNo);
  AcceptOutcome o = accept(Entry("OE1ABC", "80m", "BB", "11:30"));
  EXPECT_EQ(o.kind, AcceptOutcome::DupeDeclined);
  EXPECT_EQ(o.focus, EntryField::Call);
  EXPECT_TRUE(o.dupeCheck.dupe);
  EXPECT_EQ(o.dupeCheck.earlierTime, QStringLiteral("09:00"));
  EXPECT_EQ(prompter.shown.back().defaultButton, DefaultButton::Second);
  EXPECT_EQ(s.store.Records.size(), 1u);

  prompter.expect(QStringLiteral("Soll das QSO als DUPE geloggt werden?"), Answer::Yes);
  o = accept(Entry("OE1ABC", "80m", "BB", "11:30"));
  ASSERT_EQ(o.kind, AcceptOutcome::Accepted);
  EXPECT_EQ(s.store.Records[1].Status, kStatusDupe);
  // The district the operator typed is stored, not the earlier QSO's.
  EXPECT_EQ(s.store.Records[1].District, QStringLiteral("BB"));
  EXPECT_TRUE(grid.rows()[1].dupeRed);
  EXPECT_EQ(grid.rows()[1].cells[11], QStringLiteral("Dupe"));
  EXPECT_EQ(s.tally.DupeCount, 1);
  EXPECT_EQ(s.districts[2].QsoCount, 0);
  EXPECT_EQ(s.tally.StateCounts[1][1], 0);
  EXPECT_EQ(s.tally.ModeBandCounts[1][1], 2); // dupes go into the mode table on acceptance
}

// Moving the file into a missing folder makes the save fail. The error box is answered with
// Cancel, and every in-memory change of that acceptance must be rolled back.
TEST_F(AcceptanceTest, ACancelledSaveUndoesTheQsoInMemory) {
  ASSERT_EQ(accept(Entry("OE1ABC")).kind, AcceptOutcome::Accepted);
  const QByteArray fileBefore = ReadBytes(s.store.FilePath);
  const QString indexBefore = s.store.CallIndex;
  const ScoreTally tallyBefore = s.tally;

  s.store.FilePath = dir.path(QStringLiteral("gone/t.VKDRZ"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("gone/t.VKDRZ"));
  const AcceptOutcome o = accept(Entry("OE2XYZ", "40m", "BB"));
  EXPECT_EQ(o.kind, AcceptOutcome::SaveCancelled);
  EXPECT_EQ(s.store.Records.size(), 1u);
  EXPECT_EQ(s.store.CallIndex, indexBefore);
  // The in-memory log text equals what the file held before the failed attempt.
  EXPECT_EQ(s.store.LogBytes(), fileBefore);
  EXPECT_EQ(grid.rowCount(), 1);
  EXPECT_EQ(s.tally.ValidQsoCount, tallyBefore.ValidQsoCount);
  EXPECT_EQ(s.tally.ModeBandCounts, tallyBefore.ModeBandCounts);
  EXPECT_EQ(s.districts[2].Count40, 0);

  // Retry after the folder is back logs the QSO once.
  s.store.FilePath = dir.path(QStringLiteral("t.VKDRZ"));
  EXPECT_EQ(accept(Entry("OE2XYZ", "40m", "BB")).kind, AcceptOutcome::Accepted);
  EXPECT_EQ(s.districts[2].Count40, 1);
  // The retry gets sequence number 1, so the cancelled attempt used up no number.
  EXPECT_EQ(s.store.CallIndex, QStringLiteral("¶OE1ABC×0¶OE2XYZ×1¶"));
}

// The backup timer hook runs once per acceptance. A frequency from frequencyWindowKhz replaces the
// 3500 kHz band default. An open statistics window is refreshed once, and both submission flags
// are cleared.
TEST_F(AcceptanceTest, AcceptanceClearsTheSubmissionFlagsAndAsksForRefreshes) {
  s.SubmittedPeriod1 = s.SubmittedPeriod2 = true;
  int refreshes = 0;
  s.windows.setOpen(WindowId::StatistikForm, true, [&] { ++refreshes; });
  int backups = 0;
  AcceptHooks hooks;
  hooks.startBackupTimer = [&] { ++backups; };
  // The argument passed to the hook is ignored here.
  hooks.frequencyWindowKhz = [](int) { return std::optional<float>(3512.5f); };
  ASSERT_EQ(Uebernehmen(s, Entry("OE1ABC"), grid, false, hooks).kind, AcceptOutcome::Accepted);
  EXPECT_FALSE(s.SubmittedPeriod1);
  EXPECT_FALSE(s.SubmittedPeriod2);
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(backups, 1);
  EXPECT_FLOAT_EQ(s.store.Records[0].FreqKhz, 3512.5f);
}

TEST_F(AcceptanceTest, StoredFieldsHoldWhatTheFileHoldsAndNeverItsSeparators) {
  // A "¶" in the note used to split the line: the note read back as "a",
  // Reserved13 as "b" and the frequency as 0.
  const struct {
    const char* note;
    const char* stored;
  } cases[] = {{"a¶b", "a b"}, {"x×1¶", "x 1 "}, {"łódź", "?ód?"}, {"Grüße €", "Grüße €"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    // The calls run OE1AA, OE1AB, … so none of them is a dupe of another.
    EntryValues e = Entry(QStringLiteral("OE1A%1").arg(QChar('A' + n)));
    e.note = QString::fromUtf8(c.note);
    ASSERT_EQ(accept(e).kind, AcceptOutcome::Accepted);
    EXPECT_EQ(s.store.Records.back().Note, QString::fromUtf8(c.stored));
    EXPECT_EQ(grid.rows().back().cells[9], QString::fromUtf8(c.stored));
    ++n;
  }
  LogStore again;
  // Reading the file back must give the same notes and frequencies and Reserved13 "0" for every
  // record, proving the line was not split.
  ASSERT_EQ(ReadLogFile(again, s.store.FilePath, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  ASSERT_EQ(again.Records.size(), size_t(n));
  for (size_t i = 0; i < again.Records.size(); ++i) {
    EXPECT_EQ(again.Records[i].Note, s.store.Records[i].Note);
    EXPECT_EQ(again.Records[i].Reserved13, QStringLiteral("0"));
    EXPECT_EQ(again.Records[i].FreqKhz, s.store.Records[i].FreqKhz);
  }
  // The index mark appears exactly once per record, so no note character got into the call index.
  EXPECT_EQ(s.store.CallIndex.count(kIndexMark), n);
}

// The multiplier table fed by the hook shows what the score counts: a state
// station's federal state too, as a repaint from the tallies does.
TEST_F(AcceptanceTest, TheTableCellsOfAcceptedQsosAreThoseOfTheScore) {
  // The hook paints one cell after each acceptance. A second table painted from the tallies in one
  // go must end up identical.
  MultiplierTable table(s.districts);
  AcceptHooks hooks;
  hooks.gridCellColor = [&](const QString& code, int state, const QString& prefix) {
    table.GridCellColor(s.districts, s.tally, code, state, prefix);
  };
  // OEXAA in BB puts state 2 on 80 m; the table shows it in state cell index 1 and adds the prefix
  // cell "OEX".
  ASSERT_EQ(Uebernehmen(s, Entry("OEXAA", "80m", "BB"), grid, false, hooks).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(Uebernehmen(s, Entry("OE1ABC", "40m", "AA"), grid, false, hooks).kind, AcceptOutcome::Accepted);
  EXPECT_EQ(s.tally.StateCounts[1][1], 1); // state 2 counts on 80 m
  EXPECT_EQ(table.states()[1].paint, std::optional<BandColourKey>(BandColourKey::Band80));
  EXPECT_EQ(table.prefixes()[0].text, QStringLiteral("OEX"));

  MultiplierTable repainted(s.districts);
  repainted.repaint(s.districts, s.tally);
  // Every state cell and every district cell must match the full repaint.
  for (int i = 0; i < kStateCells; ++i)
    EXPECT_EQ(table.states()[size_t(i)].paint, repainted.states()[size_t(i)].paint) << i;
  for (size_t i = 0; i < table.districts().size(); ++i)
    EXPECT_EQ(table.districts()[i].paint, repainted.districts()[i].paint) << i;
}
