/*
 * Tests backing up the open log file: AutomaticBackup into the session's backup folder,
 * AdditionalBackup into an optional extra folder, the free-space lookup, loading the extra-folder
 * settings at start, and the rules of the backup settings window. Each test works on a LogSession
 * with its own temporary home and a scripted prompter. Every message box a call shows is declared
 * with prompter.expect before that call, giving its text, icon and buttons. Free space is passed
 * in as a FreeSpaceQuery, so disk-space cases are set by number rather than by the real disk.
 */
#include "logmgmt/backup.h"
#include "logmgmt/backupsettings_logic.h"
#include "support/logsession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// The log's file name, the same in Logs and in each backup folder.
const QString kLog = QStringLiteral("KDRW_20260501_OE0AAA.VKDRZ");

// A query that reports the same byte count for any path, so the space check sees exactly this
// number.
FreeSpaceQuery Free(std::uintmax_t bytes) {
  return [bytes](const QString&) { return std::optional<std::uintmax_t>(bytes); };
}

// SetUp makes kLog the open log and writes it into Logs with known text; backup() is where the
// automatic backup puts its copy.
struct BackupTest : ::testing::Test {
  LogSession t;
  QString source;

  void SetUp() override {
    t.session.CurrentLogName = kLog;
    source = t.dir.write(QStringLiteral("home/VelkaKDRZ/Logs/") + kLog, QByteArray("new log text"));
  }
  QString backup() const { return t.session.folders.backupFolder + kLog; }
};

} // namespace

// An older copy in the backup folder is overwritten, and once the copy succeeds no ".ALT" file is
// left beside it.
TEST_F(BackupTest, CopiesTheLogAndLeavesNoAltFile) {
  t.dir.write(QStringLiteral("home/VelkaKDRZ/Sicherung/") + kLog, "old copy");
  EXPECT_TRUE(AutomaticBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(backup()), QByteArray("new log text"));
  EXPECT_FALSE(QFileInfo::exists(backup() + ".ALT"));
}

// With a 600,000-byte log, 1,200,000 free bytes (exactly twice the size) is refused and 1,200,001
// is enough, so more than twice the size must be free.
TEST_F(BackupTest, NeedsMoreThanTwiceTheLogSizeFree) {
  QFile f(source);
  ASSERT_TRUE(f.resize(600'000));
  t.prompter.expect(BackupTooLittleSpaceText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_FALSE(AutomaticBackup(t.session, Free(1'200'000)));
  EXPECT_FALSE(QFileInfo::exists(backup()));
  EXPECT_TRUE(AutomaticBackup(t.session, Free(1'200'001)));
  EXPECT_EQ(QFileInfo(backup()).size(), 600'000);
  EXPECT_EQ(BackupTooLittleSpaceText(), QStringLiteral("Zu wenig freier Speicher auf dem Sicherungsmedium!\n"
                                                       "Bitte Speicherplatz freigeben.\n\nSichern abgebrochen!"));
}

// A query that returns no value counts as a drive that is not ready: the message box is shown and
// nothing is copied.
TEST_F(BackupTest, AVolumeThatCannotBeReadIsNotReady) {
  t.prompter.expect(QStringLiteral("Fehler... Sicherungs-Laufwerk nicht bereit!"), Answer::Ok, Icon::None, Buttons::Ok);
  EXPECT_FALSE(AutomaticBackup(t.session, [](const QString&) { return std::optional<std::uintmax_t>(); }));
  EXPECT_FALSE(QFileInfo::exists(backup()));
}

// When the copy fails, the previous backup survives only under the ".ALT" name and the plain
// backup name is gone.
TEST_F(BackupTest, AFailedCopyKeepsThePreviousBackupUnderAlt) {
  t.dir.write(QStringLiteral("home/VelkaKDRZ/Sicherung/") + kLog, "old copy");
  ASSERT_TRUE(QFile::remove(source)); // the copy fails for want of a source
  t.prompter.expect(BackupNoValidPathText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_FALSE(AutomaticBackup(t.session, Free(1'000'000)));
  EXPECT_FALSE(QFileInfo::exists(backup()));
  EXPECT_EQ(ReadBytes(backup() + ".ALT"), QByteArray("old copy"));

  // The next good backup replaces it and clears the ".ALT" file.
  t.dir.write(QStringLiteral("home/VelkaKDRZ/Logs/") + kLog, "again");
  EXPECT_TRUE(AutomaticBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(backup()), QByteArray("again"));
  EXPECT_FALSE(QFileInfo::exists(backup() + ".ALT"));
}

// Both an empty file and the first 100 bytes of a good log are refused with the damaged-log
// message. The earlier copy stays byte for byte and no ".ALT" appears. verify checks each round's
// message before the next round sets its own.
TEST_F(BackupTest, AnEmptyOrHeaderlessLogNeverReplacesAGoodCopy) {
  const QString good =
      t.writeLog(kLog, Header(), {Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("WI"), QStringLiteral("06:00:00"))});
  ASSERT_TRUE(AutomaticBackup(t.session, Free(1'000'000)));
  const QByteArray copy = ReadBytes(backup());
  for (const QByteArray& damaged : {QByteArray(), ReadBytes(good).left(100)}) {
    t.dir.write(QStringLiteral("home/VelkaKDRZ/Logs/") + kLog, damaged);
    t.prompter.expect(BackupDamagedLogText(source), Answer::Ok, Icon::Critical, Buttons::Ok);
    EXPECT_FALSE(AutomaticBackup(t.session, Free(1'000'000)));
    t.prompter.verify();
    EXPECT_EQ(ReadBytes(backup()), copy);
    EXPECT_FALSE(QFileInfo::exists(backup() + ".ALT"));
  }
}

// A missing extra folder gives the information icon and fails only AdditionalBackup; the automatic
// backup still succeeds.
TEST_F(BackupTest, ARemovedAdditionalFolderStopsOnlyTheAdditionalBackup) {
  const QString extra = t.dir.path(QStringLiteral("usb/"));
  ASSERT_TRUE(QDir().mkpath(extra));
  t.session.additionalBackupFolder = extra;
  t.session.additionalBackupOn = true;
  EXPECT_TRUE(AdditionalBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(extra + kLog), QByteArray("new log text"));

  ASSERT_TRUE(QDir(extra).removeRecursively());
  t.prompter.expect(BackupNoValidPathText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_FALSE(AdditionalBackup(t.session, Free(1'000'000)));
  // The automatic backup into "Sicherung" goes on.
  EXPECT_TRUE(AutomaticBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(backup()), QByteArray("new log text"));
}

// A missing backup folder gives the error icon, and the log file itself stays untouched.
TEST_F(BackupTest, AnAutomaticBackupWhoseFolderIsGoneFailsWithTheErrorIcon) {
  ASSERT_TRUE(QDir(t.session.folders.backupFolder).removeRecursively());
  t.prompter.expect(BackupNoValidPathText(), Answer::Ok, Icon::Critical, Buttons::Ok);
  EXPECT_FALSE(AutomaticBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(source), QByteArray("new log text"));
}

// The extra backup needs both the switch and a folder; no message box is declared, so either lack
// fails without one.
TEST_F(BackupTest, AdditionalBackupOnlyWhenSwitchedOnWithAFolder) {
  const QString extra = t.dir.path(QStringLiteral("usb/"));
  ASSERT_TRUE(QDir().mkpath(extra));
  t.session.additionalBackupFolder = extra;
  t.session.additionalBackupOn = false;
  EXPECT_FALSE(AdditionalBackup(t.session, Free(1'000'000)));
  t.session.additionalBackupOn = true;
  t.session.additionalBackupFolder.clear();
  EXPECT_FALSE(AdditionalBackup(t.session, Free(1'000'000)));
  EXPECT_FALSE(QFileInfo::exists(extra + kLog));
}

// A link to Logs as the extra folder is refused, so the log is neither overwritten nor moved aside
// to ".ALT".
TEST_F(BackupTest, ABackupFolderThatIsTheLogsFolderLeavesTheLogAlone) {
  // Reached only through a hand-edited settings file or a link to "Logs".
  const QString link = t.dir.path(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(t.session.folders.logsFolder, link));
  t.session.additionalBackupFolder = link + '/';
  t.session.additionalBackupOn = true;
  t.prompter.expect(BackupNoValidPathText(), Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_FALSE(AdditionalBackup(t.session, Free(1'000'000)));
  EXPECT_EQ(ReadBytes(source), QByteArray("new log text"));
  EXPECT_FALSE(QFileInfo::exists(source + ".ALT"));
}

// With no log name set, there is nothing to back up.
TEST_F(BackupTest, NoLogOpenNoBackup) {
  t.session.CurrentLogName.clear();
  EXPECT_FALSE(AutomaticBackup(t.session, Free(1'000'000)));
}

// A path whose folders do not exist still gets a free-space value, while an empty path gets none.
TEST(FreeSpace, AMissingFolderIsAskedOnItsVolume) {
  TempFolder dir;
  const auto existing = FreeSpaceOfVolume(dir.path());
  ASSERT_TRUE(existing.has_value());
  EXPECT_TRUE(FreeSpaceOfVolume(dir.path(QStringLiteral("gone/deeper"))).has_value());
  EXPECT_FALSE(FreeSpaceOfVolume(QString()).has_value());
}

// The stored folder and the "1" switch are both dropped while the folder does not exist, and taken
// once it does; "-1" switches the extra backup off.
TEST(BackupStartSettings, TakesTheStoredFolderOnlyWhenItExists) {
  LogSession t;
  const QString extra = t.dir.path(QStringLiteral("usb/"));
  t.setSetting(QStringLiteral("PATHE"), QStringLiteral("SicherungsPath"), extra);
  t.setSetting(QStringLiteral("Einstellungen"), QStringLiteral("SichernEA"), QStringLiteral("1"));
  LoadAdditionalBackupSettings(t.session);
  EXPECT_TRUE(t.session.additionalBackupFolder.isEmpty());
  EXPECT_FALSE(t.session.additionalBackupOn);

  ASSERT_TRUE(QDir().mkpath(extra));
  LoadAdditionalBackupSettings(t.session);
  EXPECT_EQ(t.session.additionalBackupFolder, extra);
  EXPECT_TRUE(t.session.additionalBackupOn);

  t.setSetting(QStringLiteral("Einstellungen"), QStringLiteral("SichernEA"), QStringLiteral("-1"));
  LoadAdditionalBackupSettings(t.session);
  EXPECT_FALSE(t.session.additionalBackupOn);
}

// --- the settings window's rules ---------------------------------------------------------

TEST(BackupSettings, LogsAndSicherungCannotBeChosen) {
  // Logs, the backup folder and Logs without its trailing separator are each refused with a
  // message box. The call returns the normalised data folder and leaves the chosen folder empty.
  // An allowed folder returns nullopt and becomes the chosen one.
  LogSession t;
  BackupSettingsLogic logic(t.session);
  const QString dataFolder = BackupSettingsLogic::Normalised(t.session.folders.dataFolder);
  for (const QString& forbidden :
       {t.session.folders.logsFolder, t.session.folders.backupFolder, t.session.folders.logsFolder.chopped(1)}) {
    t.prompter.expect(QStringLiteral("Dieser Ordner ist nicht erlaubt!"), Answer::Ok, Icon::Information);
    EXPECT_EQ(logic.chooseFolder(forbidden), std::optional<QString>(dataFolder)) << forbidden.toStdString();
    EXPECT_TRUE(logic.folder().isEmpty());
  }
  EXPECT_EQ(logic.chooseFolder(t.session.folders.tmpFolder), std::nullopt);
  EXPECT_EQ(logic.folder(), t.session.folders.tmpFolder);
}

// A name with ":" or of 251 characters, an existing name, a cancelled input and a missing parent
// all return nullopt. Only a valid name in an existing parent creates the folder and returns its
// path.
TEST(BackupSettings, NewFolderFollowsTheFileNameRules) {
  LogSession t;
  BackupSettingsLogic logic(t.session);
  const QString parent = t.dir.path(QStringLiteral("usb"));
  ASSERT_TRUE(QDir().mkpath(parent + "/da"));

  t.prompter.expectInput(QStringLiteral("a:b"), QStringLiteral("Bitte den Namen für den neuen Ordner eingeben"));
  t.prompter.expect(QStringLiteral("Ordnername ungültig"), Answer::Ok, Icon::None, Buttons::Ok);
  EXPECT_EQ(logic.newFolder(parent), std::nullopt);

  t.prompter.expectInput(QString(251, QLatin1Char('x')));
  t.prompter.expect(QStringLiteral("Ordnername ungültig"), Answer::Ok, Icon::None, Buttons::Ok);
  EXPECT_EQ(logic.newFolder(parent), std::nullopt);

  t.prompter.expectInput(QStringLiteral("da"));
  t.prompter.expect(QStringLiteral("Ordner existiert bereits!"), Answer::Ok, Icon::Information);
  EXPECT_EQ(logic.newFolder(parent), std::nullopt);

  t.prompter.expectInput(std::nullopt);
  EXPECT_EQ(logic.newFolder(parent), std::nullopt);

  t.prompter.expectInput(QStringLiteral("Sicherung Mai"));
  EXPECT_EQ(logic.newFolder(QString()), std::nullopt); // no current folder

  t.prompter.expectInput(QStringLiteral("Sicherung Mai"));
  EXPECT_EQ(logic.newFolder(parent), std::optional<QString>(parent + "/Sicherung Mai"));
  EXPECT_TRUE(QFileInfo(parent + "/Sicherung Mai").isDir());
}

// Switched on without a folder, ok() shows a message box and stores nothing. With a folder it
// stores it with a trailing separator in the session and the settings, with "1" as the switch, and
// a fresh logic loads both back.
TEST(BackupSettings, OkStoresFolderAndSwitch) {
  LogSession t;
  const QString extra = t.dir.path(QStringLiteral("usb"));
  ASSERT_TRUE(QDir().mkpath(extra));
  BackupSettingsLogic logic(t.session);
  logic.load();
  EXPECT_FALSE(logic.switchedOn());

  logic.setSwitchedOn(true);
  t.prompter.expect(QStringLiteral("Bitte einen Ordner auswählen!"), Answer::Ok, Icon::Information);
  EXPECT_FALSE(logic.ok());
  EXPECT_TRUE(t.setting("PATHE", "SicherungsPath").isEmpty());

  logic.chooseFolder(extra);
  EXPECT_TRUE(logic.ok());
  EXPECT_EQ(t.session.additionalBackupFolder, extra + '/');
  EXPECT_TRUE(t.session.additionalBackupOn);
  EXPECT_EQ(t.setting("PATHE", "SicherungsPath"), extra + '/');
  EXPECT_EQ(t.setting("Einstellungen", "SichernEA"), QStringLiteral("1"));

  BackupSettingsLogic again(t.session);
  again.load();
  EXPECT_TRUE(again.switchedOn());
  EXPECT_EQ(again.folder(), extra + '/');
}

// With nothing chosen and the switch off, ok() still succeeds and stores "/" as the path and "0"
// as the switch.
TEST(BackupSettings, OkWithoutFolderAndSwitchedOffStoresTheBareSeparator) {
  LogSession t;
  BackupSettingsLogic logic(t.session);
  logic.load();
  EXPECT_TRUE(logic.ok());
  EXPECT_EQ(t.setting("PATHE", "SicherungsPath"), QStringLiteral("/"));
  EXPECT_EQ(t.setting("Einstellungen", "SichernEA"), QStringLiteral("0"));
  EXPECT_FALSE(t.session.additionalBackupOn);
}
