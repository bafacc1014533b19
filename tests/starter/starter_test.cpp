#include "core/codepage.h"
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
  QString inst = dir.path(QStringLiteral("inst/"));
  QString home = dir.path(QStringLiteral("home/"));
  QString user = home + QStringLiteral("VelkaKDRZ/");
  QString marker = dir.path(QStringLiteral("started"));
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
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(inst + QStringLiteral("VKDRZStarter"), {});
    EXPECT_TRUE(p.waitForFinished(30000));
    errors = QString::fromUtf8(p.readAllStandardError());
    return p.exitCode();
  }

  bool programStarted() const {
    QDeadlineTimer deadline(10000);
    while (!QFileInfo::exists(marker) || ReadBytes(marker).isEmpty()) {
      if (deadline.hasExpired())
        return false;
      QThread::msleep(20);
    }
    return true;
  }
  QString settings() const { return vk::FromCp1252(ReadBytes(user + QStringLiteral("VelkaKDRZ.INI"))); }
};

const QString kFailed = QStringLiteral("VelkaKDRZ kann nicht gestartet werden.");

} // namespace

TEST_F(StarterTest, FirstStartExtractsEveryListedFileRecordsTheFoldersAndStartsTheProgram) {
  makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()},
               {QStringLiteral("Info.txt"), "Info\r\n"},
               {QStringLiteral("bez_koord.txt"), "AM;1;2;Amstetten;3;\r\n"},
               {QStringLiteral("Nicht.txt"), "not listed"}});
  writeFileList("VelkaKDRZ\r\nInfo.txt\r\nbez_koord.txt\r\n");

  ASSERT_EQ(runStarter(), 0) << errors.toStdString();
  ASSERT_TRUE(programStarted());
  EXPECT_EQ(ReadBytes(marker).trimmed(), QFile::encodeName(QDir(user).canonicalPath()));
  EXPECT_TRUE(QFileInfo(user + QStringLiteral("VelkaKDRZ")).isExecutable());
  EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "Info\r\n");
  EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("bez_koord.txt")));
  EXPECT_FALSE(QFileInfo::exists(user + QStringLiteral("Nicht.txt")));
  // The keys go into the program's own settings file, not a second one.
  EXPECT_EQ(settings(), QStringLiteral("[STARTER]\r\nPath=") + user + QStringLiteral("\r\nApp=VKDRZStarter\r\n"));
  EXPECT_EQ(QDir(user).entryList({QStringLiteral("*.ini"), QStringLiteral("*.INI")}, QDir::Files),
            QStringList{QStringLiteral("VelkaKDRZ.INI")});
}

TEST_F(StarterTest, SecondStartExtractsNothingAndKeepsTheSettings) {
  QDir().mkpath(user);
  dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ"), standIn());
  QFile::setPermissions(user + QStringLiteral("VelkaKDRZ"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  dir.write(QStringLiteral("home/VelkaKDRZ/Info.txt"), "installed");
  dir.write(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI"), "[EINSTELLUNGEN]\r\nBand=1\r\n");
  makeCabinet({{QStringLiteral("VelkaKDRZ"), "#!/bin/sh\n"}, {QStringLiteral("Info.txt"), "newer"}});
  writeFileList("VelkaKDRZ\r\nInfo.txt\r\n");

  ASSERT_EQ(runStarter(), 0) << errors.toStdString();
  ASSERT_TRUE(programStarted());
  EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "installed");
  EXPECT_EQ(settings(), QStringLiteral("[EINSTELLUNGEN]\r\nBand=1\r\n[STARTER]\r\nPath=") + user +
                            QStringLiteral("\r\nApp=VKDRZStarter\r\n"));
}

TEST_F(StarterTest, MissingArchiveOrFileListGivesTheMessageWithoutCreatingTheFolder) {
  for (const bool withArchive : {false, true}) {
    SCOPED_TRACE(withArchive ? "no file list" : "no archive");
    QFile::remove(inst + QStringLiteral("VelkaKDRZ.cab"));
    QFile::remove(inst + QStringLiteral("FileList.txt"));
    if (withArchive)
      makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()}});
    else
      writeFileList("VelkaKDRZ\r\n");
    EXPECT_EQ(runStarter(), 1);
    EXPECT_TRUE(errors.contains(kFailed)) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(user));
  }
}

TEST_F(StarterTest, AnArchiveWithoutTheProgramEndsInTheMessage) {
  makeCabinet({{QStringLiteral("Info.txt"), "Info"}});
  writeFileList("VelkaKDRZ\r\nInfo.txt\r\n");
  EXPECT_EQ(runStarter(), 1);
  EXPECT_TRUE(errors.contains(kFailed)) << errors.toStdString();
  EXPECT_EQ(ReadBytes(user + QStringLiteral("Info.txt")), "Info");
  EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(StarterTest, EntriesOutsideTheFolderAreNotWritten) {
  makeCabinet({{QStringLiteral("..\\boese.txt"), "outside"},
               {QStringLiteral("VelkaKDRZ"), standIn()},
               {QStringLiteral("..\\..\\x.txt"), "further out"}});
  writeFileList("..\\boese.txt\r\n../boese.txt:VelkaKDRZ:../../x.txt\r\n");
  ASSERT_EQ(runStarter(), 0) << errors.toStdString();
  ASSERT_TRUE(programStarted());
  EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("boese.txt")));
  EXPECT_FALSE(QFileInfo::exists(dir.path(QStringLiteral("x.txt"))));
  EXPECT_EQ(QDir(user).entryList(QDir::Files),
            (QStringList{QStringLiteral("VelkaKDRZ"), QStringLiteral("VelkaKDRZ.INI")}));
}

TEST_F(StarterTest, AnEmptyFileListIsARunTimeError) {
  makeCabinet({{QStringLiteral("VelkaKDRZ"), standIn()}});
  writeFileList("");
  EXPECT_EQ(runStarter(), 1);
  EXPECT_TRUE(errors.contains(QStringLiteral("FEHLER"))) << errors.toStdString();
  EXPECT_FALSE(QFileInfo::exists(marker));
}
