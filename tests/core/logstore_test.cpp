/*
 * Tests the in-memory log store: records appended with sequence numbers, a call index string made
 * of entries like "¶CALL×n¶" where n is the record's array position, lookups that walk that index,
 * rebuilds that skip deleted records, undoing an append, and float frequencies that must survive a
 * write-and-parse round trip. StoreWith builds a store by appending one 80 m record per call.
 * Visit collects every array position that the index lists for one call.
 */
#include "core/logfile.h"
#include "core/logstore.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

LogStore StoreWith(const QStringList& calls) {
  LogStore s;
  s.Header = Header();
  for (const QString& c : calls) {
    QsoRecord r = Qso(c, 80, QStringLiteral("WI"), QStringLiteral("06:00:00"));
    // SeqNo is taken from NextSeqNo before Append, so the calls are numbered 0, 1, 2 in the order
    // given.
    r.SeqNo = s.NextSeqNo();
    s.Append(r, c);
  }
  return s;
}

std::vector<int> Visit(const LogStore& s, const QString& call) {
  std::vector<int> seen;
  // A result of 0 means not found, because position 0 holds the opening ¶. Resuming at p + 1 moves
  // past the entry just found.
  for (qsizetype p = s.FindCall(call); p != 0; p = s.FindCallFrom(call, p + 1))
    seen.push_back(s.DecodeIndexEntry(p).index);
  return seen;
}

} // namespace

TEST(LogStoreTest, EmptyLog) {
  LogStore s;
  // Even an empty store holds the opening ¶, so the first entry appended starts at position 1.
  EXPECT_EQ(s.CallIndex, QStringLiteral("¶"));
  EXPECT_EQ(s.FindCall(u"OE1ABC"), 0);
  EXPECT_FLOAT_EQ(s.NextSeqNo(), 0);
  EXPECT_EQ(s.Append(Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("WI"), QStringLiteral("06:00:00")), u"OE1ABC"), 0);
}

TEST(LogStoreTest, IndexFindsExactCallsOnly) {
  LogStore s = StoreWith({"OE0ZZZ", "OE0YYY", "OE0ZZ", "OE0ZZZ", "OE0ZZZ"});
  // Each entry is the call, then ×, then the record's array position, closed by ¶. A repeated call
  // gets one entry per QSO.
  EXPECT_EQ(s.CallIndex, QStringLiteral("¶OE0ZZZ×0¶OE0YYY×1¶OE0ZZ×2¶OE0ZZZ×3¶OE0ZZZ×4¶"));
  // A call that begins another is not found in the other's entries.
  EXPECT_EQ(Visit(s, "OE0ZZ"), std::vector<int>{2});
  // Three QSOs of one call are visited in log order.
  EXPECT_EQ(Visit(s, "OE0ZZZ"), (std::vector<int>{0, 3, 4}));
  // A prefix that several stored calls share matches none of them.
  EXPECT_EQ(Visit(s, "OE0Z"), std::vector<int>{});
  // The first entry begins at position 1, right after the opening ¶.
  EXPECT_EQ(s.FindCall(u"OE0ZZZ"), 1);
}

TEST(LogStoreTest, DecodeIndexEntry) {
  LogStore s = StoreWith({"OE0ZZZ", "OE0YYY"});
  // Position 0 is the opening ¶, and it decodes to an empty entry.
  EXPECT_EQ(s.DecodeIndexEntry(0), IndexEntry{});
  EXPECT_EQ(s.DecodeIndexEntry(1), (IndexEntry{"OE0ZZZ", 0}));
  // Any position inside an entry decodes that entry.
  EXPECT_EQ(s.DecodeIndexEntry(5), (IndexEntry{"OE0ZZZ", 0}));
  // In "¶OE0ZZZ×0¶OE0YYY×1¶" the second entry spans positions 10 to 17, so position 12 falls
  // inside OE0YYY.
  EXPECT_EQ(s.DecodeIndexEntry(12), (IndexEntry{"OE0YYY", 1}));
  // The closing "¶" has nothing after it.
  EXPECT_EQ(s.DecodeIndexEntry(s.CallIndex.size()), IndexEntry{});
  // Positions past the end also decode to an empty entry.
  EXPECT_EQ(s.DecodeIndexEntry(s.CallIndex.size() + 5), IndexEntry{});
}

TEST(LogStoreTest, RebuildAfterDeletionKeepsArrayPositions) {
  LogStore s = StoreWith({"OE1A", "OE1B", "OE1C"});
  s.Records[1].Status = kStatusDeleted;
  const QString text = BuildLogText(s, true);
  // BuildLogText drops the deleted record from the index, yet OE1C keeps array position 2, so
  // index numbers still point straight into Records.
  EXPECT_EQ(s.CallIndex, QStringLiteral("¶OE1A×0¶OE1C×2¶"));
  EXPECT_FALSE(text.contains(QStringLiteral("OE1B")));
  EXPECT_EQ(s.Records.size(), 3u);
  // With the middle record deleted, the next sequence number is still 3, not 2.
  EXPECT_FLOAT_EQ(s.NextSeqNo(), 3);
}

TEST(LogStoreTest, AppendAddsIndexLineAndSeqNo) {
  LogStore s = StoreWith({});
  BuildLogText(s, true);
  // With no records, the rebuilt text is the header alone, and it is the baseline that the
  // appended line is compared against.
  const QByteArray header = s.LogBytes();
  QsoRecord r = Qso(QStringLiteral("OE3XYZ"), 40, QStringLiteral("BN"), QStringLiteral("06:00:00"), QStringLiteral("SSB"));
  r.SeqNo = s.NextSeqNo();
  const int n = s.Append(r, u"OE3XYZ");
  EXPECT_EQ(n, 0);
  const QByteArray afterFirst = s.LogBytes();
  // Append adds only the new record's line, in CP1252, after the header bytes, which stay
  // untouched.
  EXPECT_EQ(afterFirst, header + ToCp1252(QsoLine(r)));
  const qsizetype indexSize = s.CallIndex.size();
  const qsizetype textSize = s.LogBytes().size();
  r.SeqNo = s.NextSeqNo();
  EXPECT_FLOAT_EQ(r.SeqNo, 1);
  s.Append(r, u"OE3XYZ");
  // UndoAppend rolls the store back to the sizes saved before the second append: one record, one
  // index entry, and the bytes as they were after the first line.
  s.UndoAppend(1, indexSize, textSize);
  EXPECT_EQ(s.Records.size(), 1u);
  EXPECT_EQ(s.CallIndex, QStringLiteral("¶OE3XYZ×0¶"));
  EXPECT_EQ(s.LogBytes(), afterFirst);
}

TEST(LogStoreTest, FrequenciesAreWrittenAsShortestText) {
  EXPECT_EQ(FormatSingle(7000), QStringLiteral("7000"));
  EXPECT_EQ(FormatSingle(10100), QStringLiteral("10100"));
  EXPECT_EQ(FormatSingle(3512.5f), QStringLiteral("3512.5"));
  EXPECT_EQ(FormatSingle(0), QStringLiteral("0"));
  EXPECT_EQ(FormatSingle(7012.1f), QStringLiteral("7012.1"));
}

TEST(LogStoreTest, FrequenciesOfAnySizeAreWrittenInPlainDigitsAndReadBack) {
  // The shortest text used to switch to exponent form from 100000 on ("1e+05"),
  // which the reader took as 1.
  const std::vector<std::pair<float, QString>> cases = {
      {7000, "7000"},     {3512.5f, "3512.5"}, {99999, "99999"},       {100000, "100000"}, {145500, "145500"},
      {1296000, "1296000"}, {10368100, "10368100"}, {0.5f, "0.5"}, {0, "0"}};
  // Each value goes through FormatSingle and through a full write and parse in both FreqKhz and
  // Reserved15, so exponent text or lost digits fail one of the checks.
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text.toStdString());
    EXPECT_EQ(FormatSingle(value), text);
    QsoRecord r = Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("WI"), QStringLiteral("06:00:00"));
    r.FreqKhz = value;
    r.Reserved15 = value;
    LogStore written;
    written.Header = Header();
    written.Records.push_back(r);
    BuildLogText(written, true);
    LogStore read;
    ScriptedPrompter prompter;
    // A prompter with no scripted answers and default DateTimeSeparators are enough to load a log
    // written by BuildLogText.
    ASSERT_EQ(ParseLogBytes(read, written.LogBytes(), prompter, DateTimeSeparators{}), ReadResult::Loaded);
    ASSERT_EQ(read.Records.size(), 1u);
    EXPECT_EQ(read.Records[0].FreqKhz, value);
    EXPECT_EQ(read.Records[0].Reserved15, value);
  }
}
