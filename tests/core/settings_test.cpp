/*
 * Tests the INI settings file and the data folder built around it. SettingsFile reads numbers,
 * texts and whole sections by case-insensitive names and writes section names in upper case in a
 * single-byte code page. It beeps through the prompter on a missing file or an empty name and
 * reports failed writes in a critical message box. While a SettingsBatch is in scope, writes are
 * held back and the file is written once when it ends. DataFolder::Resolve derives every path from
 * the program path and a data home, and PrepareDataFolder creates the folders and records the
 * version, offering Retry or Cancel when a folder cannot be made.
 */
#include "core/datafolder.h"
#include "core/settingsfile.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"
#include "support/smalldisk.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct SettingsTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;
  // This member must stay after dir and prompter, because members are built in declaration order
  // and ini uses both.
  SettingsFile ini{dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter};
};

} // namespace

TEST_F(SettingsTest, MissingFileReadsAsZeroAndEmptyWithABeep) {
  EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("Band")), 0);
  EXPECT_EQ(ini.ReadText(QStringLiteral("Einstellungen"), QStringLiteral("Band")), QString());
  // A missing section reads as a list holding one empty string, not as an empty list.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("OPCALLs")), QStringList{QString()});
  // Each of the three reads beeps once, and none of them creates the file.
  EXPECT_EQ(prompter.beeps, 3);
  EXPECT_FALSE(ini.exists());
}

TEST_F(SettingsTest, ReadsAreCaseInsensitiveAndSectionsAreWrittenInUpperCase) {
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("2"));
  ini.WriteText(QStringLiteral("einstellungen"), QStringLiteral("MODE"), QStringLiteral("1"));
  ini.WriteText(QStringLiteral("EINSTELLUNGEN"), QStringLiteral("band"), QStringLiteral("1"));
  // The section name is stored upper case whatever the caller wrote. The key takes the spelling of
  // its latest write, band, yet keeps the place where Band was first written, ahead of MODE.
  EXPECT_EQ(ReadBytes(ini.path()), QByteArray("[EINSTELLUNGEN]\r\nband=1\r\nMODE=1\r\n"));
  EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("Band")), 1);
  EXPECT_EQ(ini.ReadText(QStringLiteral("einstellungen"), QStringLiteral("mode")), QStringLiteral("1"));
  EXPECT_EQ(prompter.beeps, 0);
}

TEST_F(SettingsTest, NumbersReadLikeTheProfileIntegerRead) {
  dir.writeText(QStringLiteral("VelkaKDRZ.INI"),
                QStringLiteral("[Einstellungen]\r\nA=-1\r\nB=abc\r\nC= 12x\r\nD=\r\nE=1.5\r\n"));
  const struct {
    const char* key;
    int value;
  } cases[] = {{"A", -1}, {"B", 0}, {"C", 12}, {"D", 0}, {"E", 1}, {"Missing", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QLatin1String(c.key)), c.value) << c.key;
}

TEST_F(SettingsTest, NumbersBeyondTheIntegerRangeCountAsInvalid) {
  // Edited by hand or damaged: such a value must not overflow the reader.
  dir.writeText(QStringLiteral("VelkaKDRZ.INI"),
                QStringLiteral("[Einstellungen]\r\nMax=2147483647\r\nMin=-2147483647\r\nA=2147483648\r\n"
                               "B=-2147483648\r\nC=4294967295\r\nD=-99999999999999999999\r\n"
                               "E=+2147483648\r\nF=00000000000000000000007\r\n"));
  const struct {
    const char* key;
    int value;
  } cases[] = {{"Max", 2147483647}, {"Min", -2147483647}, {"A", 0}, {"B", 0}, {"C", 0}, {"D", 0}, {"E", 0}, {"F", 7}};
  for (const auto& c : cases)
    EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QLatin1String(c.key)), c.value) << c.key;
}

TEST_F(SettingsTest, ABatchWritesTheFileOnceAndFailsWithOneMessage) {
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"), QStringLiteral("12"));
  {
    // While batch is in scope, writes are kept in memory only, and the file is written when it
    // goes out of scope.
    const SettingsBatch batch(ini);
    ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("1"));
    ini.WriteText(QStringLiteral("FensterPos"), QStringLiteral("HauptFormTop"), QStringLiteral("600"));
    // Reads see what was written; the file does not have it yet.
    EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("Band")), 1);
    EXPECT_FALSE(ReadBytes(ini.path()).contains("Band"));
  }
  // The single write at the end holds both sections, with the keys in the order they were added.
  EXPECT_EQ(ReadBytes(ini.path()),
            QByteArray("[EINSTELLUNGEN]\r\nZeitPM=12\r\nBand=1\r\n[FENSTERPOS]\r\nHauptFormTop=600\r\n"));

  // A full disk at exit: fifteen keys, one message, the file as it was.
  const QByteArray before = ReadBytes(ini.path());
  // The expected box has exactly this text, a critical icon and one OK button, and it is answered
  // OK.
  prompter.expect(IniWriteError() + QStringLiteral("\nDie Datei ist zu groß."), Answer::Ok, Icon::Critical, Buttons::Ok,
                  true);
  {
    // Capping the file at its current size makes any write that grows the file fail.
    FileSizeLimit limit(before.size());
    const SettingsBatch batch(ini);
    for (int i = 0; i < 15; ++i)
      ini.WriteText(QStringLiteral("FensterPos"), QStringLiteral("Fenster%1Top").arg(i), QString::number(i));
  }
  prompter.verify();
  // The fifteen pending keys fail in the one batch write, so one message is shown, not fifteen.
  EXPECT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(ReadBytes(ini.path()), before);
}

TEST_F(SettingsTest, SectionsHoldPlainLinesAndEndWithAnEmptyElement) {
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("0"));
  ini.WriteSection(QStringLiteral("OPCALLs"), {QStringLiteral("OE1ABC"), QStringLiteral("OE3XYZ"), QStringLiteral("OE9Q")});
  ini.WriteText(QStringLiteral("FensterPos"), QStringLiteral("HauptFormTop"), QStringLiteral("1200"));
  // The list read back ends with an empty element after the last line, just as a missing section
  // does.
  EXPECT_EQ(ini.ReadSection(QStringLiteral("opcalls")),
            (QStringList{QStringLiteral("OE1ABC"), QStringLiteral("OE3XYZ"), QStringLiteral("OE9Q"), QString()}));
  // Replacing the section keeps the others.
  ini.WriteSection(QStringLiteral("OPCALLS"), {QStringLiteral("OE5KK")});
  EXPECT_EQ(ini.ReadSection(QStringLiteral("OPCALLs")), (QStringList{QStringLiteral("OE5KK"), QString()}));
  EXPECT_EQ(ini.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("HauptFormTop")), 1200);
  // Section names match case-insensitively here too, so opcalls removes the OPCALLS section.
  ini.DeleteSection(QStringLiteral("opcalls"));
  EXPECT_EQ(ini.ReadSection(QStringLiteral("OPCALLs")), QStringList{QString()});
  EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("Band")), 0);
  // Only the two other sections remain, in the order in which they were first written.
  EXPECT_EQ(ReadBytes(ini.path()), QByteArray("[EINSTELLUNGEN]\r\nBand=0\r\n[FENSTERPOS]\r\nHauptFormTop=1200\r\n"));
}

TEST_F(SettingsTest, EmptyNamesBeepAndChangeNothing) {
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Band"), QStringLiteral("1"));
  const QByteArray before = ReadBytes(ini.path());
  ini.WriteText(QStringLiteral("Einstellungen"), QString(), QStringLiteral("x"));
  ini.WriteText(QString(), QStringLiteral("Band"), QStringLiteral("x"));
  ini.WriteSection(QString(), {QStringLiteral("x")});
  EXPECT_EQ(ini.ReadNumber(QString(), QStringLiteral("Band")), 0);
  // There are four beeps: an empty key and an empty section in WriteText, an empty section in
  // WriteSection, and an empty section in ReadNumber. None of the writes touches the file.
  EXPECT_EQ(prompter.beeps, 4);
  EXPECT_EQ(ReadBytes(ini.path()), before);
}

TEST_F(SettingsTest, UmlautsAreStoredInTheCodePage) {
  ini.WriteText(QStringLiteral("PATHE"), QStringLiteral("SicherungsPath"), QStringLiteral("/media/stick/Läufe/"));
  // ä is stored as the single byte E4 rather than as UTF-8, and it reads back as the same QString.
  EXPECT_TRUE(ReadBytes(ini.path()).contains("L\xE4ufe"));
  EXPECT_EQ(ini.ReadText(QStringLiteral("Pathe"), QStringLiteral("SicherungsPath")), QStringLiteral("/media/stick/Läufe/"));
}

TEST_F(SettingsTest, UnwritableFileShowsTheWriteError) {
  // The folder does not exist, so the write cannot create its file.
  SettingsFile bad(dir.path(QStringLiteral("missing-folder/X.INI")), prompter);
  prompter.expect(QStringLiteral("Es ist beim schreiben in einer INI-Datei ein FEHLER aufgetreten!"), Answer::Ok,
                  Icon::Critical, Buttons::Ok, true);
  bad.WriteText(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
  ASSERT_EQ(prompter.shown.size(), 1u);
  EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Fehler"));
  // The text shown carries an error code line after the message.
  EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("\nFehlercode: ")));
}

TEST_F(SettingsTest, AWriteThatFailsPartWayKeepsTheOldFile) {
  ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"), QStringLiteral("12"));
  const QByteArray before = ReadBytes(ini.path());
  prompter.expect(IniWriteError() + QStringLiteral("\nDie Datei ist zu groß."), Answer::Ok, Icon::Critical, Buttons::Ok,
                  true);
  {
    // With the size capped at the current file, the file with the key Neu added cannot be written
    // in full.
    FileSizeLimit limit(before.size());
    ini.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("Neu"), QStringLiteral("1"));
  }
  // The file keeps its old bytes, with no partial write left behind.
  EXPECT_EQ(ReadBytes(ini.path()), before);
}

TEST(DataFolderTest, FolderNameFollowsTheProgramFolder) {
  // The part below the data home is taken from the program path, and each folder path ends with a
  // slash.
  const auto d = DataFolder::Resolve(QStringLiteral("/opt/some/where/VelkaKDRZ/VelkaKDRZ"),
                                     QStringLiteral("/home/op/.local/share"));
  EXPECT_EQ(d.dataFolder, QStringLiteral("/home/op/.local/share/VelkaKDRZ/"));
  EXPECT_EQ(d.settingsFile, QStringLiteral("/home/op/.local/share/VelkaKDRZ/VelkaKDRZ.INI"));
  EXPECT_EQ(d.logsFolder, QStringLiteral("/home/op/.local/share/VelkaKDRZ/Logs/"));
  EXPECT_EQ(d.backupFolder, QStringLiteral("/home/op/.local/share/VelkaKDRZ/Sicherung/"));
  EXPECT_EQ(d.tmpFolder, QStringLiteral("/home/op/.local/share/VelkaKDRZ/Tmp/"));
}

TEST(DataFolderTest, FirstStartCreatesFoldersAndRecordsTheVersion) {
  TempFolder home;
  ScriptedPrompter prompter;
  const auto d = DataFolder::Resolve(QStringLiteral("/x/VelkaKDRZ/VelkaKDRZ"), home.path());
  SettingsFile ini(d.settingsFile, prompter);
  // The first call creates Logs, Sicherung and Tmp and writes the same version text under both
  // version sections.
  ASSERT_TRUE(PrepareDataFolder(d, ini, prompter, VersionNumber(2, 2, 0)));
  for (const QString& f : {d.logsFolder, d.backupFolder, d.tmpFolder})
    EXPECT_TRUE(QDir(f).exists()) << f.toStdString();
  EXPECT_EQ(ini.ReadText(QStringLiteral("VELKAKDRZ.EXE"), QStringLiteral("Version")), QStringLiteral("0202000"));
  EXPECT_EQ(ini.ReadText(QStringLiteral("VELKAKDRZ.BIN"), QStringLiteral("Version")), QStringLiteral("0202000"));
  // Every other key reads as 0 on a first start.
  EXPECT_EQ(ini.ReadNumber(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM")), 0);
  // Same version again: the file is not rewritten.
  const QByteArray before = ReadBytes(d.settingsFile);
  // A second call with the same version leaves the settings file exactly as it was, byte for byte.
  ASSERT_TRUE(PrepareDataFolder(d, ini, prompter, VersionNumber(2, 2, 0)));
  EXPECT_EQ(ReadBytes(d.settingsFile), before);
}

TEST(DataFolderTest, AFolderThatCannotBeMadeShowsTheErrorBox) {
  TempFolder home;
  // The data home is a file, so no folder can be made below it.
  const QString notAFolder = home.write(QStringLiteral("share"), "a file where a folder should be");
  ScriptedPrompter prompter;
  const auto d = DataFolder::Resolve(QStringLiteral("/x/VelkaKDRZ/VelkaKDRZ"), notAFolder);
  SettingsFile ini(d.settingsFile, prompter);
  // The first error box is answered Retry, and the second try fails the same way. The second box
  // is answered Cancel, after which PrepareDataFolder returns false.
  prompter.expectErrorBox(Answer::Retry, QStringLiteral("share/VelkaKDRZ/"));
  prompter.expectErrorBox(Answer::Cancel, QStringLiteral("share/VelkaKDRZ/"));
  EXPECT_FALSE(PrepareDataFolder(d, ini, prompter, 1));
}
