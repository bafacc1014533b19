/*
 * Tests reading and writing the log file format. A header of "[TAG:length]value" entries, each
 * with CR LF, ends with "[ENDHEAD:]" and is followed by one QSO per line, each field ending in
 * "¶". HeaderText and Line build such text the way the writer lays it out. The fixture writes that
 * text to a temporary file and loads it with ReadLogFile, whose result is Loaded, Refused or
 * Cancelled. The cases cover exact writer bytes, round trips, shared field texts, refused and
 * tolerated defects, error boxes, whole-file saves and the removal of leftovers.
 */
#include "core/codepage.h"
#include "core/logfile.h"
#include "core/logstore.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Default separators, used by every read in this file.
const DateTimeSeparators kSeps;

// A header as the writer lays it out, with some values replaced.
QString HeaderText(const QList<std::pair<QString, QString>>& overrides = {}, bool endHead = true) {
  QList<std::pair<QString, QString>> tags = {
      {"[MYCALL:", "OE0AAA"}, {"[MYLOCATOR:", "JN88EF"}, {"[MYBZ:", "WI"},        {"[MYOMYL:", "0"},
      {"[MYOPCALL:", "OE0AAA"}, {"[MYOPNAME:", "Franz"}, {"[MYADRESS:", ""},      {"[MYPLZ:", "1010"},
      {"[MYCITY:", "Wien"},   {"[MYEMAIL:", ""},        {"[MYWERTUNGSST:", "1"}, {"[MYPWR:", "2"},
      {"[MYSTATION:", ""},    {"[MYKOMMENT:", ""},      {"[MYEXAMDAT:", "00.00.2000"}, {"[MYOPKLASS:", "0"},
      {"[MYNPOWER:", "0"}};
  // An override replaces the value of the tag that matches exactly, and an unknown tag changes
  // nothing.
  for (const auto& [tag, value] : overrides)
    for (auto& t : tags)
      if (t.first == tag)
        t.second = value;
  QString text = CreatorLine(2026) + QStringLiteral("\r\n");
  // "<omit>" drops a tag entirely. Otherwise the length is value.size(), for example
  // "[MYCITY:4]Wien".
  for (const auto& [tag, value] : tags)
    if (value != QLatin1String("<omit>"))
      text += tag + QString::number(value.size()) + ']' + value + "\r\n";
  // Passing false lets a test leave out or cut the end marker.
  if (endHead)
    text += QStringLiteral("[ENDHEAD:]\r\n");
  return text;
}

// Takes the first fields of a fixed 19-field QSO and ends each with "¶", then adds CR LF. Fewer
// fields make the short lines the reader has to handle.
QString Line(const QString& call, int fields = 19) {
  QStringList f = {call, "80", "WI", "01.05.2026", "06:15:00", "599", "599", "0", "CW", "CW",
                   "0",  "OE0AAA", "", "0", "3500", "0", "", "", ""};
  QString line;
  for (int i = 0; i < fields; ++i)
    line += f[i] + QStringLiteral("¶");
  return line + QStringLiteral("\r\n");
}

struct LogFileTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;
  LogStore store;

  // Writes the text to the temporary folder, as t.VKDRZ by default, and loads it into the
  // fixture's store.
  ReadResult read(const QString& text, const QString& name = QStringLiteral("t.VKDRZ")) {
    return ReadLogFile(store, dir.writeText(name, text), prompter, kSeps);
  }
};

} // namespace

// Checks the writer's exact bytes. Each header value carries its length, MyBz "W" is padded to two
// characters, and an EntryClass of -1 is written as "[MYWERTUNGSST:2]-1".
TEST_F(LogFileTest, WriterProducesTheDocumentedBytes) {
  store.ResetHeader(kSeps);
  store.Header.MyCall = QStringLiteral("OE0AAA");
  store.Header.OpCall = QStringLiteral("OE0AAA");
  store.Header.MyBz = QStringLiteral("W");
  store.Header.EntryClass = -1;
  QsoRecord r = Qso(QStringLiteral("OE0ZZZ"), 80, QStringLiteral("XX"), QStringLiteral("08:15:00"));
  r.QsoDate = QStringLiteral("24.03.2024");
  r.OpCall = QStringLiteral("OE0YYY");
  store.Records.push_back(r);
  const QString text = BuildLogText(store, true, 2026);
  EXPECT_TRUE(text.startsWith(CreatorLine(2026) + "\r\n[MYCALL:6]OE0AAA\r\n[MYLOCATOR:0]\r\n[MYBZ:2]W \r\n[MYOMYL:1]0\r\n"));
  EXPECT_TRUE(text.contains(QStringLiteral("[MYWERTUNGSST:2]-1\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("[MYEXAMDAT:10]00.00.2000\r\n[MYOPKLASS:1]0\r\n[MYNPOWER:1]0\r\n[ENDHEAD:]\r\n")));
  EXPECT_TRUE(text.endsWith(QStringLiteral(
      "[ENDHEAD:]\r\nOE0ZZZ¶80¶XX¶24.03.2024¶08:15:00¶599¶599¶0¶CW¶CW¶0¶OE0YYY¶¶0¶3500¶0¶¶¶¶\r\n")));
  // The call index lists each call, followed by "×" and its record number, between "¶" marks.
  EXPECT_EQ(store.CallIndex, QStringLiteral("¶OE0ZZZ×0¶"));
  // LogBytes holds the written text converted to the file's code page.
  EXPECT_EQ(store.LogBytes(), ToCp1252(text));
  EXPECT_TRUE(store.LogBytes().contains("\xB6") && store.LogBytes().contains("\xA9"));
}

TEST_F(LogFileTest, ReadThenWriteGivesTheSameBytesExceptTheYear) {
  // Umlauts, multi-line values, and lines of 16 to 19 fields.
  const QString text = HeaderText({{"[MYOPNAME:", "Jürgen Höß"},
                                   {"[MYSTATION:", "TRX 100 W\r\nDipol für 80 m\r\n[MYCALL:3]ABC"},
                                   {"[MYKOMMENT:", "Schöner Contest!\r\n73"}}) +
                       Line("OE1ÄBC") + Line("OE3XYZ", 16) + Line("OE5KK", 17) + Line("OEXAA", 18);
  const QString path = dir.writeText(QStringLiteral("a.VKDRZ"), text);
  ASSERT_EQ(ReadLogFile(store, path, prompter, kSeps), ReadResult::Loaded);
  EXPECT_EQ(store.Header.OpName, QStringLiteral("Jürgen Höß"));
  // The written length keeps CR LF and the tag-like line inside this value instead of letting them
  // end it.
  EXPECT_EQ(store.Header.Station, QStringLiteral("TRX 100 W\r\nDipol für 80 m\r\n[MYCALL:3]ABC"));
  ASSERT_EQ(store.Records.size(), 4u);
  // Right after the load, LogBytes equals the file's bytes, even with umlauts, multi-line values
  // and short lines.
  EXPECT_EQ(store.LogBytes(), ReadBytes(path));

  const QString rebuilt = BuildLogText(store, true, 2026);
  // The short lines come back with their missing trailing fields empty.
  const QString expected = HeaderText({{"[MYOPNAME:", "Jürgen Höß"},
                                       {"[MYSTATION:", "TRX 100 W\r\nDipol für 80 m\r\n[MYCALL:3]ABC"},
                                       {"[MYKOMMENT:", "Schöner Contest!\r\n73"}}) +
                           Line("OE1ÄBC") + Line("OE3XYZ") + Line("OE5KK") + Line("OEXAA");
  EXPECT_EQ(rebuilt, expected);

  // And a file the writer made reads back to the same bytes, year aside.
  const QString again = dir.writeText(QStringLiteral("b.VKDRZ"), BuildLogText(store, true, 2031));
  LogStore second;
  ASSERT_EQ(ReadLogFile(second, again, prompter, kSeps), ReadResult::Loaded);
  QString firstText = BuildLogText(store, true, 2026);
  QString secondText = BuildLogText(second, true, 2027);
  // The creator line carries the year, so it is masked before comparing. Two stores built with
  // different years then match.
  firstText.replace(QStringLiteral("2026 by"), QStringLiteral("YEAR by"));
  secondText.replace(QStringLiteral("2027 by"), QStringLiteral("YEAR by"));
  EXPECT_EQ(firstText, secondText);
}

// Band and FreqKhz are read as numbers. Every line has the same fields, so the second record's
// SeqNo of 1 comes from its position. "[MYWERTUNGSST:1]" and "[MYPWR:2]" become EntryClass 1 and
// PowerClass 2.
TEST_F(LogFileTest, RecordFieldsAndIndexAfterLoad) {
  ASSERT_EQ(read(HeaderText() + Line("OE1ABC") + Line("OE3XYZ")), ReadResult::Loaded);
  ASSERT_EQ(store.Records.size(), 2u);
  const QsoRecord& r = store.Records[1];
  EXPECT_EQ(r.Call, QStringLiteral("OE3XYZ"));
  EXPECT_EQ(r.Band, 80);
  EXPECT_EQ(r.District, QStringLiteral("WI"));
  EXPECT_EQ(r.QsoTime, QStringLiteral("06:15:00"));
  EXPECT_EQ(r.Mode, QStringLiteral("CW"));
  EXPECT_FLOAT_EQ(r.FreqKhz, 3500);
  EXPECT_FLOAT_EQ(r.SeqNo, 1);
  EXPECT_EQ(store.CallIndex, QStringLiteral("¶OE1ABC×0¶OE3XYZ×1¶"));
  EXPECT_EQ(store.Header.EntryClass, 1);
  EXPECT_EQ(store.Header.PowerClass, 2);
}

// Loading gives one shared text per distinct value, even across different fields and records. A
// repeated call shares with its first occurrence, and different calls don't share.
TEST_F(LogFileTest, EqualFieldTextsOfALoadedLogAreHeldOnce) {
  ASSERT_EQ(read(HeaderText() + Line("OE1AAA") + Line("OE2BBB") + Line("OE1AAA")), ReadResult::Loaded);
  ASSERT_EQ(store.Records.size(), 3u);
  const QsoRecord& a = store.Records[0];
  const QsoRecord& b = store.Records[1];
  EXPECT_TRUE(a.QsoDate.sharesWith(b.QsoDate));
  EXPECT_TRUE(a.Mode.sharesWith(b.Mode2));
  EXPECT_TRUE(a.RstSent.sharesWith(b.RstRcvd));
  EXPECT_TRUE(a.District.sharesWith(b.District));
  EXPECT_TRUE(a.Call.sharesWith(store.Records[2].Call));
  EXPECT_FALSE(a.Call.sharesWith(b.Call));
  EXPECT_EQ(b.Call, QStringLiteral("OE2BBB"));
}

// Each case must give the same critical box and leave the store reset: no records, the call index
// "¶", no MyCall and the default exam date.
TEST_F(LogFileTest, RefusedFiles) {
  const struct {
    const char* what;
    QString text;
  } cases[] = {
      {"no [MYCALL:", HeaderText({{"[MYCALL:", "<omit>"}})},
      {"[MYCALL: with length 0", HeaderText({{"[MYCALL:", ""}})},
      {"empty operator", HeaderText({{"[MYOPCALL:", ""}})},
      {"[ENDHEAD:] without CR LF", HeaderText({}, false) + "[ENDHEAD:]"},
      {"no [ENDHEAD:]", HeaderText({}, false) + Line("OE1ABC")},
      {"non-numeric length after [MYCITY:",
       QString(HeaderText()).replace(QStringLiteral("[MYCITY:4]"), QStringLiteral("[MYCITY:x]"))},
      {"no ] after [MYPLZ:", QStringLiteral("x\r\n[MYCALL:6]OE0AAA\r\n[MYOPCALL:6]OE0AAA\r\n[MYPLZ:12")},
      {"empty file", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A record added before each read shows that a refusal also clears what the store held.
    store.Records.push_back(Qso(QStringLiteral("OLD"), 80, QStringLiteral("WI"), QStringLiteral("06:00:00")));
    const QString path = dir.writeText(QStringLiteral("bad.VKDRZ"), c.text);
    prompter.expect(QStringLiteral("Die Datei\r\n") + path +
                        QStringLiteral("\r\nist fehlerhaft oder keine gültige VelkaKDRW Logdatei!"),
                    Answer::Ok, Icon::Critical, Buttons::Ok);
    EXPECT_EQ(ReadLogFile(store, path, prompter, kSeps), ReadResult::Refused);
    EXPECT_TRUE(store.Records.empty());
    EXPECT_EQ(store.CallIndex, QStringLiteral("¶"));
    EXPECT_TRUE(store.Header.MyCall.isEmpty());
    EXPECT_EQ(store.Header.ExamDate, QStringLiteral("00.00.2000"));
    prompter.verify();
  }
}

TEST_F(LogFileTest, ToleratedDefects) {
  // Header only: an empty log.
  ASSERT_EQ(read(HeaderText()), ReadResult::Loaded);
  EXPECT_TRUE(store.Records.empty());

  // A bad length after [MYNPOWER: only clears emergency power.
  ASSERT_EQ(read(QString(HeaderText({{"[MYNPOWER:", "2"}})).replace(QStringLiteral("[MYNPOWER:1]"),
                                                                    QStringLiteral("[MYNPOWER:z]"))),
            ReadResult::Loaded);
  EXPECT_EQ(store.Header.EmergencyPower, 0);
  ASSERT_EQ(read(HeaderText({{"[MYNPOWER:", "2"}})), ReadResult::Loaded);
  EXPECT_EQ(store.Header.EmergencyPower, 2);

  // Lines with too few fields are skipped.
  ASSERT_EQ(read(HeaderText() + Line("OE1ABC") + Line("OE1BAD", 15) + Line("OE3XYZ")), ReadResult::Loaded);
  EXPECT_EQ(store.CallIndex, QStringLiteral("¶OE1ABC×0¶OE3XYZ×1¶"));
}

TEST_F(LogFileTest, AShortLineNoLongerDropsTheQsosAfterIt) {
  // A line of 15 characters or fewer used to end the reading, and the next full
  // rebuild then wiped every later QSO from the disk.
  ASSERT_EQ(read(HeaderText() + Line("OE1ABC") + "short line\r\n" + "\r\n" + Line("OE3XYZ") + Line("OE5KK")),
            ReadResult::Loaded);
  ASSERT_EQ(store.Records.size(), 3u);
  EXPECT_EQ(store.Records[2].Call, QStringLiteral("OE5KK"));
  EXPECT_TRUE(BuildLogText(store, true).contains(QStringLiteral("OE5KK¶")));
}

TEST_F(LogFileTest, ALastLineWithoutLineEndIsRead) {
  QString text = HeaderText() + Line("OE1ABC") + Line("OE3XYZ");
  // chop(2) removes the final CR LF.
  text.chop(2);
  ASSERT_EQ(read(text), ReadResult::Loaded);
  ASSERT_EQ(store.Records.size(), 2u);
  EXPECT_EQ(store.Records[1].Call, QStringLiteral("OE3XYZ"));
}

TEST_F(LogFileTest, ALengthBeyondTheFileTakesTheRest) {
  // An old-style header without the writer's layout is read tag by tag.
  const QString text = QStringLiteral("x\r\n[MYOPCALL:6]OE0AAA\r\n[ENDHEAD:]\r\n[MYCALL:999]OE9XYZ");
  ASSERT_EQ(read(text), ReadResult::Loaded);
  EXPECT_EQ(store.Header.MyCall, QStringLiteral("OE9XYZ"));
}

TEST_F(LogFileTest, ATagInsideTheDescriptionNoLongerShadowsTheRealTag) {
  // The description stands before [MYOPKLASS: and [MYNPOWER: and holds their text.
  const QString text =
      HeaderText({{"[MYSTATION:", "Kopie:\r\n[MYOPKLASS:1]3\r\n[MYNPOWER:1]2"}, {"[MYOPKLASS:", "1"}});
  // The description's length covers the copies inside it. The real "[MYOPKLASS:" gives 1, and the
  // real "[MYNPOWER:" keeps 0 rather than the copy's 2.
  ASSERT_EQ(read(text), ReadResult::Loaded);
  EXPECT_EQ(store.Header.OpClass, 1);
  EXPECT_EQ(store.Header.EmergencyPower, 0);
  EXPECT_EQ(store.Header.Station, QStringLiteral("Kopie:\r\n[MYOPKLASS:1]3\r\n[MYNPOWER:1]2"));
}

TEST_F(LogFileTest, ConversionErrorsShowTheErrorBox) {
  prompter.expectErrorBox(Answer::Retry, QStringLiteral("Typen unverträglich"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Typen unverträglich"));
  // A non-number in "[MYPWR:" brings the type-mismatch box. Retry reads again and shows the box
  // once more, and Cancel ends with Cancelled and an empty header.
  EXPECT_EQ(read(HeaderText({{"[MYPWR:", "viel"}})), ReadResult::Cancelled);
  EXPECT_TRUE(store.Header.MyCall.isEmpty());
  prompter.verify();

  QString line = Line("OE1ABC");
  // A band of 99999 gives the overflow box, and the call index stays empty.
  line.replace(QStringLiteral("¶80¶"), QStringLiteral("¶99999¶"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Überlauf"));
  EXPECT_EQ(read(HeaderText() + line), ReadResult::Cancelled);
  EXPECT_EQ(store.CallIndex, QStringLiteral("¶"));
}

TEST_F(LogFileTest, AFrequencyBeyondTheSinglePrecisionRangeIsAnOverflow) {
  QString line = Line("OE1ABC");
  // A 1 followed by 60 zeros is far past the largest single-precision value, about 3.4e38.
  line.replace(QStringLiteral("¶3500¶"), QStringLiteral("¶1") + QString(60, QLatin1Char('0')) + QStringLiteral("¶"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Überlauf"));
  EXPECT_EQ(read(HeaderText() + line), ReadResult::Cancelled);
}

TEST_F(LogFileTest, AMissingFileShowsTheErrorBox) {
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("nix.VKDRZ"));
  EXPECT_EQ(ReadLogFile(store, dir.path(QStringLiteral("nix.VKDRZ")), prompter, kSeps), ReadResult::Cancelled);
}

TEST_F(LogFileTest, SaveReplacesTheFileWholeAndReportsAVanishedFolder) {
  store.ResetHeader(kSeps);
  store.Header = Header();
  store.FilePath = dir.path(QStringLiteral("log.VKDRZ"));
  BuildLogText(store, true);
  // The first save writes a header-only log and the second adds the QSO. The folder then holds
  // only log.VKDRZ and no temporary file.
  ASSERT_TRUE(SaveLog(store, prompter));
  store.Append(Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("WI"), QStringLiteral("06:00:00")), u"OE1ABC");
  ASSERT_TRUE(SaveLog(store, prompter));
  EXPECT_EQ(ReadBytes(store.FilePath), store.LogBytes());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("log.VKDRZ")});

  store.FilePath = dir.path(QStringLiteral("gone/log.VKDRZ"));
  // With its folder missing, the save shows the path on both Retry and Cancel and fails.
  prompter.expectErrorBox(Answer::Retry, QStringLiteral("gone/log.VKDRZ"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("gone/log.VKDRZ"));
  EXPECT_FALSE(SaveLog(store, prompter));
}

TEST_F(LogFileTest, AWriteThatFailsPartWayKeepsTheOldFileWhole) {
  // Below 16 KiB a buffered writer used to keep the failure for its final flush,
  // which nobody looked at, and renamed an empty file over the log.
  for (const int qsos : {3, 400}) {
    SCOPED_TRACE(qsos);
    store.ResetHeader(kSeps);
    store.Header = Header();
    store.FilePath = dir.path(QStringLiteral("log%1.VKDRZ").arg(qsos));
    for (int i = 0; i < qsos; ++i)
      store.Records.push_back(Qso(QStringLiteral("OE1X%1").arg(i), 80, QStringLiteral("WI"), QStringLiteral("06:00:00")));
    BuildLogText(store, true);
    ASSERT_TRUE(SaveLog(store, prompter));
    const QByteArray before = ReadBytes(store.FilePath);
    store.Append(Qso(QStringLiteral("OE9NEW"), 80, QStringLiteral("WI"), QStringLiteral("06:10:00")), u"OE9NEW");
    prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Die Datei ist zu groß"));
    {
      // For this scope, FileSizeLimit caps file size at the old log's length, so the longer new
      // file can't be finished. The old bytes must survive for both a small and a large log.
      FileSizeLimit limit(before.size());
      EXPECT_FALSE(SaveLog(store, prompter));
    }
    prompter.verify();
    EXPECT_EQ(ReadBytes(store.FilePath), before);
    store.Records.clear();
  }
  QStringList names = QDir(dir.path()).entryList(QDir::Files);
  // Neither failed save leaves a temporary file beside its log.
  EXPECT_EQ(names, (QStringList{QStringLiteral("log3.VKDRZ"), QStringLiteral("log400.VKDRZ")}));
}

TEST_F(LogFileTest, AQsoAppendedAfterACutLastLineReadsBackAsTheGridShowsIt) {
  // A last line without CR LF used to take the next QSO onto the same line.
  QString whole = HeaderText() + Line("OE1ABC") + Line("OE3XYZ");
  QString noLineEnd = whole;
  noLineEnd.chop(2);
  // The fragment stops inside a field, so its line has too few fields and is dropped, which leaves
  // one record.
  QString fragment = HeaderText() + Line("OE1ABC") + QStringLiteral("OE3XYZ¶80¶WI¶01.05.2");
  const std::vector<std::pair<QString, int>> cases = {{noLineEnd, 2}, {fragment, 1}};
  for (const auto& [text, loaded] : cases) {
    SCOPED_TRACE(loaded);
    ASSERT_EQ(read(text), ReadResult::Loaded);
    ASSERT_EQ(int(store.Records.size()), loaded);
    store.Append(Qso(QStringLiteral("OE9NEW"), 40, QStringLiteral("WI"), QStringLiteral("07:00:00")), u"OE9NEW");
    ASSERT_TRUE(SaveLog(store, prompter));
    LogStore again;
    ASSERT_EQ(ReadLogFile(again, store.FilePath, prompter, kSeps), ReadResult::Loaded);
    // The saved file reads back with the new QSO as a record of its own, last, with band 40.
    ASSERT_EQ(int(again.Records.size()), loaded + 1);
    EXPECT_EQ(again.Records.back().Call, QStringLiteral("OE9NEW"));
    EXPECT_EQ(again.Records.back().Band, 40);
  }
}

TEST_F(LogFileTest, ErrorsInAQsoLineNameTheFileAndTheLine) {
  QString bad = Line("OE3XYZ");
  bad.replace(QStringLiteral("¶80¶"), QStringLiteral("¶99999¶"));
  prompter.expectErrorBox(Answer::Cancel, dir.path(QStringLiteral("t.VKDRZ")) + QStringLiteral(", Zeile 22"));
  EXPECT_EQ(read(HeaderText() + Line("OE1ABC") + "kurz\r\n" + bad), ReadResult::Cancelled);
  prompter.verify();

  const QByteArray bytes = ToCp1252(HeaderText() + Line("OE1ABC") + "kurz\r\n" + Line("OE3XYZ"));
  EXPECT_EQ(FileLineOfRecord(bytes, 0), 20);
  EXPECT_EQ(FileLineOfRecord(bytes, 1), 22);
  EXPECT_EQ(FileLineOfRecord(bytes, 2), 0);
}

// "×" ends a callsign in the call index: a callsign holding one (a damaged
// file) would make the call check and the dupe check find another call.
TEST_F(LogFileTest, ACallsignHoldingTheIndexMarkIsRefusedNamingTheLine) {
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Ungültiges Rufzeichen OE1×2"));
  EXPECT_EQ(read(HeaderText() + Line("OE1ABC") + Line("OE1×2")), ReadResult::Cancelled);
  prompter.verify();
  const ScriptedPrompter::Shown& box = prompter.shown.back();
  EXPECT_TRUE(box.text.contains(dir.path(QStringLiteral("t.VKDRZ")) + QStringLiteral(", Zeile 21")))
      << box.text.toStdString();
}

TEST_F(LogFileTest, OnlyTheProgramsOwnTemporaryFilesAreRemovedAsLeftovers) {
  // The operator's own files next to the log look like "<log>.<six letters>"
  // too; only the hidden ".vktmp-" names are the program's.
  const QString log = dir.writeText(QStringLiteral("Test.VKDRZ"), HeaderText());
  const QStringList removed = {".Test.VKDRZ.vktmp-aB3xY9", ".Test.VKDRZ.vktmp-000000"};
  const QStringList kept = {
      "Test.VKDRZ.backup",      "Test.VKDRZ.Kopie2",     "Test.VKDRZ.notiz1",          "Test.VKDRZ.aB3xY9",
      "Test.VKDRZ.ALT",         ".Test.VKDRZ.vktmp-abc", ".Test.VKDRZ.vktmp-aB3xY9.x", ".Other.VKDRZ.vktmp-aB3xY9",
      "Test.VKDRZ.vktmp-aB3xY9"};
  for (const QString& name : removed + kept)
    dir.write(name, "x");
  // Only hidden names for this log with exactly six letters or digits after ".vktmp-" go. A
  // shorter suffix, an extra extension, another log's stem or a name without the leading dot
  // stays.
  EXPECT_EQ(RemoveLeftoverTempFiles(log), int(removed.size()));
  QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
  names.removeOne(QStringLiteral("Test.VKDRZ"));
  names.sort();
  QStringList expected = kept;
  expected.sort();
  EXPECT_EQ(names, expected);
}

TEST_F(LogFileTest, AHeaderLengthCountsTheBytesWritten) {
  // A character outside the basic plane is two UTF-16 units but one "?" in the
  // file; counting units made the value swallow its CR on reload.
  store.ResetHeader(kSeps);
  store.Header = Header();
  store.Header.Station = QStringLiteral("Hütte ") + QString::fromUtf8("\xF0\x9F\x8F\xA0") + QStringLiteral(" am Berg");
  store.Header.Comment = QStringLiteral("Kommentar");
  const QString path = dir.path(QStringLiteral("h.VKDRZ"));
  store.FilePath = path;
  BuildLogText(store, true);
  ASSERT_TRUE(SaveLog(store, prompter));
  ASSERT_EQ(ReadLogFile(store, path, prompter, kSeps), ReadResult::Loaded);
  // After the reload the character reads as "?", and the Comment that follows is intact.
  EXPECT_EQ(store.Header.Station, QStringLiteral("Hütte ? am Berg"));
  EXPECT_EQ(store.Header.Comment, QStringLiteral("Kommentar"));
}
