/*
 * Drives LogSubmission against a TestHttpServer, with the scripted prompter answering each
 * expected message box in order and failing on any other. SetUp loads the first golden case's log
 * into the session as "Mein Log.VKDRZ" and points the log server setting at the test server, while
 * the hooks record panel texts, folders to open and URLs to open. MnLogEinsenden writes the
 * current log as a Cabrillo file beside it and uploads it; MnLogHochladen and SubmitCabrilloFile
 * check and upload a chosen file; MnLogServerUploadTest sends a built-in test log. Most tests end
 * by checking that the busy depth is back at zero.
 */
#include "core/codepage.h"
#include "core/logrows.h"
#include "core/networkcommand.h"
#include "exchange/exportcommand.h"
#include "net/submission.h"
#include "support/fixtures.h"
#include "support/goldencase.h"
#include "support/logsession.h"
#include "support/testhttpserver.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;
using namespace std::chrono_literals;
using Upload = TestHttpServer::Upload;

namespace {

const QString kAsk = QStringLiteral("Soll das aktuelle Log jetzt eingesendet werden?\n\n"
                                    "Es ist eine Internetverbindung erforderlich!");
const QString kSuccessQuestion = QStringLiteral("Das Log wurde erfolgreich eingesendet.\n\n\n"
                                                "Möchtest du die Liste der eingesendeten Logs im Browser öffnen?");
const QString kUnreachable = QStringLiteral("Server nicht erreichbar!\nEinsenden abgebrochen!");

// Members are built in the order they are declared: s refers to ls.session, and submission is
// built last, with hooks that append to the three lists.
struct SubmissionTest : ::testing::Test {
  LogSession ls;
  Session& s = ls.session;
  TestHttpServer server;
  QStringList panel, folders, urls;
  // The time-outs are short so that the cases with a hanging server end within seconds.
  LogSubmission submission{s,
                           SubmitHooks{[this](const QString& t) { panel << t; },
                                       [this](const QString& f) { folders << f; },
                                       [this](const QString& u) { urls << u; }},
                           HttpTimeouts{1000ms, 1500ms}};

  void SetUp() override {
    // Uses the first golden case folder; LoadCounted fills the store, the districts and the tally
    // from its log and its district list.
    const QString golden = GoldenCaseFolders().value(0);
    QFile::copy(golden + QStringLiteral("log.VKDRZ"), ls.logPath(QStringLiteral("Mein Log.VKDRZ")));
    LoadCounted(ls.logPath(QStringLiteral("Mein Log.VKDRZ")), golden + QStringLiteral("districts.txt"), s.store,
                s.districts, s.tally, ls.prompter);
    s.CurrentLogName = QStringLiteral("Mein Log.VKDRZ");
    // The server setting uses the "SERVER" group while the mail settings use "Server"; both are
    // used as they stand.
    ls.setSetting(QStringLiteral("SERVER"), QStringLiteral("LogServer"), server.host());
    ls.setSetting(QStringLiteral("Server"), QStringLiteral("MailContest"), QStringLiteral("cm@example.org"));
    ls.setSetting(QStringLiteral("Server"), QStringLiteral("MailAuthor"), QStringLiteral("au@example.org"));
  }
  // The Cabrillo file has the log's name with a .log extension in the same folder.
  QString cabrillo() const { return ls.logPath(QStringLiteral("Mein Log.log")); }
  // Submits the records in file order.
  SubmitOutcome submit() { return submission.MnLogEinsenden(FileOrder(s.store)); }
  // The failure text names the file and both mail settings and ends by offering to open the
  // folder.
  QString failure(const QString& file) const {
    return QStringLiteral("Das Hochladen des Logs ist fehlgeschlagen.\n"
                          "Wahrscheinlich blockiert deine Firewall den Upload oder dein Netzwerk lässt es nicht zu.\n"
                          "Bitte versuch es später nochmals.\n\n"
                          "Sollte es dann auch nicht gehen dann sende die Datei,\n") +
           file +
           QStringLiteral("\nan den Contest-Manager (cm@example.org) oder an den Autor (au@example.org) "
                          "mit der Info, daß du Probleme beim Hochladen hast.\n\n"
                          "Möchtest du den Ordner mit der Log-Datei jetzt öffnen?");
  }
};

} // namespace

TEST_F(SubmissionTest, CurrentLogIsWrittenBesideTheLogAndUploaded) {
  // Both questions are Yes/No; answering Yes to the success question is what opens the list of
  // submitted logs.
  ls.prompter.expect(kAsk, Answer::Yes, Icon::Question, Buttons::YesNo);
  ls.prompter.expect(kSuccessQuestion, Answer::Yes, Icon::Information, Buttons::YesNo);
  const SubmitOutcome r = submit();

  EXPECT_EQ(r.result, SubmitResult::Success);
  EXPECT_EQ(r.message, QStringLiteral("Das Log wurde erfolgreich eingesendet."));
  const QByteArray written = ReadBytes(cabrillo());
  // The written file is exactly the session's Cabrillo lines as text-file bytes, and the upload
  // carries those same bytes under its file name.
  EXPECT_EQ(written, TextFileBytes(SessionCabrilloLines(s, FileOrder(s.store))));
  ASSERT_EQ(server.requestCount(), 1);
  EXPECT_EQ(TestHttpServer::UploadedFile(server.requests()[0]), written);
  EXPECT_TRUE(server.requests()[0].contains("filename=\"Mein Log.log\"\r\n"));
  // The panel shows the two steps and then an empty string, which clears it.
  EXPECT_EQ(panel,
            (QStringList{QStringLiteral("Cabrillo erzeugen..."), QStringLiteral("LOG-Hochladen..."), QString()}));
  EXPECT_EQ(urls, QStringList{server.url(QStringLiteral("/cgi-bin/show.cgi"))});
  EXPECT_EQ(ls.prompter.busyDepth, 0);
}

TEST_F(SubmissionTest, UnconfirmedUploadsShowTheFailureAndOfferTheFolder) {
  // Each answer the server can give that does not confirm the upload counts as a failure, even the
  // right digest without the file marker.
  for (const Upload answer : {Upload::WrongMd5, Upload::NoFileMarker, Upload::ErrorPage, Upload::Truncated}) {
    server.setUpload(answer);
    folders.clear();
    ls.prompter.expect(kAsk, Answer::Yes);
    ls.prompter.expect(failure(cabrillo()), Answer::Yes, Icon::Information, Buttons::YesNo);
    EXPECT_EQ(submit().result, SubmitResult::UploadFailed) << int(answer);
    // Answering Yes opens the logs folder, so the file can be sent by other means.
    EXPECT_EQ(folders, QStringList{s.folders.logsFolder}) << int(answer);
    EXPECT_TRUE(QFileInfo::exists(cabrillo())); // the file stays for sending it by mail
  }
  ls.prompter.verify();

  // A server that takes the request and never answers fails within the time-out.
  server.setHang(true);
  ls.prompter.expect(kAsk, Answer::Yes);
  // After the hang the answer is No, so no folder is opened; the panel is still cleared.
  ls.prompter.expect(failure(cabrillo()), Answer::No);
  EXPECT_EQ(submit().result, SubmitResult::UploadFailed);
  EXPECT_TRUE(panel.endsWith(QString()));
  EXPECT_EQ(ls.prompter.busyDepth, 0);
}

TEST_F(SubmissionTest, UnreachableServerStopsBeforeTheUpload) {
  // With the server stopped, the reachability check stops the command before any upload, but the
  // Cabrillo file has already been written.
  server.stop();
  ls.prompter.expect(kAsk, Answer::Yes);
  ls.prompter.expect(kUnreachable, Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(submit().result, SubmitResult::Unreachable);
  EXPECT_TRUE(QFileInfo::exists(cabrillo()));
  EXPECT_EQ(panel.last(), QString());
  EXPECT_EQ(ls.prompter.busyDepth, 0);

  // Answering No to the first question cancels the command with no further prompt.
  ls.prompter.expect(kAsk, Answer::No);
  EXPECT_EQ(submit().result, SubmitResult::Cancelled);
}

// The old Cabrillo file is copied into place first; with no records it is deleted and nothing is
// sent.
TEST_F(SubmissionTest, EmptyLogDeletesTheOldCabrilloFile) {
  TempFolder other;
  const QString old = other.write(QStringLiteral("x.log"), "old");
  QFile::copy(old, cabrillo());
  s.store.Records.clear();
  ls.prompter.expect(kAsk, Answer::Yes);
  ls.prompter.expect(QStringLiteral("Keine Logeinträge vorhanden zu exportieren!\nEinsenden abgebrochen!"), Answer::Ok,
                     Icon::Information, Buttons::Ok);
  EXPECT_EQ(submission.MnLogEinsenden({}).result, SubmitResult::NoEntries);
  EXPECT_FALSE(QFileInfo::exists(cabrillo()));
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(SubmissionTest, ChosenCabrilloFileIsCheckedAndUploaded) {
  TempFolder dir;
  // A valid file is built from the session and saved under a different name in another folder.
  const QByteArray valid = TextFileBytes(SessionCabrilloLines(s, FileOrder(s.store)));
  const QString file = dir.write(QStringLiteral("Fremd.LOG"), valid);
  const QString ask = QStringLiteral("Soll das Cabrillo-Log wirklich eingesendet werden?\n\n"
                                     "Es ist eine Internetverbindung erforderlich!");

  ls.prompter.expectOpenFile(file);
  ls.prompter.expect(ask, Answer::Yes, Icon::Question, Buttons::YesNo);
  // Answering No to the success question opens no URL, which is why urls stays empty.
  ls.prompter.expect(kSuccessQuestion, Answer::No);
  EXPECT_EQ(submission.MnLogHochladen().result, SubmitResult::Success);
  EXPECT_EQ(TestHttpServer::UploadedFile(server.requests().at(0)), valid);
  // The dialog's folder is remembered for the next time.
  EXPECT_EQ(submission.lastCabrilloFolder(), dir.path());
  EXPECT_TRUE(urls.isEmpty());

  // The right checksum without the file marker is a failed upload of a log.
  server.setUpload(Upload::NoFileMarker);
  ls.prompter.expect(ask, Answer::Yes);
  ls.prompter.expect(failure(file), Answer::No);
  EXPECT_EQ(submission.SubmitCabrilloFile(file, true).result, SubmitResult::UploadFailed);

  // A file that fails the check is not sent.
  QByteArray broken = valid;
  // An X in front of the location value makes it invalid, so the check refuses it before anything
  // is sent.
  broken.replace("LOCATION: ", "LOCATION: X");
  const QString brokenFile = dir.write(QStringLiteral("Kaputt.LOG"), broken);
  ls.prompter.expect(ask, Answer::Yes);
  ls.prompter.expect(
      QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\nBezirk ungültig!\nHochladen abgebrochen!"), Answer::Ok,
      Icon::Information, Buttons::Ok);
  EXPECT_EQ(submission.SubmitCabrilloFile(brokenFile, true).result, SubmitResult::CheckFailed);

  // An empty file has no checksum.
  const QString empty = dir.write(QStringLiteral("Leer.LOG"), {});
  ls.prompter.expect(ask, Answer::Yes);
  ls.prompter.expect(QStringLiteral("keine Daten zum MD5Sum berechnen übergeben\n\nHochladen abgebrochen\n"
                                    "Bitte dem Autor diese Fehlermeldung mitteilen."),
                     Answer::Ok, Icon::None, Buttons::Ok);
  EXPECT_EQ(submission.SubmitCabrilloFile(empty, true).result, SubmitResult::ChecksumError);
  // Only the valid file and the one answered without the file marker reached the server; the
  // broken and the empty file never did.
  EXPECT_EQ(server.requestCount(), 2);
  EXPECT_EQ(ls.prompter.busyDepth, 0);

  // The dialog starts in the logs folder; cancelling it ends the command.
  LogSubmission fresh(s);
  ls.prompter.expectOpenFile(QString());
  EXPECT_EQ(fresh.MnLogHochladen().result, SubmitResult::Cancelled);
  EXPECT_EQ(fresh.lastCabrilloFolder(), s.folders.logsFolder);
}

TEST_F(SubmissionTest, ConnectionTestSendsTheBuiltInLog) {
  // The built-in test log must arrive byte for byte, and its call_sign field carries TESTCALL.
  const QByteArray testLog =
      "START-OF-LOG:  3.0\r\nCALLSIGN: TESTCALL\r\nCATEGORY-OPERATOR: SINGLE-OP\r\nCATEGORY -OVERLAY: OM\r\n"
      "CATEGORY -POWER: LOW\r\nCATEGORY: LOW-POWER MIX\r\nCLAIMED-SCORE: 3\r\nCONTEST: KDRW 80/40m\r\n"
      "CREATED-BY: VelkaKDRW v0.0.00, 2012 by QZ9VLK\r\nEMAIL: cm@example.org\r\nLOCATION: BR\r\nNAME: Testname\r\n"
      "ADDRESS:\r\nADDRESS -POSTALCODE:\r\nADDRESS -CITY:\r\nOPERATORS: QZ9VLK\r\nSOAPBOX:\r\n"
      "QSO:  3700 PH 2012-05-01 1500 2 TESTCALL      59  BR TESTCALL      59  BR\r\nEND-OF-LOG:\r\n";
  const QString testFile = s.folders.tmpFolder + QStringLiteral("TESTCALL.LOG");
  const QString passed = QStringLiteral("Der Verbindungstest zum Log-Server war erfolgreich.\n"
                                        "Das Einsenden der Logs sollte ohne Probleme funktionieren.");
  const QString failed = QStringLiteral("Der Verbindungstest zum Log-Server ist fehlgeschlagen\n\nMögliche Ursachen "
                                        "sind:\n\nLog-Server im Moment nicht erreichbar\nKeine Internetverbindung\n"
                                        "Firewall blockiert PING\nFirewall blockiert HTTP-Upload");

  // The test log needs no file marker in the answer.
  for (const Upload answer : {Upload::RightMd5, Upload::NoFileMarker}) {
    server.setUpload(answer);
    ls.prompter.expect(passed, Answer::Ok, Icon::Information, Buttons::Ok);
    EXPECT_EQ(submission.MnLogServerUploadTest().result, SubmitResult::Success);
  }
  ASSERT_EQ(server.requestCount(), 2);
  EXPECT_EQ(TestHttpServer::UploadedFile(server.requests()[0]), testLog);
  EXPECT_TRUE(server.requests()[0].endsWith("\r\nTESTCALL\r\n--===<<AaB03x9tujGKXdZFeYMYyxbR8K72>>===--"));
  // The temporary test file is removed after each run, whether the test passed or failed.
  EXPECT_FALSE(QFileInfo::exists(testFile));

  for (const Upload answer : {Upload::WrongMd5, Upload::ErrorPage}) {
    server.setUpload(answer);
    ls.prompter.expect(failed, Answer::Ok, Icon::Critical, Buttons::Ok);
    EXPECT_EQ(submission.MnLogServerUploadTest().result, SubmitResult::UploadFailed);
    EXPECT_FALSE(QFileInfo::exists(testFile));
  }
  server.stop();
  ls.prompter.expect(failed, Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(submission.MnLogServerUploadTest().result, SubmitResult::UploadFailed);
  EXPECT_FALSE(QFileInfo::exists(testFile));
  EXPECT_EQ(ls.prompter.busyDepth, 0);
}

// Without stored settings the defaults are used; a host with a port is kept as it is, and
// ServerUrl only puts the scheme in front.
TEST(ServerSettings, DefaultsAndHostWithPort) {
  LogSession ls;
  const ServerSettings d = ServerSettings::Read(ls.session.settings);
  EXPECT_EQ(d.logServer, ServerSettings::DefaultLogServer());
  EXPECT_EQ(d.mailContest, ServerSettings::DefaultMailContest());
  ls.setSetting(QStringLiteral("SERVER"), QStringLiteral("LogServer"), QStringLiteral("logs.example.org:8080"));
  EXPECT_EQ(ServerSettings::Read(ls.session.settings).logServer, QStringLiteral("logs.example.org:8080"));
  EXPECT_EQ(ServerSettings::Read(ls.session.settings).mailAuthor, ServerSettings::DefaultMailAuthor());
  EXPECT_EQ(ServerUrl(QStringLiteral("logs.example.org:8080"), QStringLiteral("/cgi-bin/show.cgi")),
            QStringLiteral("http://logs.example.org:8080/cgi-bin/show.cgi"));
  // Only the last extension is replaced, so dots in folder names and in the base name stay.
  EXPECT_EQ(SubmissionCabrilloPath(QStringLiteral("/a/b.c/Log.1.VKDRZ")), QStringLiteral("/a/b.c/Log.1.log"));
  EXPECT_EQ(ls.prompter.beeps, 0);
}

// While the first upload hangs, every 100 ms tick that comes after the server has its request
// tries two more commands; each must be cancelled at once, with no prompt and no request. After
// two ticks, which give four results, the server is released and the first upload completes.
TEST_F(SubmissionTest, NoSecondNetworkCommandStartsWhileOneWaitsForTheServer) {
  // The first upload waits for the server; timers keep firing meanwhile and
  // each tries another command.
  server.setHang(true);
  std::vector<SubmitResult> nested;
  int requestsSeen = -1;
  QTimer tick;
  tick.setInterval(100);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (server.requestCount() == 0)
      return;
    // Records the request count at the first tick that sees a request; the count must not grow
    // afterwards.
    if (requestsSeen < 0)
      requestsSeen = server.requestCount();
    nested.push_back(
        submission.SubmitLog(ls.logPath(QStringLiteral("Mein Log.VKDRZ")), FileOrder(s.store), false).result);
    nested.push_back(submission.MnLogServerUploadTest().result);
    if (nested.size() >= 4) {
      tick.stop();
      server.setHang(false);
    }
  });
  tick.start();
  ls.prompter.expect(kAsk, Answer::Yes, Icon::Question, Buttons::YesNo);
  // Released by the timer, the server answers the first upload.
  ls.prompter.expect(kSuccessQuestion, Answer::No);
  // Only the first upload's two prompts are expected, so any prompt from a nested command would
  // fail the test.
  EXPECT_EQ(submit().result, SubmitResult::Success);
  EXPECT_EQ(nested, (std::vector<SubmitResult>(4, SubmitResult::Cancelled)));
  EXPECT_EQ(server.requestCount(), requestsSeen);
  EXPECT_FALSE(NetworkCommandRunning());
  // Once it has ended the next one runs.
  ls.prompter.expect(kSuccessQuestion, Answer::No);
  // With false no confirmation question is asked; only the success question is expected.
  EXPECT_EQ(submission.SubmitLog(ls.logPath(QStringLiteral("Mein Log.VKDRZ")), FileOrder(s.store), false).result,
            SubmitResult::Success);
}
