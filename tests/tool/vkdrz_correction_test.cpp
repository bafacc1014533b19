// vkdrz edit, delete and bulk: the same rules as the windows, from a shell.
#include "core/clock.h"
#include "core/logfile.h"
#include "logmgmt/editentry.h"
#include "session/session.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/toolrun.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Runs the tool without a data folder argument.
ToolRun Vkdrz(const QStringList& args) { return RunVkdrz(args); }

struct CorrectionToolTest : ::testing::Test {
  TempFolder dir;
  // Two districts, AA and BB. The edit refusal for district ZZ depends on ZZ being absent here.
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));
  QString path;

  // Five QSOs at indices 0 to 4. Index 1 repeats OE1AAA on 80m in AA and is the dupe: edit refuses
  // it, and delete promotes it once index 0 is gone. Indices 3 and 4 are on 40m, and 2 is OE1BBB
  // in BB.
  void SetUp() override {
    LogStore s;
    s.Header = Header();
    s.Records = {Qso("OE1AAA", 80, "AA", "06:00:00"), Qso("OE1AAA", 80, "AA", "06:05:00", "CW", 1),
                 Qso("OE1BBB", 80, "BB", "06:10:00"), Qso("OE1CCC", 40, "BB", "06:15:00"),
                 Qso("OE1DDD", 40, "AA", "06:20:00")};
    path = dir.writeText(QStringLiteral("t.VKDRZ"), BuildLogText(s, true, 2026));
  }
  // Appends the district list to every command, so districts are checked against AA and BB.
  ToolRun run(QStringList args) {
    args << QStringLiteral("--districts") << districts;
    return Vkdrz(args);
  }
  // Parses the file as it now stands on disk, so assertions see stored values, not the tool's
  // output. The test fails unless the file loads.
  std::vector<QsoRecord> records() {
    LogStore s;
    ScriptedPrompter p;
    EXPECT_EQ(ReadLogFile(s, path, p, DateTimeSeparators{}), ReadResult::Loaded);
    return s.Records;
  }
};

} // namespace

TEST_F(CorrectionToolTest, EditWritesWhatTheWindowWrites) {
  // The window's save procedure, in this process, on a copy of the log.
  const QString copy = dir.write(QStringLiteral("copy.VKDRZ"), ReadBytes(path));
  ScriptedPrompter prompter;
  SystemClock clock;
  Session s(prompter, clock);
  ASSERT_TRUE(LoadDistricts(districts, s.districts, prompter));
  ASSERT_EQ(ReadLogFile(s.store, copy, prompter, s.seps), ReadResult::Loaded);
  // Opens record 2, OE1BBB, through the same edit path the window uses, then sets the fields the
  // command below changes.
  auto v = OpenEdit(s, 2);
  ASSERT_TRUE(v);
  v->call = QStringLiteral("OE3NEW/P");
  v->bandText = QStringLiteral("40m");
  // The window takes the frequency as MHz and kHz parts: 7 and 12 give 7120 kHz, the value checked
  // at the end. The command gets only --band 40 and --khz 12, so it must derive the 7 from the
  // band.
  v->mhz = QStringLiteral("7");
  v->khz = QStringLiteral("12");
  v->note = QStringLiteral("korrigiert");
  ASSERT_EQ(SaveEdit(s, 2, *v).result, EditSaveResult::Saved);

  // A call typed in lower case with a hyphen must end up as OE3NEW/P, the call the window saved;
  // the byte comparison below proves it.
  const ToolRun r =
      run({"edit", path, "2", "--call", "oe3new-p", "--band", "40", "--khz", "12", "--note", "korrigiert"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());
  EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
  // Byte equality shows the command writes the record exactly as the window's save does.
  EXPECT_EQ(ReadBytes(path), ReadBytes(copy));
  EXPECT_FLOAT_EQ(records()[2].FreqKhz, 7120);
}

// Parts of a kHz (an older import, another program) stay when only the QSL
// flag is set; the command used to refuse such a QSO.
TEST_F(CorrectionToolTest, EditOfTheQslFlagKeepsAFrequencyWithPartsOfAKhz) {
  LogStore s;
  s.Header = Header();
  // Seconds of 37 and a frequency of 3650.5 kHz: setting only the QSL flag may round neither.
  QsoRecord r = Qso("OE1AAA", 80, "AA", "06:00:37");
  r.FreqKhz = 3650.5f;
  s.Records = {r};
  // The expected bytes come from the same text in the CP1252 form the file is written in, so the
  // QSL value is the only possible difference.
  const QByteArray before = ToCp1252(BuildLogText(s, true, 2026));
  // Replaces the fixture's t.VKDRZ, the file path points to, with this one-QSO log.
  dir.write(QStringLiteral("t.VKDRZ"), before);
  const ToolRun out = run({"edit", path, "0", "--qsl", "1"});
  ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
  QByteArray expected = before;
  // Only the QSL value in front of the mode changes, from 0 to 1. The literals are split so a hex
  // escape cannot swallow the digit that follows it.
  expected.replace("\xB6"
                   "0\xB6"
                   "CW",
                   "\xB6"
                   "1\xB6"
                   "CW");
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_FLOAT_EQ(records()[0].FreqKhz, 3650.5f);
  EXPECT_EQ(records()[0].QsoTime, QStringLiteral("06:00:37"));
}

TEST_F(CorrectionToolTest, EditRefusalsLeaveTheFileUntouched) {
  // Every case, whether refused by the contest rules or by argument parsing, must leave the file
  // byte for byte as before.
  const QByteArray before = ReadBytes(path);
  // Exit 1 is a refusal on content: a band other than 80/40m; record 2 turned into OE1AAA in AA,
  // which repeats record 0; editing the dupe; an unknown district; or record 9, past the five
  // QSOs. Exit 2 is a value that cannot be read, or a missing or non-numeric index.
  const struct {
    QStringList args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"edit", path, "0", "--band", "30"}, 1, "Amateurfunk-Stationen dürfen nur auf 80/40m gearbeitet werden!"},
      {{"edit", path, "2", "--call", "OE1AAA", "--district", "AA"},
       1,
       "Speichern nicht möglich. Station bereits geloggt!"},
      {{"edit", path, "1", "--qsl", "1"}, 1, "Als 'Dupe' geloggte QSO können nicht bearbeitet werden!"},
      {{"edit", path, "0", "--district", "ZZ"}, 1, "BEZIRK ungültig"},
      {{"edit", path, "9", "--qsl", "1"}, 1, "Es gibt kein QSO mit der Nummer 9!"},
      {{"edit", path, "0", "--band", "20"}, 2, "Ungültiger Wert für --band: 20"},
      {{"edit", path, "0", "--khz", "1234"}, 2, "Ungültiger Wert für --khz: 1234"},
      {{"edit", path, "0", "--time", "6.30"}, 2, "Ungültiger Wert für --time: 6.30"},
      {{"edit", path}, 2, "Aufruf: vkdrz"},
      {{"edit", path, "x"}, 2, "Aufruf: vkdrz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun r = run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(path), before);
  }
}

TEST_F(CorrectionToolTest, DeletePromotesTheDupe) {
  // Deleting record 0 leaves four QSOs. The former dupe at 06:05 moves to index 0 and becomes a
  // normal QSO, because no earlier OE1AAA on 80m in AA remains.
  const ToolRun r = run({"delete", path, "0"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty() && r.out.isEmpty());
  const auto after = records();
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0].Call, QStringLiteral("OE1AAA"));
  EXPECT_EQ(after[0].QsoTime, QStringLiteral("06:05:00"));
  EXPECT_EQ(after[0].Status, kStatusNormal);

  // Only indices 0 to 3 remain, so 4 is out of range and gives exit 1. A missing index is an
  // argument error and gives exit 2.
  EXPECT_EQ(run({"delete", path, "4"}).exitCode, 1);
  EXPECT_EQ(run({"delete", path}).exitCode, 2);
}

TEST_F(CorrectionToolTest, BulkShiftsExactlyTheRange) {
  // --from and --to are inclusive indices: records 1 to 3 move by one hour, while 0 and 4 keep
  // their times.
  const ToolRun r = run({"bulk", path, "--hours", "1", "--from", "1", "--to", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.isEmpty() && r.out.isEmpty());
  const auto after = records();
  const char* times[] = {"06:00:00", "07:05:00", "07:10:00", "07:15:00", "06:20:00"};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(after[i].QsoTime, QString::fromLatin1(times[i])) << i;

  // With no range, the band change hits every QSO, the 40m ones included. Each ends at 3500 kHz.
  ASSERT_EQ(run({"bulk", path, "--band", "80m"}).exitCode, 0);
  for (const QsoRecord& q : records())
    EXPECT_FLOAT_EQ(q.FreqKhz, 3500);
  // A range of 4 to 4 changes record 4 alone. Its day and month stay 01.05 and only the year
  // becomes 2024.
  ASSERT_EQ(run({"bulk", path, "--year", "2024", "--from", "4", "--to", "4"}).exitCode, 0);
  EXPECT_EQ(records()[4].QsoDate, QStringLiteral("01.05.2024"));

  const QByteArray before = ReadBytes(path);
  // Exit 1 for content that cannot be used: zero hours, an operator call that is too short, or a
  // start after the end. Exit 2 for --from without --to, --mode (not a bulk option), or no change
  // at all.
  const struct {
    QStringList args;
    int exitCode;
    const char* message;
  } refusals[] = {
      {{"bulk", path, "--hours", "0"}, 1, "Zahl ungültig!"},
      {{"bulk", path, "--op", "OE1"}, 1, "Rufzeichen zu kurz!"},
      {{"bulk", path, "--hours", "1", "--from", "3", "--to", "1"},
       1,
       "Start-QSO-Nummer muss kleiner sein als End-QSO-Nummer"},
      {{"bulk", path, "--hours", "1", "--from", "3"}, 2, "Aufruf: vkdrz"},
      {{"bulk", path, "--hours", "1", "--mode", "CW"}, 2, "Aufruf: vkdrz"},
      {{"bulk", path}, 2, "Aufruf: vkdrz"},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const ToolRun rr = run(c.args);
    EXPECT_EQ(rr.exitCode, c.exitCode);
    EXPECT_TRUE(rr.err.contains(QString::fromUtf8(c.message))) << rr.err.toStdString();
  }
  // Checked once after all refusals, so no refusal may have written anything.
  EXPECT_EQ(ReadBytes(path), before);
}
