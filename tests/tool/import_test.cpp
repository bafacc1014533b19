/*
 * These tests run the vkdrz import command on ADIF files and check both its output and the log it
 * writes. Each test starts from a log holding one QSO, OE1OLD on 80 m at 06:15 in district AA,
 * plus a district file with only AA and BB. The ADIF input is built from length-prefixed fields.
 * The command runs with its own data home; its summary line is read from stdout and its per-record
 * refusals, as reason, tab and call, from stderr. The log is then read back with ReadLogFile to
 * see which records were added.
 */
#include "core/codepage.h"
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/toolrun.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct ToolImportTest : ::testing::Test {
  TempFolder dir;
  // This is initialised in the member list, after dir because dir is declared first. That order
  // matters, since writeText needs the temporary folder to exist.
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));
  QString logPath;

  void SetUp() override {
    LogStore s;
    s.Header = Header();
    s.Records.push_back(Qso("OE1OLD", 80, "AA", "06:15:00"));
    logPath = dir.writeText(QStringLiteral("t.VKDRZ"), BuildLogText(s, true, 2026));
  }

  // vkdrz with its own data home, so a template can be put into its settings file.
  ToolRun Run(const QStringList& args) { return RunVkdrz(args, dir.path(QStringLiteral("home"))); }

  // Each field is written as <NAME:length>value, with the value's character count as length; for
  // example, BAND 80m becomes <BAND:3>80m. callField lets a test give the callsign a field name
  // the import does not know. FREQ 3.520 is in MHz and reads back as 3520 kHz.
  static QString Record(const QString& call, const QString& state, const QString& time,
                        const QString& callField = QStringLiteral("CALL")) {
    auto f = [](const QString& n, const QString& v) { return QStringLiteral("<%1:%2>%3").arg(n).arg(v.size()).arg(v); };
    return f(callField, call) + f("BAND", "80m") + f("STATE", state) + f("QSO_DATE", "20260501") + f("TIME_ON", time) +
           f("RST_SENT", "599") + f("RST_RCVD", "599") + f("FREQ", "3.520") + f("MODE", "CW") +
           f("OPERATOR", "OE0AAA") + QStringLiteral("<EOR>\r\n");
  }
};

} // namespace

TEST_F(ToolImportTest, ImportsListsRefusalsAndAddsNothingTheSecondTime) {
  // OE3NEW in BB is new. OE5BAD names district ZZ, which is not in the district file. OE1OLD at
  // 06:30 repeats the existing call on 80 m. OE1OLD at 06:15 matches the record already in the
  // log.
  const QString adi =
      dir.writeText(QStringLiteral("in.adi"), QStringLiteral("header\r\n<eoh>\r\n") + Record("OE3NEW", "BB", "0700") +
                                                  Record("OE5BAD", "ZZ", "0700") + Record("OE1OLD", "AA", "0630") +
                                                  Record("OE1OLD", "AA", "0615"));
  const ToolRun first = Run({"import", logPath, adi, "--districts", districts});
  ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
  // Two records are imported (OE3NEW and OE1OLD at 06:30), and the second of them is also counted
  // as a dupe. The 06:15 copy counts as already present, and ZZ counts as an error.
  EXPECT_EQ(first.outText(), "importiert=2 dupes=1 vorhanden=1 fehler=1\n");
  EXPECT_EQ(first.err, QStringLiteral("Bezirk ungürlig\tOE5BAD\n"));

  ScriptedPrompter prompter;
  LogStore reread;
  // Reading back gives the original record first, then the imported ones in file order.
  ASSERT_EQ(ReadLogFile(reread, logPath, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  ASSERT_EQ(reread.Records.size(), 3u);
  EXPECT_EQ(reread.Records[1].Call, "OE3NEW");
  EXPECT_EQ(reread.Records[1].FreqKhz, 3520.0f);
  EXPECT_EQ(reread.Records[2].Call, "OE1OLD");
  // The OE1OLD at 06:30, the one counted under dupes, carries Status 1.
  EXPECT_EQ(reread.Records[2].Status, 1);

  const QByteArray before = ReadBytes(logPath);
  // On a second run, all three records imported or present before count as present. The bad one
  // fails again, and the file's bytes stay the same.
  const ToolRun second = Run({"import", logPath, adi, "--districts", districts});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.outText(), "importiert=0 dupes=0 vorhanden=3 fehler=1\n");
  EXPECT_EQ(ReadBytes(logPath), before);
}

TEST_F(ToolImportTest, RefusedFilesMappingsAndTemplates) {
  const QByteArray before = ReadBytes(logPath);
  // Text before the first tag needs a header.
  const QString noHeader =
      dir.writeText(QStringLiteral("a.adi"), QStringLiteral("Logbuch\r\n") + Record("OE3NEW", "BB", "0700"));
  const ToolRun refused = Run({"import", logPath, noHeader, "--districts", districts});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("Keine gültige ADIF-Datei."))) << refused.err.toStdString();

  // Another logger's field name for the callsign needs a template.
  const QString other =
      dir.writeText(QStringLiteral("b.adi"), QStringLiteral("<EOH>\r\n") + Record("OE3NEW", "BB", "0700", "STATION"));
  const ToolRun unmapped = Run({"import", logPath, other, "--districts", districts});
  EXPECT_EQ(unmapped.exitCode, 1);
  EXPECT_EQ(unmapped.err, QStringLiteral("Weise das ADIF-Feld für Call: zu.\n"));
  // Neither refused run has touched the log.
  EXPECT_EQ(ReadBytes(logPath), before);

  ASSERT_TRUE(QDir().mkpath(dir.path(QStringLiteral("home/VelkaKDRZ"))));
  // Section ADIF3 of the settings file is template 3. With it, the STATION field is taken as the
  // callsign, and the import succeeds.
  dir.writeText(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"), QStringLiteral("[ADIF3]\r\n00STATION\r\n"));
  const ToolRun mapped = Run({"import", logPath, other, "--template", "3", "--districts", districts});
  EXPECT_EQ(mapped.exitCode, 0) << mapped.err.toStdString();
  EXPECT_EQ(mapped.outText(), "importiert=1 dupes=0 vorhanden=0 fehler=0\n");

  // Template 5, given without --districts, and a missing ADIF file argument are both usage errors,
  // exit code 2.
  EXPECT_EQ(Run({"import", logPath, other, "--template", "5"}).exitCode, 2);
  EXPECT_EQ(Run({"import", logPath}).exitCode, 2);
}

// Another logger's file with every kind of fault: the good records are taken
// with their own values, each bad one is listed, and the counts are the
// window's (see the window's test of the same file).
TEST_F(ToolImportTest, AForeignFileTakesTheGoodRecordsAndListsEveryBadOne) {
  const ToolRun run = Run({"import", logPath, TestData(QStringLiteral("adif/foreign.adi")), "--districts", districts});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // 14 errors plus 1 shortened note make the 15 stderr lines checked below. The shortened note's
  // line comes last.
  EXPECT_EQ(run.outText(), QStringLiteral("importiert=5 dupes=0 vorhanden=0 fehler=14 gekürzt=1\n"));
  const QStringList err = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(err.size(), 15);
  EXPECT_EQ(err[0], QStringLiteral("Feldlänge von NOTES passt nicht zum Wert\tOE3BBB"));
  EXPECT_EQ(err[1], QStringLiteral("Feldlänge von CALL passt nicht zum Wert\tOE1SHORT"));
  EXPECT_EQ(err[2], QStringLiteral("Call ungürlig\tOE1 XY"));
  EXPECT_EQ(err[13], QStringLiteral("Feldlänge von COMMENT passt nicht zum Wert\tOE3END"));
  EXPECT_EQ(err[14], QStringLiteral("Notiz gekürzt\tOE3LNG"));

  ScriptedPrompter prompter;
  LogStore reread;
  ASSERT_EQ(ReadLogFile(reread, logPath, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  // The log holds the original QSO plus the 5 imported ones, compared in file order with want.
  ASSERT_EQ(reread.Records.size(), 6u);
  const struct {
    const char* call;
    const char* time;
    QString note;
    float khz;
  } want[] = {
      {"OE3AAA", "06:00:00", QStringLiteral("Grüße aus Wien"), 3512},
      {"OE3CCC", "06:10:00", QString(), 3512},
      {"OE3LNG", "07:35:00", QString(250, QLatin1Char('x')), 3512},
      {"OE3LTS", "07:40:00", QStringLiteral("a<b> & <c"), 3512},
      {"OE3FRC", "07:45:00", QString(), 3650},
  };
  for (size_t i = 0; i < std::size(want); ++i) {
    const QsoRecord& r = reread.Records[i + 1];
    EXPECT_EQ(r.Call, want[i].call);
    EXPECT_EQ(r.QsoTime, want[i].time);
    EXPECT_EQ(r.Note, want[i].note);
    EXPECT_EQ(r.FreqKhz, want[i].khz);
  }
}

TEST_F(ToolImportTest, AContestLoggersFileImportsWithoutHandMapping) {
  auto f = [](const QString& n, const QString& v) { return QStringLiteral("<%1:%2>%3").arg(n).arg(v.size()).arg(v); };
  auto record = [&](const QString& call, const QString& time, const QString& mode, const QString& exchange,
                    const QString& extra = {}) {
    return f("CALL", call) + f("QSO_DATE", "20260501") + f("TIME_ON", time) + f("BAND", "80M") + f("FREQ", "3.650") +
           f("MODE", mode) + f("RST_SENT", "59") + f("RST_RCVD", "59") + f("SRX_STRING", exchange) +
           f("STATION_CALLSIGN", "OE3ABC") + extra + QStringLiteral("<EOR>\r\n");
  };
  // No header; the note and the QSL flag only in later records; one record
  // without band and frequency, one with a length that is no number.
  const QString adi = dir.writeText(
      QStringLiteral("contest.adi"),
      record("OE3AAA", "0700", "USB", "59 BB") + record("OE3BBB", "0701", "LSB", "bb", f("NOTES", "Gruß")) +
          record("OE3CCC", "0702", "SSB", "59 aa", f("SUBMODE", "USB") + f("QSL_SENT", "Y")) + f("CALL", "OE3DDD") +
          f("QSO_DATE", "20260501") + f("TIME_ON", "0703") + f("MODE", "CW") + f("SRX_STRING", "AA") +
          QStringLiteral("<EOR>\r\n") + record("OE3EEE", "0704", "CW", "AA", QStringLiteral("<NOTES:abc>x")));
  const ToolRun r = Run({"import", logPath, adi, "--districts", districts});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.outText(), "importiert=3 dupes=0 vorhanden=0 fehler=2\n") << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Feld BAND fehlt\tOE3DDD"))) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("Feldlänge von NOTES passt nicht zum Wert\tOE3EEE")))
      << r.err.toStdString();

  LogStore back;
  ScriptedPrompter prompter;
  ASSERT_EQ(ReadLogFile(back, logPath, prompter, DateTimeSeparators{}), ReadResult::Loaded);
  ASSERT_EQ(back.Records.size(), 4u);
  // OE3AAA's USB is stored as SSB, and its district BB comes from the exchange 59 BB.
  EXPECT_EQ(back.Records[1].Mode, "SSB");
  EXPECT_EQ(back.Records[1].District, "BB");
  EXPECT_EQ(back.Records[2].Note, QStringLiteral("Gruß"));
  // OE3CCC's district AA comes from the lower-case exchange 59 aa. QSL_SENT Y gives Qsl 1, and
  // STATION_CALLSIGN gives the operator call.
  EXPECT_EQ(back.Records[3].District, "AA");
  EXPECT_EQ(back.Records[3].Qsl, 1);
  EXPECT_EQ(back.Records[3].OpCall, "OE3ABC");
}
