// vkdrz keyer-test: one text through cwdaemon (a UDP listener stands in) or the
// rig's keyer (rigctld behind a recording proxy); options not given come from
// the settings.
#include "keyer/keyersettings.h"
#include "rig/rigsettings.h"
#include "support/fixtures.h"
#include "support/rigfixtures.h"
#include "support/scriptedprompter.h"
#include "support/toolrun.h"
#include "support/udplistener.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A cwdaemon command: ESC and the rest.
QByteArray Esc(const char* rest) { return QByteArray(1, '\x1b') + rest; }

struct ToolKeyerTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;
  SettingsFile settings{dir.path(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI")), prompter};

  ToolKeyerTest() { QDir().mkpath(dir.path(QStringLiteral("home/VelkaKDRZ"))); }

  ToolRun Run(const QStringList& args) {
    ToolRun r = RunVkdrz(QStringList{QStringLiteral("keyer-test")} + args, dir.path(QStringLiteral("home")));
    r.err = r.err.trimmed();
    return r;
  }
};

TEST_F(ToolKeyerTest, CwDaemonGetsTheSpeedAndTheTextAndADeadOneIsExit1) {
  UdpListener daemon;
  const ToolRun ok = Run({"cq test", "--engine", "cwdaemon", "--host", "127.0.0.1", "--port",
                          QString::number(daemon.port()), "--wpm", "30"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  EXPECT_EQ(daemon.datagrams(), (std::vector<QByteArray>{Esc("230"), "CQ TEST"}));

  const int dead = DeadUdpPort();
  const ToolRun refused = Run({"cq", "--engine", "cwdaemon", "--host", "127.0.0.1", "--port", QString::number(dead)});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, QStringLiteral("cwdaemon auf 127.0.0.1:%1 ist nicht erreichbar!").arg(dead));
}

TEST_F(ToolKeyerTest, OptionsNotGivenComeFromTheSettings) {
  UdpListener daemon;
  KeyerSettings k = KeyerSettings::Defaults();
  EXPECT_EQ(Run({"cq"}).exitCode, 1); // off by default
  k.engine = KeyerEngineKind::CwDaemon;
  k.host = QStringLiteral("127.0.0.1");
  k.port = daemon.port();
  k.wpm = 18;
  WriteKeyerSettings(settings, k);
  EXPECT_EQ(Run({"test"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  EXPECT_EQ(daemon.datagrams(), (std::vector<QByteArray>{Esc("218"), "TEST"}));
}

TEST_F(ToolKeyerTest, TheRigsKeyerGetsTheTextAndARigThatIsNotThereIsExit1) {
  Rigctld rigctld;
  FaultProxy proxy(rigctld.port());
  const ToolRun ok = Run({"tu oe3abc", "--engine", "hamlib", "--rig-model", "2", "--rig-port", proxy.address()});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_EQ(proxy.linesStartingWith("\\send_morse"), std::vector<std::string>{"\\send_morse TU OE3ABC"});
  EXPECT_EQ(proxy.linesStartingWith("L KEYSPD"), std::vector<std::string>{"L KEYSPD 24"});

  // The rig of the settings.
  WriteRigConfig(settings, 1, {2, proxy.address(), 0});
  EXPECT_EQ(Run({"agn", "--engine", "hamlib"}).exitCode, 0);
  EXPECT_EQ(proxy.linesStartingWith("\\send_morse").back(), "\\send_morse AGN");

  proxy.answer("\\send_morse", "RPRT -11\n");
  const ToolRun refused = Run({"agn", "--engine", "hamlib"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Der Transceiver hat den CW-Text nicht angenommen")))
      << refused.err.toStdString();

  const ToolRun none = Run(
      {"agn", "--engine", "hamlib", "--rig-model", "2", "--rig-port", QStringLiteral("127.0.0.1:%1").arg(FreePort())});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_FALSE(none.err.isEmpty());
}

TEST_F(ToolKeyerTest, BadArgumentsAreExit2) {
  for (const QStringList& args :
       {QStringList{}, QStringList{"cq", "--engine", "tape"}, QStringList{"cq", "--wpm", "60"},
        QStringList{"cq", "--port", "x"}, QStringList{"cq", "--rig-model", "-1"},
        QStringList{"cq", "--engine", "cwdaemon", "--host", "a b"}})
    EXPECT_EQ(Run(args).exitCode, 2) << args.join(' ').toStdString();
}

} // namespace
