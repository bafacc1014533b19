/*
 * Tests DeleteEntry, which asks first by default and skips the question when false is passed. It
 * marks the record deleted while keeping it in the store, takes its call out of the index,
 * rewrites the file without it and may promote one dupe of the same call to counted. fileCalls
 * reads the file back and marks dupes with "*". Each test checks the outcome, the in-memory
 * tallies and the rewritten file against each other.
 */
#include "logmgmt/deleteentry.h"

#include "logmgmt/editentry.h"

#include "support/correctionsession.h"

using namespace vk;
using namespace vk::test;

namespace {

struct DeleteTest : ::testing::Test, CorrectionSession {
  // The delete question offers only Yes and No.
  void expectDeleteQuestion(Answer a) {
    t.prompter.expect(QStringLiteral("Soll dieser Eintrag wirklich gelöscht werden?"), a, Icon::Question,
                      Buttons::YesNo);
  }
  std::vector<QString> fileCalls() {
    std::vector<QString> calls;
    for (const QsoRecord& r : readBack().Records)
      calls.push_back(r.Call + (r.Status == kStatusDupe ? "*" : ""));
    return calls;
  }
};

} // namespace

// The question's second button (No) is the default, and declining leaves the status and the file
// bytes exactly as they were.
TEST_F(DeleteTest, NoIsTheDefaultAndDeletesNothing) {
  open({Qso("OE1ABC", 80, "AA", "06:00:00")});
  const QByteArray file = ReadBytes(s.store.FilePath);
  expectDeleteQuestion(Answer::No);
  EXPECT_EQ(DeleteEntry(s, 0).result, DeleteResult::Declined);
  EXPECT_EQ(t.prompter.shown.back().defaultButton, DefaultButton::Second);
  EXPECT_EQ(s.store.Records[0].Status, kStatusNormal);
  EXPECT_EQ(ReadBytes(s.store.FilePath), file);
}

// A candidate must share call, band and district and fall in the same half of the day as the
// deleted 06:00. Of 06:30, 06:10 and 07:00, the earliest time wins, not the earliest row; 13:00 is
// in the other half and 06:05 is in district BB. DupeCount drops from 5 to 4 and ValidQsoCount
// stays 1, because the promoted QSO takes the deleted one's place.
TEST_F(DeleteTest, PromotesTheEarliestDupeOfTheSameHalfOfTheDay) {
  open({Qso("OE1ABC", 80, "AA", "06:00:00"), Qso("OE1ABC", 80, "AA", "06:30:00", "CW", 1),
        Qso("OE1ABC", 80, "AA", "06:10:00", "CW", 1), Qso("OE1ABC", 80, "AA", "13:00:00", "CW", 1),
        Qso("OE1ABC", 80, "AA", "07:00:00", "CW", 1), Qso("OE1ABC", 80, "BB", "06:05:00", "CW", 1)});
  ASSERT_EQ(s.tally.DupeCount, 5);
  expectDeleteQuestion(Answer::Yes);
  const DeleteOutcome o = DeleteEntry(s, 0);
  EXPECT_EQ(o.result, DeleteResult::Deleted);
  EXPECT_EQ(o.promoted, 2); // 06:10, not the earlier-filed 06:30 nor the other district's 06:05
  EXPECT_EQ(s.tally.DupeCount, 4);
  EXPECT_EQ(s.tally.ValidQsoCount, 1);
  EXPECT_EQ(s.store.Records.size(), 6u); // the record stays, marked deleted
  EXPECT_EQ(s.store.Records[0].Status, kStatusDeleted);
  EXPECT_EQ(fileCalls(), (std::vector<QString>{"OE1ABC*", "OE1ABC", "OE1ABC*", "OE1ABC*", "OE1ABC*"}));
  expectTalliesMatchFile();
}

// Without a same-half dupe, the valid count falls from 2 to 1 and the 80 m district count falls to
// 0. Deleting dupe row 3 lowers DupeCount from 3 to 2 and promotes nothing, since the counted
// OE2XYZ at 06:00 still exists.
TEST_F(DeleteTest, DupeInTheOtherHalfOrADupeRowPromotesNothing) {
  open({Qso("OE1ABC", 80, "AA", "06:00:00"), Qso("OE1ABC", 80, "AA", "13:00:00", "CW", 1),
        Qso("OE2XYZ", 40, "BB", "06:00:00"), Qso("OE2XYZ", 40, "BB", "06:01:00", "CW", 1),
        Qso("OE2XYZ", 40, "BB", "06:02:00", "CW", 1)});
  expectDeleteQuestion(Answer::Yes);
  EXPECT_EQ(DeleteEntry(s, 0).promoted, -1);
  EXPECT_EQ(s.tally.ValidQsoCount, 1);
  EXPECT_EQ(s.districts[1].Count80, 0);

  // Deleting a dupe row removes only it.
  expectDeleteQuestion(Answer::Yes);
  EXPECT_EQ(DeleteEntry(s, 3).promoted, -1);
  EXPECT_EQ(s.tally.DupeCount, 2);
  EXPECT_EQ(s.store.Records[4].Status, kStatusDupe);
  EXPECT_EQ(fileCalls(), (std::vector<QString>{"OE1ABC*", "OE2XYZ", "OE2XYZ*"}));
  expectTalliesMatchFile();
}

// Deleting record 2 leaves every other SeqNo alone and drops only its own entry from the call
// index.
TEST_F(DeleteTest, KeepsEveryOtherRecordsNumberUntilTheNextLoad) {
  open({Qso("OE1AAA", 80, "AA", "06:00:00"), Qso("OE1BBB", 80, "AA", "06:01:00"), Qso("OE1CCC", 80, "AA", "06:02:00"),
        Qso("OE1DDD", 80, "AA", "06:03:00"), Qso("OE1EEE", 80, "AA", "06:04:00")});
  expectDeleteQuestion(Answer::Yes);
  ASSERT_EQ(DeleteEntry(s, 2).result, DeleteResult::Deleted);
  EXPECT_FLOAT_EQ(s.store.Records[3].SeqNo, 3);
  EXPECT_EQ(s.store.CallIndex, QStringLiteral("¶OE1AAA×0¶OE1BBB×1¶OE1DDD×3¶OE1EEE×4¶"));

  // The QSO that was at position 4 is still edited through its own number.
  auto v = OpenEdit(s, 3);
  ASSERT_TRUE(v);
  v->call = QStringLiteral("OE1XDD");
  ASSERT_EQ(SaveEdit(s, 3, *v).result, EditSaveResult::Saved);
  EXPECT_EQ(fileCalls(), (std::vector<QString>{"OE1AAA", "OE1BBB", "OE1XDD", "OE1EEE"}));

  // The deleted record is no longer in the index.
  t.prompter.expect(QStringLiteral("Eintrag im Log nicht gefundne!"), Answer::Ok, Icon::Information, Buttons::Ok);
  // Number 2 is no longer in the index, so a second delete finds nothing and shows a box.
  EXPECT_EQ(DeleteEntry(s, 2, false).result, DeleteResult::NotFound);
}

// With the last QSO gone, the file is reduced to its header, the index keeps only one separator
// and the station prefixes are cleared.
TEST_F(DeleteTest, DeletingTheOnlyQsoLeavesTheHeader) {
  open({Qso("OEXAB", 80, "AA", "06:00:00")});
  ASSERT_EQ(s.tally.StationPrefixes.size(), 1u);
  const DeleteOutcome o = DeleteEntry(s, 0, false);
  EXPECT_EQ(o.result, DeleteResult::Deleted);
  EXPECT_TRUE(o.emptied);
  EXPECT_TRUE(s.store.Records.empty());
  EXPECT_TRUE(s.tally.StationPrefixes.empty());
  EXPECT_EQ(s.store.CallIndex, QStringLiteral("¶"));
  EXPECT_TRUE(ReadBytes(s.store.FilePath).endsWith("[ENDHEAD:]\r\n"));
}

// The cancelled write undoes the deleted mark, the promotion of record 1, the index change and
// both tallies.
TEST_F(DeleteTest, CancelledWriteKeepsTheQso) {
  open({Qso("OE1ABC", 80, "AA", "06:00:00"), Qso("OE1ABC", 80, "AA", "06:10:00", "CW", 1)});
  const QString index = s.store.CallIndex;
  breakTheLogFolder();
  t.prompter.expectErrorBox(Answer::Cancel);
  EXPECT_EQ(DeleteEntry(s, 0, false).result, DeleteResult::Cancelled);
  EXPECT_EQ(s.store.Records[0].Status, kStatusNormal);
  EXPECT_EQ(s.store.Records[1].Status, kStatusDupe); // the promotion is undone too
  EXPECT_EQ(s.store.CallIndex, index);
  EXPECT_EQ(s.tally.ValidQsoCount, 1);
  EXPECT_EQ(s.tally.DupeCount, 1);
}
