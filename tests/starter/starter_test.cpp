/*
 * Runs the starter binary as a child process from a temporary installation folder, with
 * XDG_DATA_HOME pointing at a temporary home, and checks what it leaves in the per-user folder.
 * Each test first builds the archive with makeCabinet and the list with writeFileList. It then
 * calls runStarter, which waits for the starter to exit and keeps its standard error in errors.
 * The program the starter launches is a shell script that writes its working directory into the
 * marker file. programStarted polls for that file because it can appear after the starter has
 * exited, and loops that run the starter several times remove the marker between runs.
 */
#include "core/codepage.h"
#include "core/datafolder.h"
#include "support/fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace vk::test;

namespace {

// The starter runs as a real process from an installation folder of its own,
// with its own data home; the archives are made with gcab.
struct StarterTest : ::testing::Test {
  TempFolder dir;
  // The installation folder: the starter binary, VelkaKDRZ.cab and FileList.txt all go here.
  QString inst = dir.path(QStringLiteral("inst/"));
  QString home = dir.path(QStringLiteral("home/"));
  // The per-user folder the starter fills, below the data home it is given through XDG_DATA_HOME.
  QString user = home + QStringLiteral("VelkaKDRZ/");
  QString marker = dir.path(QStringLiteral("started"));
  // Standard error of the last runStarter call, printed when an assertion about the exit code
  // fails.
  QString errors;

  void SetUp() override {
    QDir().mkpath(inst);
    QDir().mkpath(home);
    ASSERT_TRUE(QFile::copy(QStringLiteral(STARTER_PATH), inst + QStringLiteral("VKDRZStarter")));
  }

  // A stand-in for the logging program: it records that it ran, and where.
  QByteArray standIn() const { return "#!/bin/sh\npwd > '" + QFile::encodeName(marker) + "'\n"; }

  // Makes the archive from name -> content; a name "..\\x" is stored as such.
  void makeCabinet(const std::vector<std::pair<QString, QByteArray>>& files) {
    const QString stage = dir.path(QStringLiteral("stage/"));
    // Cleared first so that files staged by an earlier call in the same test cannot linger beside
    // the new ones.
    QDir(stage).removeRecursively();
    QDir().mkpath(stage);
    QStringList names;
    std::vector<std::pair<QByteArray, QByteArray>> renames;
    for (const auto& [name, content] : files) {
      QString staged = name;
      if (name.contains(QLatin1Char('\\'))) {
        // gcab drops "..": store a placeholder of the same length and patch it.
        staged = QString(name.size(), QLatin1Char('z'));
        renames.emplace_back(staged.toLatin1(), name.toLatin1());
      }
      dir.write(QStringLiteral("stage/") + staged, content);
      names << staged;
    }
    QProcess gcab;
    gcab.setWorkingDirectory(stage);
    gcab.start(QStringLiteral("gcab"),
               QStringList{QStringLiteral("-c"), QStringLiteral("-n"), inst + QStringLiteral("VelkaKDRZ.cab")} + names);
    ASSERT_TRUE(gcab.waitForFinished());
    ASSERT_EQ(gcab.exitCode(), 0) << gcab.readAllStandardError().toStdString();
    // The archive is read back and each placeholder is replaced by the real name, so the starter
    // sees entries that point out of its folder.
    QByteArray cab = ReadBytes(inst + QStringLiteral("VelkaKDRZ.cab"));
    for (const auto& [from, to] : renames)
      cab.replace(from, to);
    dir.write(QStringLiteral("inst/VelkaKDRZ.cab"), cab);
  }

  void writeFileList(const QByteArray& lines) { dir.write(QStringLiteral("inst/FileList.txt"), lines); }

  int runStarter() {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home);
    // The offscreen platform lets the starter show its message boxes without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(inst + QStringLiteral("VKDRZStarter"), {});
    // Waits at most 30 seconds; the exit code and standard error are read whatever the outcome.
    EXPECT_TRUE(p.waitForFinished(30000));
    errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
  }

  bool programStarted() const {
    QDeadlineTimer deadline(10000);
    // Also waits while the marker is empty, which covers the moment the script has created the
    // file but not yet written the path.
    while (!QFileInfo::exists(marker) || ReadBytes(marker).isEmpty()) {
      if (deadline.hasExpired())
        return false;
      QThread::msleep(20);
    }
    return true;
  }
  // The settings file is decoded with vk::FromCp1252 before it is compared as text.
  QString settings() const { return vk::FromCp1252(ReadBytes(user + QStringLiteral("VelkaKDRZ.INI"))); }
};

// The text the starter writes to standard error when it cannot start the program.
const QString kFailed = QStringLiteral("VelkaKDRZ kann nicht gestartet werden.");

} // namespace

TEST_F(StarterTest, FirstStartExtractsEveryListedFileRecordsTheFoldersAndStartsTheProgram) {
  // Nicht.txt is in the archive but not in the list, so it must not be extracted.
  makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()},
               {QStringLiteral("Info.txt"), "Info\r\n"},
               {QStringLiteral("bez_koord.txt"), "AM;1;2;Amstetten;3;\r\n"},
               {QStringLiteral("Nicht.txt"), "not listed"}});
  // The list uses CRLF line ends, with one archive entry per line.
  writeFileList("VelkaKDRZ\r\nInfo.txt\r\nbez_koord.txt\r\n");

  ASSERT_EQ(runStarter(), 0) << errors.toStdString();
  ASSERT_TRUE(programStarted());
  // Matches the canonical path of the per-user folder, so the program ran with that folder as its
  // working directory.
  EXPECT_EQ(ReadBytes(marker).trimmed(), QFile::encodeName(QDir(user).canonicalPath()));
  // The extracted program keeps an executable permission.
  EXPECT_TRUE(QFileInfo(user + QStringLiteral("VelkaKDRZ")).isExecutable());
  EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "Info\r\n");
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("bez_koord.txt")));
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Nicht.txt")));
  // The keys go into the program's own settings file, not a second one.
  // The version of the package it came from is recorded with them, and with
  // each data file, so an update list offers only newer ones.
  const QString version = vk::VersionDigits(vk::ProgramVersionNumber());
  EXPECT_EQ(settings(), QStringLiteral("[INFO.TXT]\r\nVersion=") + version +
                            QStringLiteral("\r\n[BEZ_KOORD.TXT]\r\nVersion=") + version +
                            QStringLiteral("\r\n[STARTER]\r\nVersion=") + version + QStringLiteral("\r\nPath=") + user +
                            QStringLiteral("\r\nApp=VKDRZStarter\r\n"));
  EXPECT_EQ(QDir(user).entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files),
            QStringList{QStringLiteral("VelkaKDRZ.INI")});
}

TEST_F(StarterTest, SecondStartExtractsNothingAndKeepsTheSettings) {
  // The copy is as new as the package, or newer (an update from the server).
  for (const int ran : {vk::ProgramVersionNumber(), vk::ProgramVersionNumber() + 7}) {
    // SCOPED_TRACE tags failures with the version recorded for this pass.
    SCOPED_TRACE(ran);
    QDir().mkpath(user);
    dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ"), standIn());
    QFile::setPermissions(user + QStringLiteral("VelkaKDRZ"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    dir.write(QStringLiteral("home/VelkaKDRZ/Info.txt"), "installed");
    // The recorded version sits under [VELKAKDRZ.EXE] and is not older than the package in either
    // pass, so nothing is extracted.
    const QByteArray ini =
        "[EINSTELLUNGEN]\r\nBand=1\r\n[VELKAKDRZ.EXE]\r\nVersion=" + vk::VersionDigits(ran).toLatin1() + "\r\n";
    dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"), ini);
    makeCabinet({{QStringLiteral("VelkaKDRZ"), "#!/bin/sh\n"}, {QStringLiteral("Info.txt"), "newer"}});
    writeFileList("VelkaKDRZ\r\nInfo.txt\r\n");

    ASSERT_EQ(runStarter(), 0) << errors.toStdString();
    ASSERT_TRUE(programStarted());
    EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "installed");
    // The settings stay byte for byte and gain only a [STARTER] section with Path and App, without
    // a Version key.
    EXPECT_EQ(settings(), QString::fromLatin1(ini) + QStringLiteral("[STARTER]\r\nPath=") + user +
                              QStringLiteral("\r\nApp=VKDRZStarter\r\n"));
    // Removed so that the next pass's programStarted waits for a new run rather than finding this
    // run's marker.
    QFile::remove(marker);
  }
}

// After an upgrade of the package, a copy that an older package put into the
// per-user folder is replaced; the settings, the logs, the backups and a data
// file the update brought beyond the package stay.
TEST_F(StarterTest, AnOlderCopyIsExtractedAgainAndTheOperatorsFilesStay) {
  const int package = vk::ProgramVersionNumber();
  for (const char* older :
       std::initializer_list<const char*>{"[VELKAKDRZ.EXE]\r\nVersion=", "[STARTER]\r\nVersion=", nullptr}) {
    SCOPED_TRACE(older ? older : "no version recorded");
    // Each pass starts from an empty per-user folder.
    QDir(user).removeRecursively();
    for (const char* sub : {"Logs", "Sicherung"})
      QDir().mkpath(user + QLatin1String(sub));
    dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ"), "#!/bin/sh\necho alt\n");
    dir.write(QStringLiteral("home/VelkaKDRZ/Info.txt"), "alte Info");
    dir.write(QStringLiteral("home/VelkaKDRZ/bez_koord.txt"), "vom Update");
    dir.write(QStringLiteral("home/VelkaKDRZ/Logs/mein.VKDRZ"), "QSOs");
    dir.write(QStringLiteral("home/VelkaKDRZ/Sicherung/mein.VKDRZ"), "Sicherung");
    // bez_koord.txt is recorded one version above the package and Info.txt one below, so only
    // Info.txt is extracted again.
    QByteArray ini =
        "[EINSTELLUNGEN]\r\nBand=1\r\n[BEZ_KOORD.TXT]\r\nVersion=" + vk::VersionDigits(package + 1).toLatin1() +
        "\r\n[INFO.TXT]\r\nVersion=" + vk::VersionDigits(package - 1).toLatin1() + "\r\n";
    if (older)
      ini += older + vk::VersionDigits(package - 1).toLatin1() + "\r\n";
    dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"), ini);
    // The archive also lists a VelkaKDRZ.INI with Band=0; the check below shows that the
    // operator's Band=1 survives.
    makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()},
                 {QStringLiteral("Info.txt"), "neue Info"},
                 {QStringLiteral("bez_koord.txt"), "aus dem Paket"},
                 {QStringLiteral("VelkaKDRZ.INI"), "[EINSTELLUNGEN]\r\nBand=0\r\n"}});
    writeFileList("VelkaKDRZ\r\nInfo.txt\r\nbez_koord.txt\r\nVelkaKDRZ.INI\r\n");

    ASSERT_EQ(runStarter(), 0) << errors.toStdString();
    ASSERT_TRUE(programStarted()); // the new copy ran: the old one only echoes
    EXPECT_EQ(ReadBytes(user + QStringLiteral("VelkaKDRZ")), standIn());
    EXPECT_TRUE(QFileInfo(user + QStringLiteral("VelkaKDRZ")).isExecutable());
    EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "neue Info");
    EXPECT_EQ(ReadBytes(user + QStringLiteral("bez_koord.txt")), "vom Update");
    EXPECT_EQ(ReadBytes(user + QStringLiteral("Logs/mein.VKDRZ")), "QSOs");
    EXPECT_EQ(ReadBytes(user + QStringLiteral("Sicherung/mein.VKDRZ")), "Sicherung");
    EXPECT_TRUE(settings().startsWith(QStringLiteral("[EINSTELLUNGEN]\r\nBand=1\r\n")));
    EXPECT_TRUE(settings().contains(QStringLiteral("[STARTER]\r\nVersion=") + vk::VersionDigits(package)));
    // The file extracted again is the package's; the one an update made newer keeps its version.
    EXPECT_TRUE(settings().contains(QStringLiteral("[INFO.TXT]\r\nVersion=") + vk::VersionDigits(package)));
    EXPECT_TRUE(settings().contains(QStringLiteral("[BEZ_KOORD.TXT]\r\nVersion=") + vk::VersionDigits(package + 1)));
    QFile::remove(marker);

    // The next start finds the copy up to date and extracts nothing.
    dir.write(QStringLiteral("home/VelkaKDRZ/Info.txt"), "bearbeitet");
    ASSERT_EQ(runStarter(), 0) << errors.toStdString();
    ASSERT_TRUE(programStarted());
    EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "bearbeitet");
    QFile::remove(marker);
  }
}

TEST_F(StarterTest, MissingArchiveOrFileListGivesTheMessageWithoutCreatingTheFolder) {
  for (const bool withArchive : {false, true}) {
    // withArchive false leaves only the file list in place, and true leaves only the archive.
    SCOPED_TRACE(withArchive ? "no file list" : "no archive");
    QFile::remove(inst + QStringLiteral("VelkaKDRZ.cab"));
    QFile::remove(inst + QStringLiteral("FileList.txt"));
    if (withArchive)
      makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()}});
    else
      writeFileList("VelkaKDRZ\r\n");
    EXPECT_EQ(runStarter(), 1);
    EXPECT_TRUE(errors.contains(kFailed)) << errors.toStdString();
    // The per-user folder must not exist, so the failure happens before anything is created there.
    EXPECT_FALSE(QFileInfo::exists(user));
  }
}

TEST_F(StarterTest, AnArchiveWithoutTheProgramEndsInTheMessage) {
  makeCabinet({{QStringLiteral("Info.txt"), "Info"}});
  writeFileList("VelkaKDRZ\r\nInfo.txt\r\n");
  EXPECT_EQ(runStarter(), 1);
  EXPECT_TRUE(errors.contains(kFailed)) << errors.toStdString();
  // Info.txt is still extracted, so the missing program is noticed only after extraction.
  EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "Info");
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(StarterTest, EntriesOutsideTheFolderAreNotWritten) {
  // The two names patched in by makeCabinet point one and two levels above the per-user folder.
  makeCabinet({{QStringLiteral("..\\boese.txt"), "outside"},
               {QStringLiteral("VelkaKDRZ"), standIn()},
               {QStringLiteral("..\\..\\x.txt"), "further out"}});
  // The second line joins three entries with colons and writes the paths with forward slashes.
  writeFileList("..\\boese.txt\r\n../boese.txt:VelkaKDRZ:../../x.txt\r\n");
  ASSERT_EQ(runStarter(), 0) << errors.toStdString();
  ASSERT_TRUE(programStarted());
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("boese.txt")));
  // ../../x.txt taken from home/VelkaKDRZ/ would land in the temporary folder itself, which is the
  // path dir.path("x.txt") names.
  EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("x.txt"))));
  // Only the program and the settings file remain: the outside entries are written neither outside
  // nor inside.
  EXPECT_EQ(QDir(user).entryList(QDir::Files),
            (QStringList{QStringLiteral("VelkaKDRZ"), QStringLiteral("VelkaKDRZ.INI")}));
}

TEST_F(StarterTest, AnEmptyFileListIsARunTimeError) {
  makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()}});
  writeFileList("");
  // An empty list gives exit code 1 and an error text containing FEHLER, and the program is not
  // started.
  EXPECT_EQ(runStarter(), 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("FEHLER"))) << errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(marker));
}
