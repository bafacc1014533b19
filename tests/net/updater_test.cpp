/*
 * Runs Updater end to end against a local HTTP server. The UpdateTest fixture publishes each file
 * together with a .sig made by its own SigningKey, then appends a matching line to the list, which
 * it serves again and signs again after every file. A test calls check(), which fetches and
 * verifies the list and reports the offers, and then install() with one tick per offered entry.
 * The scripted prompter is told in advance which messages to expect. Results are read back from
 * the data folder, the version settings, the temporary folder and the server's request log.
 */
#include "net/updater.h"
#include "support/logsession.h"
#include "support/signingkey.h"
#include "support/testhttpserver.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Server folder that holds the list, each file and each file's .sig.
const QString kPath = QStringLiteral("/export/nmvrk/download/KDRZ/velkakdrz/");

// Hex from toHex, the checksum form the list lines carry unless a test passes another one.
QString Md5(const QByteArray& b) {
  return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

// The update server: files published with their list line and signed with the
// test's own key, which the updaters trust.
struct UpdateTest : ::testing::Test {
  LogSession t;
  TestHttpServer server;
  SigningKey key;
  // The list starts with a comment line and grows with each publish; tests that set it to empty
  // start a fresh one.
  QByteArray list = "; VelkaKDRZ Updates\r\n";
  // Filled by the replaceProgram hook of updaters made with updater(); when it stays empty, no
  // program replacement was asked for.
  std::vector<ReplacementScript> scripts;

  void SetUp() override {
    // The updater finds its server through the SERVER/UpdateServer setting; the program name
    // decides which .BIN entry counts as the program build.
    t.setSetting(QStringLiteral("SERVER"), QStringLiteral("UpdateServer"), server.host());
    t.session.folders.programName = QStringLiteral("VelkaKDRZ");
  }
  // Publishes a file; the list line can name another size or checksum.
  void publish(const QString& name, const QByteArray& bytes, int version, std::optional<int> size = {},
               std::optional<QString> checksum = {}) {
    // The file is served under the trimmed name while the list line keeps the name as given, so a
    // padded name also checks that the updater trims.
    server.serve(kPath + name.trimmed(), bytes);
    server.serve(kPath + name.trimmed() + QStringLiteral(".sig"), key.sign(bytes));
    // The version is zero-padded to seven digits, e.g. 100003 becomes 0100003; size and checksum
    // default to those of the real bytes.
    list += (name + QStringLiteral("|%1|24042026|%2|%3|neu\r\n")
                        .arg(version, 7, 10, QLatin1Char('0'))
                        .arg(size.value_or(int(bytes.size())))
                        .arg(checksum.value_or(Md5(bytes))))
                .toLatin1();
    // Each publish signs the whole list again, so the list signature fits its current bytes.
    serveList(list);
  }
  // The list, signed as the author signs it.
  void serveList(const QByteArray& bytes) {
    server.serve(kPath + QStringLiteral("VKDRZUpd.txt"), bytes);
    server.serve(kPath + QStringLiteral("VKDRZUpd.txt.sig"), key.sign(bytes));
  }
  // Each updater reports program version 100000, checks signatures against the fixture key, and
  // records replacement scripts as a success instead of running them.
  Updater updater(bool splash = false) {
    Updater u(t.session, splash);
    u.programVersion = 100000;
    u.publicKey = key.publicKey();
    u.replaceProgram = [this](const ReplacementScript& s) {
      scripts.push_back(s);
      return true;
    };
    return u;
  }
  QString data(const QString& name) const { return t.session.folders.dataFolder + name; }
  // An empty result means no version is recorded for that file.
  QString version(const QString& file) const { return t.setting(file.toUpper(), QStringLiteral("Version")); }
  void expectOffered() { t.prompter.expect(UpdatesAvailableText(), Answer::Ok, Icon::Information, Buttons::Ok); }
  void expectDone() { t.prompter.expect(UpdatesDoneText(), Answer::Ok, Icon::Information, Buttons::Ok); }
};

// Polls every 20 ms for at most 10 seconds, for effects of a process that runs on its own; returns
// false on timeout.
bool WaitFor(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(20);
  }
  return true;
}

} // namespace

TEST_F(UpdateTest, InstallsTheTickedFilesWithLowerCaseChecksumsAndRecordsTheirVersions) {
  publish(QStringLiteral("Info.txt"), "Neue Info\r\n", 100003, {}, Md5("Neue Info\r\n").toLower());
  publish(QStringLiteral(" bez_koord.txt "), "AM;1;2;Amstetten;3;\r\n", 100002);
  publish(QStringLiteral("OeCallList.txt"), "OE1AAA\r\n", 100001);
  // OeCallList.txt already has its published version, so only Info.txt and bez_koord.txt are
  // offered, as indexes 0 and 1.
  t.setSetting(QStringLiteral("OECALLLIST.TXT"), QStringLiteral("Version"), QStringLiteral("100001"));

  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  ASSERT_EQ(u.offers(), (std::vector<int>{0, 1}));
  EXPECT_EQ(u.caption(0), QStringLiteral("Datei:   Info.txt\r\nVersion:   100003\r\nGröße:   11 Bytes\r\n"
                                         "Datum:   24.04.2026\r\nInfo:   neu"));
  // The fetched list is not left behind in the temporary folder after the check.
  EXPECT_FALSE(QFileInfo::exists(t.session.folders.tmpFolder + "VKDRZUpd.txt"));

  expectDone();
  // One tick per offered entry, in the order of offers().
  EXPECT_EQ(u.install({true, true}), Updater::InstallResult::Close);
  EXPECT_EQ(ReadBytes(data("Info.txt")), "Neue Info\r\n");
  EXPECT_EQ(ReadBytes(data("bez_koord.txt")), "AM;1;2;Amstetten;3;\r\n");
  EXPECT_EQ(version("Info.txt"), "100003");
  EXPECT_EQ(version("bez_koord.txt"), "100002");
  // -1 after an install that put no program build in place; after the later check that finds
  // nothing it reads 0.
  EXPECT_EQ(u.RestartNeeded, -1);
  EXPECT_TRUE(QDir(t.session.folders.tmpFolder).isEmpty());
  EXPECT_TRUE(scripts.empty());

  // Now nothing is newer: the window closes with its message, or silently at start.
  t.prompter.expect(UpdateNothingNewText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(u.check(), Updater::CheckResult::Close);
  EXPECT_EQ(u.RestartNeeded, 0);
  // In splash mode the same result comes without a message, as no further prompt is queued.
  EXPECT_EQ(updater(true).check(), Updater::CheckResult::Close);
}

TEST_F(UpdateTest, OnlyTickedFilesAreFetchedAndNothingTickedIsRefused) {
  publish(QStringLiteral("Info.txt"), "a", 100003);
  publish(QStringLiteral("bez_koord.txt"), "b", 100003);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateNothingTickedText(), Answer::Ok, Icon::Information, Buttons::Ok);
  // With nothing ticked, install shows a message, returns Nothing and leaves the updater ready for
  // another install.
  EXPECT_EQ(u.install({false, false}), Updater::InstallResult::Nothing);
  expectDone();
  EXPECT_EQ(u.install({false, true}), Updater::InstallResult::Close);
  EXPECT_FALSE(QFileInfo::exists(data("Info.txt")));
  EXPECT_TRUE(QFileInfo::exists(data("bez_koord.txt")));
  EXPECT_EQ(version("Info.txt"), "");
}

TEST_F(UpdateTest, ABadChecksumStopsTheInstallationAndKeepsWhatCameBefore) {
  publish(QStringLiteral("Info.txt"), "gut", 100003);
  // The list gives the checksum of other bytes for the second file; installation stops there,
  // keeps the first file's version and never reaches the third.
  publish(QStringLiteral("bez_koord.txt"), "kaputt", 100003, {}, Md5("anders"));
  publish(QStringLiteral("OeCallList.txt"), "gut", 100003);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateBadChecksumText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(u.install({true, true, true}), Updater::InstallResult::Stopped);
  EXPECT_EQ(version("Info.txt"), "100003");
  EXPECT_EQ(version("bez_koord.txt"), "");
  EXPECT_FALSE(QFileInfo::exists(data("bez_koord.txt")));
  EXPECT_FALSE(QFileInfo::exists(data("OeCallList.txt")));
}

TEST_F(UpdateTest, AnEmptyDownloadNeverMatches) {
  publish(QStringLiteral("Info.txt"), "", 100003);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  // The list checksum is the MD5 of the empty bytes, yet a no-data message still comes before the
  // bad-checksum message.
  t.prompter.expect(UpdateChecksumNoDataText(), Answer::Ok);
  t.prompter.expect(UpdateBadChecksumText(), Answer::Ok, Icon::Critical);
  EXPECT_EQ(u.install({true}), Updater::InstallResult::Stopped);
  EXPECT_EQ(version("Info.txt"), "");
}

TEST_F(UpdateTest, TheVersionIsRecordedOnlyWhenTheCopySucceeded) {
  publish(QStringLiteral("Info.txt"), "neu", 100003);
  publish(QStringLiteral("bez_koord.txt"), "neu", 100003);
  // A folder where the file should go: the copy into the data folder fails.
  QDir().mkpath(data("Info.txt"));
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateCopyFailedText(QStringLiteral("Info.txt")), Answer::Ok, Icon::Critical);
  expectDone();
  EXPECT_EQ(u.install({true, true}), Updater::InstallResult::Close);
  EXPECT_EQ(version("Info.txt"), "");
  EXPECT_EQ(version("bez_koord.txt"), "100003");
  EXPECT_TRUE(QFileInfo(data("Info.txt")).isDir());
  // Offered again at the next check.
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  // The file whose copy failed is the only offer on the next check.
  EXPECT_EQ(u.offers(), std::vector<int>{0});
}

TEST_F(UpdateTest, ADownloadLargerThanTheListSaysIsCutOffAndSkipped) {
  // The server sends 200 KiB while the list says 100 bytes; the download fails, leaves no
  // temporary file, and the next file is still installed.
  publish(QStringLiteral("Info.txt"), QByteArray(200 * 1024, 'x'), 100003, 100);
  publish(QStringLiteral("bez_koord.txt"), "neu", 100003);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateDownloadFailedText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  expectDone();
  EXPECT_EQ(u.install({true, true}), Updater::InstallResult::Close);
  EXPECT_FALSE(QFileInfo::exists(data("Info.txt")));
  EXPECT_FALSE(QFileInfo::exists(t.session.folders.tmpFolder + "Info.txt"));
  EXPECT_EQ(version("bez_koord.txt"), "100003");
}

TEST_F(UpdateTest, NamesThatAreNoPlainFileAreRefusedAndNothingIsWrittenOutside) {
  publish(QStringLiteral("../../.profile"), "boese", 100003);
  publish(QStringLiteral("Info.txt"), "gut", 100003);
  Updater u = updater();
  // The refusal comes during the check, before the offer, and the refused entry is dropped from
  // entries().
  t.prompter.expect(UpdateNameRefusedText(QStringLiteral("../../.profile")), Answer::Ok, Icon::Critical);
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  ASSERT_EQ(u.entries().size(), 1u);
  expectDone();
  EXPECT_EQ(u.install({true}), Updater::InstallResult::Close);
  EXPECT_FALSE(QFileInfo::exists(t.dir.path(QStringLiteral(".profile"))));
  // The request log shows that the refused name was never fetched.
  for (const QByteArray& r : server.requests())
    EXPECT_FALSE(r.contains("profile")) << r.toStdString();
}

TEST_F(UpdateTest, AnOlderProgramBuildIsCopiedWithoutRestart) {
  // Program versions 100000 and 99999 are not above programVersion 100000, so the build is only
  // copied into the data folder and no script is made.
  for (const int v : {100000, 99999}) {
    SCOPED_TRACE(v);
    t.setSetting(QStringLiteral("VELKAKDRZ.BIN"), QStringLiteral("Version"), QString::number(v - 1));
    publish(QStringLiteral("VelkaKDRZ.BIN"), "build " + QByteArray::number(v), v);
    Updater u = updater();
    expectOffered();
    ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
    expectDone();
    EXPECT_EQ(u.install({true}), Updater::InstallResult::Close);
    EXPECT_EQ(version("VelkaKDRZ.BIN"), QString::number(v));
    EXPECT_TRUE(QFileInfo::exists(data("VelkaKDRZ.BIN")));
    EXPECT_EQ(u.RestartNeeded, -1);
    EXPECT_TRUE(scripts.empty());
    // A fresh list, so the second round lists only its own build.
    list = "";
  }
}

TEST_F(UpdateTest, ANewerProgramBuildIsPutInPlaceByTheScriptAndEndsTheProgram) {
  // The running program is a stand-in in the data folder; the new build records its start.
  const QString marker = t.dir.path(QStringLiteral("gestartet"));
  // Both builds append a word to the marker file, so its content shows which build was started.
  const QByteArray oldBuild = "#!/bin/sh\necho alt >> '" + QFile::encodeName(marker) + "'\n";
  const QByteArray newBuild = "#!/bin/sh\necho neu >> '" + QFile::encodeName(marker) + "'\n";
  t.dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ"), oldBuild);
  QFile::setPermissions(data("VelkaKDRZ"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  publish(QStringLiteral("Info.txt"), "vorher", 100003);
  // The build sits between two other files; installation ends after it, so bez_koord.txt is not
  // installed this time.
  publish(QStringLiteral("VelkaKDRZ.BIN"), newBuild, 100001);
  publish(QStringLiteral("bez_koord.txt"), "nachher", 100003);

  QProcess running;
  // A short sleep gives the updater a live process id that ends after 0.3 seconds.
  running.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
  ASSERT_TRUE(running.waitForStarted());
  Updater u = updater();
  u.programPid = running.processId();
  // Unlike the fixture's recorder, this hook writes and starts the real replacement script.
  u.replaceProgram = [](const ReplacementScript& s) { return s.write() && s.start(); };

  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateMustRestartText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(u.install({true, true, true}), Updater::InstallResult::EndProgram);
  EXPECT_EQ(version("Info.txt"), "100003");
  EXPECT_EQ(version("VelkaKDRZ.BIN"), "100001");
  EXPECT_EQ(version("bez_koord.txt"), "");
  EXPECT_TRUE(QFileInfo::exists(data("VelkaKDRZ.bin.sh")));
  running.waitForFinished();

  // Only "neu" in the marker: the new build was started and the old one was not.
  ASSERT_TRUE(WaitFor([&] { return ReadBytes(marker) == "neu\n"; })) << ReadBytes(marker).toStdString();
  EXPECT_EQ(ReadBytes(data("VelkaKDRZ")), newBuild);
  EXPECT_TRUE(QFileInfo(data("VelkaKDRZ")).isExecutable());
  // The script deletes itself, and the downloaded .BIN is no longer in the data folder afterwards.
  EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(data("VelkaKDRZ.bin.sh")); }));
  EXPECT_FALSE(QFileInfo::exists(data("VelkaKDRZ.BIN")));

  // The entry after the build is offered again at the next check.
  Updater next = updater();
  // A new updater at the new program version sees the build as current, so bez_koord.txt is the
  // one offer left.
  next.programVersion = 100001;
  expectOffered();
  ASSERT_EQ(next.check(), Updater::CheckResult::Offered);
  ASSERT_EQ(next.offers().size(), 1u);
  EXPECT_EQ(next.entries()[size_t(next.offers()[0])].file(), "bez_koord.txt");
}

// Someone on the way hands out other bytes with a list whose size and checksum
// fit them: only the signature tells. Nothing of a refused file is written.
TEST_F(UpdateTest, FilesWithoutTheAuthorsSignatureAreRefusedAndNothingIsWritten) {
  const QByteArray genuine = "#!/bin/sh\necho echt\n";
  const QByteArray forged = "#!/bin/sh\necho boese\n";
  const SigningKey other;
  struct Case {
    const char* what;
    QString file;
    std::function<void(const QString& path)> tamper; // on the server, after publishing `forged`
  };
  // Each tamper replaces the .sig served for the forged bytes: the signature of other bytes, none
  // at all, one made with another key, or one cut to 63 bytes.
  const Case cases[] = {
      {"forged program, genuine file's signature", QStringLiteral("VelkaKDRZ.BIN"),
       [&](const QString& p) { server.serve(p + ".sig", key.sign(genuine)); }},
      {"program without signature", QStringLiteral("VelkaKDRZ.BIN"),
       [&](const QString& p) { server.serve(p + ".sig", {}); }},
      {"program signed with another key", QStringLiteral("VelkaKDRZ.BIN"),
       [&](const QString& p) { server.serve(p + ".sig", other.sign(forged)); }},
      {"signature of another file", QStringLiteral("VelkaKDRZ.BIN"),
       [&](const QString& p) { server.serve(p + ".sig", key.sign("Info neu\r\n")); }},
      {"signature cut short", QStringLiteral("VelkaKDRZ.BIN"),
       [&](const QString& p) { server.serve(p + ".sig", key.sign(forged).left(63)); }},
      {"forged district file", QStringLiteral("bez_koord.txt"),
       [&](const QString& p) { server.serve(p + ".sig", key.sign("AM;1;2;Amstetten;3;\r\n")); }},
      {"forged map", QStringLiteral("BZ_Karte.gif"),
       [&](const QString& p) { server.serve(p + ".sig", other.sign(forged)); }},
      {"Info.txt without signature", QStringLiteral("Info.txt"),
       [&](const QString& p) { server.serve(p + ".sig", {}); }},
  };
  // An Info.txt already in the data folder must stay unchanged when a tampered Info.txt is
  // refused.
  t.dir.write(QStringLiteral("home/VelkaKDRZ/Info.txt"), "alt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    list = "";
    // The good file comes first, so its install is kept while the refused one stops the run.
    publish(QStringLiteral("OeCallList.txt"), "OE1AAA\r\n", 100003); // a good file before it
    publish(c.file, forged, 100003);
    c.tamper(kPath + c.file);
    Updater u = updater();
    expectOffered();
    ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
    t.prompter.expect(UpdateBadSignatureText(c.file), Answer::Ok, Icon::Critical, Buttons::Ok);
    EXPECT_EQ(u.install({true, true}), Updater::InstallResult::Stopped);
    EXPECT_TRUE(t.prompter.allShown());

    EXPECT_EQ(version("OeCallList.txt"), "100003");
    EXPECT_EQ(version(c.file), "");
    EXPECT_EQ(ReadBytes(data("Info.txt")), "alt");
    // Info.txt is left out of this check because the data folder already holds the old copy.
    EXPECT_FALSE(QFileInfo::exists(data(c.file)) && c.file != QStringLiteral("Info.txt"));
    EXPECT_TRUE(QDir(t.session.folders.tmpFolder).isEmpty())
        << QDir(t.session.folders.tmpFolder).entryList().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(data("VelkaKDRZ.bin.sh")));
    EXPECT_TRUE(scripts.empty());
    // Resetting the good file's version makes it offered again in the next round.
    t.setSetting(QStringLiteral("OECALLLIST.TXT"), QStringLiteral("Version"), QStringLiteral("0"));
  }
}

TEST_F(UpdateTest, AGenuineProgramBuildSignedByTheAuthorIsInstalled) {
  publish(QStringLiteral("VelkaKDRZ.BIN"), "#!/bin/sh\necho neu\n", 100001);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  t.prompter.expect(UpdateMustRestartText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(u.install({true}), Updater::InstallResult::EndProgram);
  // With the recording hook, the build stays in the data folder as .BIN and exactly one script is
  // recorded.
  EXPECT_EQ(ReadBytes(data("VelkaKDRZ.BIN")), "#!/bin/sh\necho neu\n");
  EXPECT_EQ(scripts.size(), 1u);
  // The signature was fetched from beside the file and is not left behind.
  bool fetched = false;
  for (const QByteArray& r : server.requests())
    fetched = fetched || r.startsWith("GET " + kPath.toLatin1() + "VelkaKDRZ.BIN.sig ");
  EXPECT_TRUE(fetched);
  EXPECT_FALSE(QFileInfo::exists(t.session.folders.tmpFolder + "VelkaKDRZ.BIN.sig"));
}

TEST(UpdateSignature, TheBuiltInKeyIsAKeyAndVerifiesOnlyItsOwnSignatures) {
  // The built-in key has the expected length, but a signature from a fresh test key does not
  // verify under it.
  EXPECT_EQ(BuiltInUpdatePublicKey().size(), kUpdatePublicKeyBytes);
  const SigningKey key;
  const QByteArray sig = key.sign("Daten");
  EXPECT_TRUE(VerifyUpdateSignature("Daten", sig, key.publicKey()));
  EXPECT_FALSE(VerifyUpdateSignature("Daten", sig, BuiltInUpdatePublicKey()));
  EXPECT_FALSE(VerifyUpdateSignature("Daten!", sig, key.publicKey()));
  // A signature with one extra byte, a key cut to 31 bytes, or a signature that is not the key's
  // own each fail.
  EXPECT_FALSE(VerifyUpdateSignature("Daten", sig + "x", key.publicKey()));
  EXPECT_FALSE(VerifyUpdateSignature("Daten", sig, key.publicKey().left(31)));
  EXPECT_FALSE(VerifyUpdateSignature("Daten", QByteArray(64, '\0'), key.publicKey()));
}

// The author's tool signs with a key made by openssl; the program accepts what
// it signed, under that key only.
TEST(UpdateSignature, SignUpdateSignsAFolderTheProgramAccepts) {
  TempFolder dir;
  const QString keyFile = dir.path(QStringLiteral("key.pem"));
  const QString tool = QStringLiteral(VK_SOURCE_DIR "/packaging/sign-update");
  QProcess p;
  // --new-key writes a PEM key and prints the public key as comma-separated 0x bytes on its last
  // line, which the loop turns back into raw bytes.
  p.start(tool, {QStringLiteral("--new-key"), keyFile});
  ASSERT_TRUE(p.waitForFinished(20000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  // The printed public key, as the bytes of the constant in the code.
  QByteArray pub;
  for (const QByteArray& b : p.readAllStandardOutput().trimmed().split('\n').last().split(','))
    if (const QByteArray h = b.trimmed(); h.startsWith("0x"))
      pub += char(h.mid(2).toInt(nullptr, 16));
  ASSERT_EQ(pub.size(), kUpdatePublicKeyBytes);

  QDir().mkpath(dir.path(QStringLiteral("upd")));
  dir.write(QStringLiteral("upd/VelkaKDRZ.BIN"), QByteArray(300000, 'b'));
  dir.write(QStringLiteral("upd/Info.txt"), "Info\r\n");
  // Signing a folder puts a .sig next to each file; each verifies under the new key and not under
  // the built-in one.
  p.start(tool, {QStringLiteral("-k"), keyFile, dir.path(QStringLiteral("upd"))});
  ASSERT_TRUE(p.waitForFinished(20000));
  ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  for (const char* f : {"upd/VelkaKDRZ.BIN", "upd/Info.txt"}) {
    const QString file = dir.path(QString::fromLatin1(f));
    EXPECT_TRUE(VerifyUpdateFile(file, file + ".sig", pub)) << f;
    EXPECT_FALSE(VerifyUpdateFile(file, file + ".sig", BuiltInUpdatePublicKey())) << f;
  }
  // A signature fits only its own file: Info.txt fails against the build's .sig.
  EXPECT_FALSE(VerifyUpdateFile(dir.path(QStringLiteral("upd/Info.txt")),
                                dir.path(QStringLiteral("upd/VelkaKDRZ.BIN.sig")), pub));

  // A key inside the repository is refused.
  p.start(tool, {QStringLiteral("-k"), QStringLiteral(VK_SOURCE_DIR "/README.md"), dir.path(QStringLiteral("upd"))});
  ASSERT_TRUE(p.waitForFinished(20000));
  // The tool exits with 2 when the key file lies inside the source tree.
  EXPECT_EQ(p.exitCode(), 2);

  // A folder with an empty file is not signed in part: it says which, in German.
  QDir().mkpath(dir.path(QStringLiteral("leer")));
  dir.write(QStringLiteral("leer/Info.txt"), "Info\r\n");
  dir.write(QStringLiteral("leer/VKDRZUpd.txt"), "");
  p.start(tool, {QStringLiteral("-k"), keyFile, dir.path(QStringLiteral("leer"))});
  ASSERT_TRUE(p.waitForFinished(20000));
  // With an empty list file the tool exits with 2, names the empty file on stderr and writes no
  // .sig at all.
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("VKDRZUpd.txt ist leer")));
  EXPECT_EQ(QDir(dir.path(QStringLiteral("leer"))).entryList(QDir::Files),
            QStringList({QStringLiteral("Info.txt"), QStringLiteral("VKDRZUpd.txt")}));

  // -h shows the usage.
  p.start(tool, {QStringLiteral("-h")});
  ASSERT_TRUE(p.waitForFinished(20000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(p.readAllStandardOutput().contains("sign-update [-k KEY.pem] FOLDER"));
}

TEST_F(UpdateTest, CheckFailuresInListAndSplashMode) {
  // The list is missing on the server.
  t.prompter.expect(UpdateDownloadFailedText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  // Nothing is published yet, so fetching the list fails in both modes.
  EXPECT_EQ(updater().check(), Updater::CheckResult::Failed);
  t.prompter.expect(UpdateDownloadFailedText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(updater(true).check(), Updater::CheckResult::Failed);

  // A list line with a bad version: the common error box; Cancel leaves the check.
  serveList("Info.txt|neu|24042026|3|abc|x\r\n");
  // Cancel in the error box ends the check as Failed.
  t.prompter.expectErrorBox(Answer::Cancel, QStringLiteral("Typen unverträglich"));
  EXPECT_EQ(updater().check(), Updater::CheckResult::Failed);

  // An empty list: nothing to do.
  serveList("; leer\r\n");
  t.prompter.expect(UpdateNothingNewText(), Answer::Ok);
  EXPECT_EQ(updater().check(), Updater::CheckResult::Close);

  // A list the author did not sign (here: one offering a newer build over the
  // signature of the empty list) is refused before anything of it is read.
  server.serve(kPath + QStringLiteral("VKDRZUpd.txt"),
               "VelkaKDRZ.BIN|9900000|24042026|3|" + Md5("neu").toLatin1() + "|neu\r\n");
  t.prompter.expect(UpdateListBadSignatureText(QStringLiteral("VKDRZUpd.txt")), Answer::Ok, Icon::Critical,
                    Buttons::Ok);
  EXPECT_EQ(updater().check(), Updater::CheckResult::Failed);
  // An empty signature fails the same way.
  server.serve(kPath + QStringLiteral("VKDRZUpd.txt.sig"), {});
  t.prompter.expect(UpdateListBadSignatureText(QStringLiteral("VKDRZUpd.txt")), Answer::Ok, Icon::Critical,
                    Buttons::Ok);
  EXPECT_EQ(updater().check(), Updater::CheckResult::Failed);

  // The server does not answer: a message in list mode only; the window closes.
  server.stop();
  // An unreachable server shows the message outside splash mode only, and both modes return Close.
  t.prompter.expect(UpdateServerUnreachableText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(updater().check(), Updater::CheckResult::Close);
  EXPECT_EQ(updater(true).check(), Updater::CheckResult::Close);
}

TEST_F(UpdateTest, TheServerGoneAtInstallationInstallsNothing) {
  publish(QStringLiteral("Info.txt"), "neu", 100003);
  Updater u = updater();
  expectOffered();
  ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
  // Stopping the server after the check makes install report it unreachable and return Nothing.
  server.stop();
  t.prompter.expect(UpdateServerUnreachableText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(u.install({true}), Updater::InstallResult::Nothing);
  EXPECT_EQ(version("Info.txt"), "");
}

TEST(UpdateMenu, AsksFirstAndEndsTheProgramWhenARestartIsNeeded) {
  struct Case {
    Answer answer;
    UpdateOutcome outcome;
    bool opened;
    bool end;
  };
  // No or Cancel never opens the window; after Yes, the program ends when the outcome's first
  // field is -1 or its second is true.
  const Case cases[] = {{Answer::No, {-1, false}, false, false},
                        {Answer::Cancel, {-1, false}, false, false},
                        {Answer::Yes, {0, false}, true, false},
                        {Answer::Yes, {-1, false}, true, true},
                        {Answer::Yes, {0, true}, true, true}};
  for (const Case& c : cases) {
    ScriptedPrompter p;
    p.expect(UpdateMenuQuestionText(), c.answer, Icon::Information, Buttons::YesNoCancel);
    bool opened = false;
    EXPECT_EQ(MnUpdatePruefung(p,
                               [&] {
                                 opened = true;
                                 return c.outcome;
                               }),
              c.end);
    EXPECT_EQ(opened, c.opened);
    // The question is shown with the second button as its default.
    EXPECT_EQ(p.shown.at(0).defaultButton, DefaultButton::Second);
  }
}

TEST_F(UpdateTest, AtStartUpTheListAndItsSignatureShareOneTimeLimit) {
  publish(QStringLiteral("Info.txt"), "neu", 100003);
  std::vector<std::chrono::milliseconds> totals;
  UpdateNet net;
  // The hook records each download's total timeout and then does the real download.
  net.download = [&](const QString& url, const QString& path, const DownloadLimits& limits) {
    totals.push_back(limits.timeouts.total);
    return DownloadUpdateFile(url, path, limits);
  };
  auto make = [&](bool splash) {
    Updater u(t.session, splash, net);
    u.programVersion = 100000;
    u.publicKey = key.publicKey();
    return u;
  };
  for (const bool splash : {true, false}) {
    SCOPED_TRACE(splash);
    totals.clear();
    Updater u = make(splash);
    expectOffered();
    ASSERT_EQ(u.check(), Updater::CheckResult::Offered);
    ASSERT_EQ(totals.size(), 2u);
    // In splash mode the list gets at most startUpLimit, and the signature at most what is left of
    // it.
    if (splash) {
      // What the list took is gone for the signature.
      EXPECT_LE(totals[0], u.startUpLimit);
      EXPECT_LE(totals[1], totals[0]);
    } else {
      // Outside splash mode both downloads get the default total timeout.
      EXPECT_EQ(totals[0], DownloadLimits{}.timeouts.total);
      EXPECT_EQ(totals[1], DownloadLimits{}.timeouts.total);
    }
    // An installation after the check has the limits of every download.
    totals.clear();
    expectDone();
    EXPECT_EQ(u.install({true}), Updater::InstallResult::Close);
    ASSERT_FALSE(totals.empty());
    for (const auto total : totals)
      EXPECT_EQ(total, DownloadLimits{}.timeouts.total);
    // Clearing the version lets the next round offer Info.txt again.
    t.setSetting(QStringLiteral("INFO.TXT"), QStringLiteral("Version"), QStringLiteral("0"));
  }

  // A server that takes the connection and never answers gives up at the limit.
  server.setHang(true);
  Updater u = make(true);
  // With a 300 ms start-up limit, a hanging server makes the check fail instead of waiting for the
  // default timeout.
  u.startUpLimit = std::chrono::milliseconds(300);
  t.prompter.expect(UpdateDownloadFailedText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_EQ(u.check(), Updater::CheckResult::Failed);
  server.setHang(false);
}
