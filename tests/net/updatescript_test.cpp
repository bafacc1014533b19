/*
 * Tests ReplacementScript and ShellQuoted. ReplacementScript writes a shell script that waits for
 * a given process to end, moves the new build over the program, starts the program again and
 * deletes itself. The fixture puts an executable shell script named VelkaKDRZ into a data folder,
 * and each run of that script appends its name as a line to a marker file, so the marker's text
 * shows which build ran and how often. Because the script goes on working after start() returns,
 * the tests poll with WaitFor rather than waiting on it.
 */
#include "net/updatescript.h"
#include "support/fixtures.h"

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

// A stand-in program: a shell script that appends its name to a marker file.
QByteArray StandIn(const QString& marker, const char* name) {
  // Each run appends exactly one line, such as "alt\n", so a single expected line proves exactly
  // one start.
  return QByteArray("#!/bin/sh\necho ") + name + " >> '" + QFile::encodeName(marker) + "'\n";
}

// Checks done every 20 ms and returns false once ms milliseconds pass, so a caller's ASSERT fails
// instead of hanging the test.
bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired())
      return false;
    QThread::msleep(20);
  }
  return true;
}

struct UpdateScriptTest : ::testing::Test {
  TempFolder dir{};
  // The space and apostrophe in the folder name force the generated script to quote its paths; the
  // trailing slash lets data + name form file paths.
  QString data = dir.path(QStringLiteral("Benutzer's Daten/"));
  QString marker = dir.path(QStringLiteral("marker"));

  void SetUp() override {
    QDir().mkpath(data);
    dir.write(QStringLiteral("Benutzer's Daten/VelkaKDRZ"), StandIn(marker, "alt"));
    // The program must be executable for the script to start it; the first test later checks that
    // the replaced file is still executable.
    QFile::setPermissions(data + "VelkaKDRZ", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QString markerText() const { return QString::fromUtf8(ReadBytes(marker)); }
};

} // namespace

TEST_F(UpdateScriptTest, WaitsForTheProgramReplacesItRestartsItAndDeletesItself) {
  const QByteArray newBuild = StandIn(marker, "neu");
  dir.write(QStringLiteral("Benutzer's Daten/VelkaKDRZ.BIN"), newBuild);

  // The running program: a process that ends a moment later.
  QProcess running;
  // The pid of this sleep is passed to For, so the script must wait until it exits, about 0.6 s
  // later.
  running.start(QStringLiteral("sleep"), {QStringLiteral("0.6")});
  ASSERT_TRUE(running.waitForStarted());

  const ReplacementScript s =
      ReplacementScript::For(data, QStringLiteral("VelkaKDRZ"), QStringLiteral("VelkaKDRZ.BIN"), running.processId());
  EXPECT_EQ(s.script, data + "VelkaKDRZ.bin.sh");
  ASSERT_TRUE(s.write());
  EXPECT_TRUE(QFileInfo(s.script).isExecutable());
  ASSERT_TRUE(s.start());

  // At 300 ms the 600 ms sleep is still running, so the program file must not have changed yet.
  QThread::msleep(300);
  EXPECT_EQ(ReadBytes(data + "VelkaKDRZ"), StandIn(marker, "alt")) << "replaced while the program still ran";
  running.waitForFinished();

  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(marker); }));
  EXPECT_EQ(markerText(), "neu\n");
  EXPECT_EQ(ReadBytes(data + "VelkaKDRZ"), newBuild);
  EXPECT_TRUE(QFileInfo(data + "VelkaKDRZ").isExecutable());
  // The script deletes itself and leaves neither the .BIN file nor a ".neu" file behind.
  EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(s.script); }));
  EXPECT_FALSE(QFileInfo::exists(data + "VelkaKDRZ.BIN"));
  EXPECT_FALSE(QFileInfo::exists(data + "VelkaKDRZ.neu"));
}

TEST_F(UpdateScriptTest, WithoutTheNewBuildItOnlyStartsTheProgram) {
  const ReplacementScript s =
      ReplacementScript::For(data, QStringLiteral("VelkaKDRZ"), QStringLiteral("VelkaKDRZ.BIN"), 0);
  ASSERT_TRUE(s.write());
  ASSERT_TRUE(s.start());
  ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(marker); }));
  EXPECT_EQ(markerText(), "alt\n");
  EXPECT_TRUE(WaitFor([&] { return !QFileInfo::exists(s.script); }));
}

TEST(UpdateScript, QuotesPathsForTheShell) {
  // Everything goes inside single quotes, so $ and backticks stay literal; each apostrophe becomes
  // '\'' (close the quote, an escaped quote, reopen).
  EXPECT_EQ(ShellQuoted(QStringLiteral("/a b/it's $HOME`x`")), QStringLiteral("'/a b/it'\\''s $HOME`x`'"));
}
