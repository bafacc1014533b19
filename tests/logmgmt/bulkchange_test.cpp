/*
 * Tests BulkChange, which applies one change (hours, minutes, year, operator call, mode or band)
 * to an inclusive range of QSOs in a working copy of the log and writes that copy only on save.
 * Each test builds a BulkChange over the fixture's store and drives apply through a prompter that
 * expects each box by text, answer, icon and buttons. The results are then read back from copy(),
 * the live store or the reloaded file. save can decline, cancel after a failed write, or write the
 * file and reload the store.
 */
#include "logmgmt/bulkchange.h"

#include "logmgmt/deleteentry.h"

#include "support/correctionsession.h"

using namespace vk;
using namespace vk::test;

namespace {

// The fixture combines gtest with CorrectionSession, which supplies open, readBack,
// breakTheLogFolder and expectTalliesMatchFile used below.
struct BulkTest : ::testing::Test, CorrectionSession {
  using Outcome = BulkChange::ApplyOutcome;

  // Builds eight 80 m QSOs in district AA whose call suffix runs A to H, so record 4 is OE1AE.
  void SetUp() override {
    std::vector<QsoRecord> records;
    // The minutes are i*5, zero-padded to two digits; for example, i=5 gives "06:25:00" and i=7
    // gives "06:35:00".
    for (int i = 0; i < 8; ++i)
      records.push_back(Qso(QStringLiteral("OE1A%1").arg(QChar('A' + i)), 80, "AA",
                            QStringLiteral("06:%1:00").arg(i * 5, 2, 10, QChar('0'))));
    // Records 0 and 1 sit on either side of midnight so that a +1 h or -1 h shift has to wrap.
    records[0].QsoTime = QStringLiteral("23:30:00");
    records[1].QsoTime = QStringLiteral("00:10:00");
    open(records);
  }
  // Reorders the arguments into apply's order (label before range), always passes false as the
  // last argument, and keeps only the outcome kind.
  Outcome::Kind apply(BulkChange& c, BulkUnit unit, const QString& value,
                      const std::optional<BulkChange::Range>& range = std::nullopt, const QString& label = {}) {
    return c.apply(t.prompter, unit, value, label, range, s.seps, false).kind;
  }
};

} // namespace

// An hour shift wraps within the day and leaves the date alone: 23:30 + 1 h gives 00:30, and 00:10
// - 1 h gives 23:10.
TEST_F(BulkTest, HoursWrapAtMidnightAndKeepTheDate) {
  BulkChange c(s.store);
  // The value " 1 " is accepted, so surrounding blanks are trimmed before the number is parsed.
  ASSERT_EQ(apply(c, BulkUnit::Hours, " 1 ", BulkChange::Range{"0", "0"}), Outcome::Applied);
  ASSERT_EQ(apply(c, BulkUnit::Hours, "-1", BulkChange::Range{"1", "1"}), Outcome::Applied);
  EXPECT_EQ(c.copy()[0].QsoTime, QStringLiteral("00:30:00"));
  EXPECT_EQ(c.copy()[1].QsoTime, QStringLiteral("23:10:00"));
  EXPECT_EQ(c.copy()[0].QsoDate, QStringLiteral("01.05.2026"));
  EXPECT_EQ(c.copy()[1].QsoDate, QStringLiteral("01.05.2026"));
  // A minute shift of -60 moves record 2 from 06:10 to 05:10, so a shift may span a whole hour.
  ASSERT_EQ(apply(c, BulkUnit::Minutes, "-60", BulkChange::Range{"2", "2"}), Outcome::Applied);
  EXPECT_EQ(c.copy()[2].QsoTime, QStringLiteral("05:10:00"));
  // Nothing reaches the log before the save.
  EXPECT_EQ(s.store.Records[0].QsoTime, QStringLiteral("23:30:00"));
}

// The range "5" to "5" touches only record 5 (06:25 becomes 07:25), while every other record still
// equals the store.
TEST_F(BulkTest, RangesAreInclusiveAndOrdered) {
  BulkChange c(s.store);
  ASSERT_EQ(apply(c, BulkUnit::Hours, "1", BulkChange::Range{"5", "5"}), Outcome::Applied);
  for (size_t i = 0; i < c.copy().size(); ++i)
    EXPECT_EQ(c.copy()[i].QsoTime, i == 5 ? QStringLiteral("07:25:00") : s.store.Records[i].QsoTime) << i;

  // Records 2, 3 and 4 are all changed, so both ends of the range count, and the lowercase mode is
  // stored uppercase.
  ASSERT_EQ(apply(c, BulkUnit::Mode, "ssb", BulkChange::Range{"2", "4"}), Outcome::Applied);
  for (size_t i = 0; i < c.copy().size(); ++i)
    EXPECT_EQ(c.copy()[i].Mode2, i >= 2 && i <= 4 ? QStringLiteral("SSB") : QStringLiteral("CW")) << i;

  // The refused ranges are start after end, empty start, blank end, and an end of 8 past the last
  // index, 7. An empty start or end has its own outcome kind rather than Refused.
  const struct {
    BulkChange::Range range;
    const char* message;
    Outcome::Kind kind;
  } refusals[] = {
      {{"7", "5"}, "Start-QSO-Nummer muss kleiner sein als End-QSO-Nummer", Outcome::Refused},
      {{"", "5"}, "Start-QSO auswählen!", Outcome::ChooseStart},
      {{"5", " "}, "End-QSO auswählen!", Outcome::ChooseEnd},
      {{"5", "8"}, "Es gibt kein QSO mit der Nummer 8!", Outcome::Refused},
  };
  const auto copy = c.copy();
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.message);
    t.prompter.expect(QString::fromUtf8(r.message), Answer::Ok);
    EXPECT_EQ(apply(c, BulkUnit::Hours, "1", r.range), r.kind);
  }
  // None of the refused calls touched record 5.
  EXPECT_EQ(c.copy()[5].QsoTime, copy[5].QsoTime);
}

// Value checks come before any range or apply question, since range is nullopt here and only the
// refusal box is expected. Format errors (blank, zero, non-number) show Information, while
// out-of-range values, a short call, an unknown mode or an unknown band show Critical.
TEST_F(BulkTest, ValueChecks) {
  const struct {
    BulkUnit unit;
    const char* value;
    const char* message;
    Icon icon;
  } cases[] = {
      {BulkUnit::Hours, "  ", "Bitte einen gültigen Wert eingeben!", Icon::Information},
      {BulkUnit::Hours, "0", "Zahl ungültig!", Icon::Information},
      {BulkUnit::Minutes, "x", "Zahl ungültig!", Icon::Information},
      {BulkUnit::Date, "0", "Zahl ungültig!", Icon::Information},
      {BulkUnit::Hours, "25", "Es sind nur Zahlen von -24 bis 24 möglich!", Icon::Critical},
      {BulkUnit::Minutes, "-61", "Es sind nur Zahlen von -60 bis 60 möglich!", Icon::Critical},
      {BulkUnit::Date, "1899", "Es sind nur Zahlen von 1900 bis 3000 möglich!", Icon::Critical},
      {BulkUnit::OpCall, "oe1", "Rufzeichen zu kurz!", Icon::Critical},
      {BulkUnit::Mode, "FM", "Mode ungültig!\n\nEs ist nur SSB oder CW möglich!", Icon::Critical},
      {BulkUnit::Band, "20m", "Band ungültig!\n\nEs ist nur 40m, 80m oder 30m möglich!", Icon::Critical},
  };
  BulkChange c(s.store);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.message);
    t.prompter.expect(QString::fromUtf8(k.message), Answer::Ok, k.icon, Buttons::Ok);
    // The unit label is built from each value, so the year cases carry a date label that matches
    // their input.
    EXPECT_EQ(apply(c, k.unit, k.value, std::nullopt, DateUnitLabel(k.value, s.seps)), Outcome::Refused);
  }
  // A refused value leaves no change behind.
  EXPECT_FALSE(c.unsavedChanges());
  // The year needs a valid date in the unit label.
  t.prompter.expect(QStringLiteral("Das angegebene Datum ist ungültig!"), Answer::Ok, Icon::Critical);
  // Here the year 2024 is in range but the label is the text DateUnitLabel returns for an
  // unparsable year, so the date check refuses it.
  EXPECT_EQ(apply(c, BulkUnit::Date, "2024", std::nullopt, QStringLiteral("ungültig")), Outcome::Refused);
}

// A year change keeps day and month. An operator call is stored uppercase. A band change resets
// the frequency to 7000 kHz for 40 m and 3500 kHz for 80 m.
TEST_F(BulkTest, DateOperatorAndBandChanges) {
  BulkChange c(s.store);
  ASSERT_EQ(apply(c, BulkUnit::Date, "2024", BulkChange::Range{"0", "1"}, DateUnitLabel("2024", s.seps)),
            Outcome::Applied);
  ASSERT_EQ(apply(c, BulkUnit::OpCall, "oe9op", BulkChange::Range{"1", "2"}), Outcome::Applied);
  ASSERT_EQ(apply(c, BulkUnit::Band, "40m", BulkChange::Range{"2", "2"}), Outcome::Applied);
  EXPECT_EQ(c.copy()[0].QsoDate, QStringLiteral("01.05.2024"));
  EXPECT_EQ(c.copy()[2].QsoDate, QStringLiteral("01.05.2026"));
  EXPECT_EQ(c.copy()[1].OpCall, QStringLiteral("OE9OP"));
  // The file's separators never reach a record (the command line has no key rules).
  ASSERT_EQ(apply(c, BulkUnit::OpCall, QStringLiteral("oe9¶×ż"), BulkChange::Range{"0", "0"}), Outcome::Applied);
  EXPECT_EQ(c.copy()[0].OpCall, QStringLiteral("OE9  ?"));
  EXPECT_EQ(c.copy()[2].Band, 40);
  EXPECT_FLOAT_EQ(c.copy()[2].FreqKhz, 7000);
  ASSERT_EQ(apply(c, BulkUnit::Band, "80m", BulkChange::Range{"2", "2"}), Outcome::Applied);
  EXPECT_FLOAT_EQ(c.copy()[2].FreqKhz, 3500);
}

// The hours list holds 49 entries, 2*24+1 for -24 to 24. The year list is the given year ±2 with
// index 2, the given year, preset. The year's unit label is an unpadded day.month.year date.
TEST_F(BulkTest, ComboSetups) {
  const BulkComboSetup hours = ComboFor(BulkUnit::Hours, 2026, {}, s.seps);
  EXPECT_EQ(hours.list.size(), 49);
  EXPECT_EQ(hours.unitLabel, QStringLiteral("+/-"));
  EXPECT_EQ(hours.preset, QStringLiteral("0"));
  const BulkComboSetup year = ComboFor(BulkUnit::Date, 2026, {}, s.seps);
  EXPECT_EQ(year.list, QStringList({"2024", "2025", "2026", "2027", "2028"}));
  EXPECT_EQ(year.presetIndex, 2);
  EXPECT_EQ(year.unitLabel, QStringLiteral("1.5.2026"));
  EXPECT_EQ(year.valueCaption, QStringLiteral("Jahr"));
  EXPECT_EQ(ComboFor(BulkUnit::OpCall, 2026, {"OE1OP", "OE2OP"}, s.seps).preset, QStringLiteral("OE1OP"));
  EXPECT_EQ(DateUnitLabel(QStringLiteral("20x"), s.seps), QStringLiteral("ungültig"));
}

// With no change, confirmClose returns true without a box. With range nullopt, apply asks the
// apply question: No gives Declined and changes nothing, while Yes applies and confirms with an
// Information box.
TEST_F(BulkTest, QuestionsOfApplySaveAndClose) {
  BulkChange c(s.store);
  EXPECT_TRUE(c.confirmClose(t.prompter));
  t.prompter.expect(ApplyQuestionText(), Answer::No, Icon::Question, Buttons::YesNoCancel);
  EXPECT_EQ(c.apply(t.prompter, BulkUnit::Hours, "1", {}, std::nullopt, s.seps).kind, Outcome::Declined);
  t.prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok, Icon::Information);
  EXPECT_EQ(c.apply(t.prompter, BulkUnit::Hours, "1", {}, std::nullopt, s.seps).kind, Outcome::Applied);
  EXPECT_TRUE(c.unsavedChanges());
  // Once there are unsaved changes, answering No to the close question keeps the window open.
  t.prompter.expect(CloseQuestionText(), Answer::No, Icon::Question, Buttons::YesNoCancel);
  EXPECT_FALSE(c.confirmClose(t.prompter));
  // The one-argument save asks before writing, and Cancel returns Declined with the file
  // unchanged.
  t.prompter.expect(SaveQuestionText(), Answer::Cancel, Icon::Question, Buttons::YesNoCancel);
  EXPECT_EQ(c.save(s), BulkChange::SaveResult::Declined);
  EXPECT_EQ(readBack().Records[2].QsoTime, QStringLiteral("06:10:00"));
}

// The deleted record 3 keeps its place in the copy, so ranges still use the old numbers.
TEST_F(BulkTest, TwoAppliesThenSaveWriteBothAndReload) {
  // A QSO deleted earlier still shows in the copy with its number and can be
  // changed, but is not written.
  ASSERT_EQ(DeleteEntry(s, 3, false).result, DeleteResult::Deleted);
  BulkChange c(s.store);
  ASSERT_EQ(c.copy().size(), 8u);
  EXPECT_EQ(c.copy()[3].Status, kStatusDeleted);
  ASSERT_EQ(apply(c, BulkUnit::Hours, "1", BulkChange::Range{"2", "4"}), Outcome::Applied);
  ASSERT_EQ(apply(c, BulkUnit::Mode, "SSB", BulkChange::Range{"2", "4"}), Outcome::Applied);
  EXPECT_EQ(c.copy()[3].QsoTime, QStringLiteral("07:15:00"));
  // Unlike the one-argument call at the close test, this save expects no question.
  ASSERT_EQ(c.save(s, false), BulkChange::SaveResult::Saved);

  // Reloaded from the file: seven QSOs numbered anew.
  ASSERT_EQ(s.store.Records.size(), 7u);
  EXPECT_EQ(s.store.Records[3].Call, QStringLiteral("OE1AE"));
  EXPECT_FLOAT_EQ(s.store.Records[3].SeqNo, 3);
  EXPECT_EQ(s.store.Records[3].QsoTime, QStringLiteral("07:20:00"));
  EXPECT_EQ(s.store.Records[3].Mode, QStringLiteral("SSB"));
  EXPECT_EQ(s.store.Records[2].QsoTime, QStringLiteral("07:10:00"));
  EXPECT_EQ(s.store.Records[4].Mode, QStringLiteral("CW"));
  EXPECT_EQ(s.store.CallIndex.count(kIndexMark), 7);
  EXPECT_EQ(s.tally.ModeBandCounts[kRowSsb][1], 2);
  EXPECT_FALSE(c.unsavedChanges());
  expectTalliesMatchFile();
}

// A cancelled write leaves the store untouched and keeps the unsaved flag, so the change can still
// be saved later.
TEST_F(BulkTest, CancelledWriteLeavesTheLog) {
  BulkChange c(s.store);
  ASSERT_EQ(apply(c, BulkUnit::Hours, "1"), Outcome::Applied);
  const QString path = s.store.FilePath;
  breakTheLogFolder();
  t.prompter.expectErrorBox(Answer::Cancel);
  EXPECT_EQ(c.save(s, false), BulkChange::SaveResult::Cancelled);
  EXPECT_EQ(s.store.Records[0].QsoTime, QStringLiteral("23:30:00"));
  EXPECT_TRUE(c.unsavedChanges());
}
