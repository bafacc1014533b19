/*
 * Runs the vkdrz tool's submit and servertest commands as a separate process against a local test
 * HTTP server. Each test checks the exit code, the messages, the Cabrillo file left beside the log
 * and what the server received. A test's temporary folder holds the district list, the log and a
 * home folder that serves as the tool's data folder. configure writes the settings file there,
 * which names the server when no --server option is given. The server counts requests across all
 * runs of one test, so later counts include the earlier runs.
 */
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/testhttpserver.h"
#include "support/toolrun.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Hands the fixture's home folder to the tool as its data folder, so the settings written by
// configure are the ones the tool sees.
ToolRun Vkdrz(const QStringList& args, const QString& dataHome) { return RunVkdrz(args, dataHome); }

struct SubmitToolTest : ::testing::Test {
  TempFolder dir;
  TestHttpServer server;
  QString home = dir.path(QStringLiteral("home"));
  // Two districts, AA and BB, so every QSO in these tests names a known district.
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));

  // Writes the records under the standard header as 'Mein Log.VKDRZ'. submit derives its Cabrillo
  // file name from this base name.
  QString log(const QList<QsoRecord>& records) {
    LogStore s;
    s.Header = Header();
    for (const QsoRecord& r : records)
      s.Records.push_back(r);
    return dir.writeText(QStringLiteral("Mein Log.VKDRZ"), BuildLogText(s, true, 2026));
  }
  // The server named in the data folder's settings file.
  void configure(const QString& logServer) {
    QDir().mkpath(home + QStringLiteral("/VelkaKDRZ"));
    dir.writeText(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"),
                  QStringLiteral("[SERVER]\r\nLogServer=") + logServer + QStringLiteral("\r\n"));
  }
};

} // namespace

TEST_F(SubmitToolTest, SubmitWritesTheCabrilloFileAndUploadsIt) {
  const QString path = log({Qso("OE1AAA", 80, "AA", "05:10:00"), Qso("OE2BBB", 40, "BB", "06:00:00", "SSB")});
  const ToolRun ok = Vkdrz({"submit", path, "--districts", districts, "--server", server.host()}, home);
  ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_EQ(ok.outText(), QStringLiteral("Das Log wurde erfolgreich eingesendet.\n"));
  // The Cabrillo file takes the log's base name with .log, in the same folder.
  const QByteArray cabrillo = ReadBytes(dir.path(QStringLiteral("Mein Log.log")));
  EXPECT_TRUE(cabrillo.startsWith("START-OF-LOG:"));
  ASSERT_EQ(server.requestCount(), 1);
  // The upload must equal the file on disk byte for byte, so the written file is exactly what gets
  // sent.
  EXPECT_EQ(TestHttpServer::UploadedFile(server.requests()[0]), cabrillo);

  // With a checksum answer that does not match, the upload counts as failed. The result is exit 1,
  // nothing on stdout, and an error that names the Cabrillo path in native separators.
  server.setUpload(TestHttpServer::Upload::WrongMd5);
  const ToolRun failed = Vkdrz({"submit", path, "--districts", districts, "--server", server.host()}, home);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.outText().isEmpty());
  EXPECT_TRUE(failed.err.startsWith(QStringLiteral("Das Hochladen des Logs ist fehlgeschlagen.\n")))
      << failed.err.toStdString();
  EXPECT_TRUE(failed.err.contains(QDir::toNativeSeparators(dir.path(QStringLiteral("Mein Log.log")))));

  // Without --server the settings file names the server.
  server.setUpload(TestHttpServer::Upload::RightMd5);
  configure(server.host());
  EXPECT_EQ(Vkdrz({"submit", path, "--districts", districts}, home).exitCode, 0);
  // Three requests: two runs with --server, then this one found through the settings file. The
  // count would stay at 2 if the settings were not read.
  EXPECT_EQ(server.requestCount(), 3);
}

TEST_F(SubmitToolTest, SubmitChecksAChosenCabrilloFile) {
  // A known good Cabrillo file from the test data, copied into the temporary folder first.
  const QString good =
      dir.write(QStringLiteral("ok.LOG"), ReadBytes(TestData(QStringLiteral("golden/newcomer/cabrillo.LOG"))));
  EXPECT_EQ(Vkdrz({"submit", "--cabrillo", good, "--server", server.host()}, home).exitCode, 0);

  // Has a START-OF-LOG line but no CALLSIGN entry, so the check refuses it.
  const QString bad = dir.write(QStringLiteral("bad.LOG"), "START-OF-LOG: 3.0\r\nEND-OF-LOG:\r\n");
  const ToolRun refused = Vkdrz({"submit", "--cabrillo", bad, "--server", server.host()}, home);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\nEintrag 'CALLSIGN:' fehlt.\n"
                                        "Hochladen abgebrochen!\n"));
  // Still one request: the refused file never reached the server.
  EXPECT_EQ(server.requestCount(), 1);

  // Once the server is stopped, the connection itself fails. That is exit 1 with its own message,
  // not the upload failure message.
  server.stop();
  const ToolRun unreachable = Vkdrz({"submit", "--cabrillo", good, "--server", server.host()}, home);
  EXPECT_EQ(unreachable.exitCode, 1);
  EXPECT_EQ(unreachable.err, QStringLiteral("Server nicht erreichbar!\nEinsenden abgebrochen!\n"));

  // Exit 2 covers argument errors: a file that does not exist, a stray extra argument, and
  // --server without a value.
  EXPECT_EQ(Vkdrz({"submit", "--cabrillo", dir.path(QStringLiteral("none.LOG"))}, home).exitCode, 2);
  EXPECT_EQ(Vkdrz({"submit", "--cabrillo", good, "extra"}, home).exitCode, 2);
  EXPECT_EQ(Vkdrz({"submit", "--server"}, home).exitCode, 2);
}

TEST_F(SubmitToolTest, ServerTestPassesWithoutFileMarkerAndFailsOnAStoppedServer) {
  // servertest must pass even when the reply carries no file marker.
  server.setUpload(TestHttpServer::Upload::NoFileMarker);
  configure(server.host());
  const ToolRun ok = Vkdrz({"servertest"}, home);
  ASSERT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_TRUE(ok.outText().startsWith(QStringLiteral("Der Verbindungstest zum Log-Server war erfolgreich.")));
  ASSERT_EQ(server.requestCount(), 1);
  // The test upload carries the call TESTCALL, and no TESTCALL.LOG is left in the data folder's
  // Tmp folder afterwards.
  EXPECT_TRUE(server.requests()[0].contains("\r\nCALLSIGN: TESTCALL\r\n"));
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/VelkaKDRZ/Tmp/TESTCALL.LOG")));

  // A stopped server makes servertest exit 1 with its failure message first on stderr.
  server.stop();
  const ToolRun failed = Vkdrz({"servertest"}, home);
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_TRUE(failed.err.startsWith(QStringLiteral("Der Verbindungstest zum Log-Server ist fehlgeschlagen\n")));
}
