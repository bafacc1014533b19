// vkdrz keyer-test: one text through cwdaemon (a UDP listener stands in) or the
// rig's keyer (rigctld behind a recording proxy); options not given come from
// the settings.
#include "keyer/keyersettings.h"
#include "rig/rigsettings.h"
#include "support/cwdaemonprocess.h"
#include "support/fixtures.h"
#include "support/rigfixtures.h"
#include "support/scriptedprompter.h"
#include "support/toolrun.h"
#include "support/udplistener.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A cwdaemon command: ESC and the rest.
QByteArray Esc(const char* rest) { return QByteArray(1, '\x1b') + rest; }

// The settings object writes the same INI file the tool reads from its data folder home/VelkaKDRZ.
struct ToolKeyerTest : ::testing::Test {
  TempFolder dir;
  ScriptedPrompter prompter;
  SettingsFile settings{dir.path(QStringLiteral("home/VelkaKDRZ/VelkaKDRZ.INI")), prompter};

  // Members are built before this body runs, so the folder exists before any test writes settings.
  ToolKeyerTest() { QDir().mkpath(dir.path(QStringLiteral("home/VelkaKDRZ"))); }

  // Prefixes the keyer-test command and trims stderr, so tests can compare whole messages without
  // the trailing newline.
  ToolRun Run(const QStringList& args) {
    ToolRun r = RunVkdrz(QStringList{QStringLiteral("keyer-test")} + args, dir.path(QStringLiteral("home")));
    r.err = r.err.trimmed();
    return r;
  }
};

TEST_F(ToolKeyerTest, CwDaemonGetsTheSpeedAndTheTextAndADeadOneIsExit1) {
  UdpListener daemon;
  // --wpm 30 goes out first as Esc("230"), followed by the text in upper case. A speed of 18 later
  // gives "218" the same way.
  const ToolRun ok = Run({"cq test", "--engine", "cwdaemon", "--host", "127.0.0.1", "--port",
                          QString::number(daemon.port()), "--wpm", "30"});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  // The datagrams arrive asynchronously, so the test waits for both before comparing.
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  EXPECT_EQ(daemon.datagrams(), (std::vector<QByteArray>{Esc("230"), "CQ TEST"}));

  const int dead = DeadUdpPort();
  // A port with nothing listening: exit 1, and the message names host and port.
  const ToolRun refused = Run({"cq", "--engine", "cwdaemon", "--host", "127.0.0.1", "--port", QString::number(dead)});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.err, QStringLiteral("cwdaemon auf 127.0.0.1:%1 ist nicht erreichbar!").arg(dead));
}

TEST_F(ToolKeyerTest, PlaceholdersTakeTheOptionsAndMissingOnesAreSaid) {
  UdpListener daemon;
  const QStringList to = {"--engine", "cwdaemon", "--host", "127.0.0.1", "--port", QString::number(daemon.port())};
  // Call and mycall are given in lower case and come out upper case. {RST} has no option here and
  // becomes 599.
  const ToolRun filled = Run(QStringList{"{CALL} de {MYCALL} {RST}", "--call", "oe1xyz", "--mycall", "oe3abc"} + to);
  EXPECT_EQ(filled.exitCode, 0) << filled.err.toStdString();
  EXPECT_TRUE(filled.err.isEmpty()) << filled.err.toStdString();
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  EXPECT_EQ(daemon.datagrams().back(), QByteArray("OE1XYZ DE OE3ABC 599"));

  // A placeholder without a value is only a notice. The exit is still 0, and the notice names the
  // option that would fill it.
  const ToolRun missing = Run(QStringList{"tu {MYCALL}"} + to);
  EXPECT_EQ(missing.exitCode, 0);
  EXPECT_EQ(missing.err, QStringLiteral("Hinweis: {MYCALL} bleibt leer, es fehlt --mycall."));
}

TEST_F(ToolKeyerTest, AnArgumentErrorShowsThisCommandsUsageAndABadPortInTheSettingsIsSaid) {
  // Each of these is an argument error. It must print the usage of keyer-test alone, with no ' | '
  // in it.
  for (const QStringList& args : {QStringList{"cq", "--port", "99999"}, QStringList{"cq", "--engine", "tape"},
                                  QStringList{"cq", "--nonsense"}, QStringList{}}) {
    const ToolRun r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Aufruf: vkdrz keyer-test TEXT "))) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains(QStringLiteral(" | "))) << r.err.toStdString();
  }
  UdpListener daemon;
  // A port out of range in the settings is not an argument error: the tool says so and uses port
  // 6789 instead.
  settings.WriteText(kKeyerSection, QStringLiteral("Engine"), QStringLiteral("cwdaemon"));
  settings.WriteText(kKeyerSection, QStringLiteral("Port"), QStringLiteral("99999"));
  const ToolRun r = Run({"cq", "--host", "127.0.0.1"});
  EXPECT_TRUE(r.err.startsWith(
      QStringLiteral("Ungültiger cwdaemon-Port \"99999\" in den Einstellungen, es wird Port 6789 verwendet.")))
      << r.err.toStdString();
}

// Debian's /etc/hosts names ::1 for localhost first, and cwdaemon listens on
// IPv4 only: the default host "localhost" still reaches it.
TEST_F(ToolKeyerTest, LocalhostReachesTheRealDaemonWhenItNamesIpv6First) {
  // Both skips limit the test to machines that have cwdaemon, root rights and unshare.
  if (!CwDaemon::installed())
    GTEST_SKIP() << "cwdaemon is not installed (scripts/install-deps)";
  if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
    GTEST_SKIP() << "needs root and unshare for a private /etc/hosts";
  CwDaemon daemon;
  ASSERT_TRUE(daemon.running());
  // Lists ::1 for localhost before 127.0.0.1. unshare -m mounts it over /etc/hosts only inside a
  // private mount namespace.
  const QString hosts =
      dir.writeText(QStringLiteral("hosts"), QStringLiteral("::1\tlocalhost ip6-localhost ip6-loopback\n"
                                                            "127.0.0.1\tlocalhost\n"));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path(QStringLiteral("home")));
  p.setProcessEnvironment(env);
  // $1 to $3 are the arguments after the script's own name 'sh'. getent's first answer goes to
  // stderr as proof the mount took effect. exec then runs the tool with the host name localhost.
  const QString script = QStringLiteral("mount --bind \"$1\" /etc/hosts && getent ahosts localhost | head -n 1 >&2 && "
                                        "exec \"$2\" keyer-test 'cq de oe3abc' --engine cwdaemon --host localhost "
                                        "--port \"$3\"");
  p.start(QStringLiteral("unshare"),
          {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), hosts,
           QStringLiteral(VKDRZ_PATH), QString::number(daemon.port())});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString err = QString::fromUtf8(p.readAllStandardError());
  // If the first answer is not ::1, the private hosts file did not take effect, so the test proves
  // nothing and skips.
  if (!err.startsWith(QStringLiteral("::1")))
    GTEST_SKIP() << "no private /etc/hosts here: " << err.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  // The real daemon reports what it keyed, and the text appears there in upper case.
  EXPECT_TRUE(WaitUntil([&] { return daemon.keyed().contains(QStringLiteral("CQ DE OE3ABC")); }))
      << daemon.output().toStdString();
}

TEST_F(ToolKeyerTest, OptionsNotGivenComeFromTheSettings) {
  UdpListener daemon;
  KeyerSettings k = KeyerSettings::Defaults();
  EXPECT_EQ(Run({"cq"}).exitCode, 1); // off by default
  k.engine = KeyerEngineKind::CwDaemon;
  k.host = QStringLiteral("127.0.0.1");
  k.port = daemon.port();
  k.wpm = 18;
  // The written settings supply every option: engine, host, port and a speed of 18, which arrives
  // as "218".
  WriteKeyerSettings(settings, k);
  EXPECT_EQ(Run({"test"}).exitCode, 0);
  ASSERT_TRUE(WaitUntil([&] { return daemon.count() >= 2; }));
  EXPECT_EQ(daemon.datagrams(), (std::vector<QByteArray>{Esc("218"), "TEST"}));
}

TEST_F(ToolKeyerTest, TheRigsKeyerGetsTheTextAndARigThatIsNotThereIsExit1) {
  Rigctld rigctld;
  // The proxy records each line sent to rigctld and can change its answers.
  FaultProxy proxy(rigctld.port());
  // Rig model 2 is reached through the proxy address. No --wpm is given, and the rig gets L KEYSPD
  // 24.
  const ToolRun ok = Run({"tu oe3abc", "--engine", "hamlib", "--rig-model", "2", "--rig-port", proxy.address()});
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_EQ(proxy.linesStartingWith("\\send_morse"), std::vector<std::string>{"\\send_morse TU OE3ABC"});
  EXPECT_EQ(proxy.linesStartingWith("L KEYSPD"), std::vector<std::string>{"L KEYSPD 24"});

  // The rig of the settings.
  WriteRigConfig(settings, 1, {2, proxy.address(), 0});
  EXPECT_EQ(Run({"agn", "--engine", "hamlib"}).exitCode, 0);
  EXPECT_EQ(proxy.linesStartingWith("\\send_morse").back(), "\\send_morse AGN");

  // The send_morse answer becomes RPRT -11, a hamlib error report. The tool must exit 1 with the
  // rig's refusal.
  proxy.answer("\\send_morse", "RPRT -11\n");
  const ToolRun refused = Run({"agn", "--engine", "hamlib"});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.startsWith(QStringLiteral("Der Transceiver hat den CW-Text nicht angenommen")))
      << refused.err.toStdString();

  // A port from FreePort with no rigctld started behind it, so the connection fails with exit 1
  // and some message.
  const ToolRun none = Run(
      {"agn", "--engine", "hamlib", "--rig-model", "2", "--rig-port", QStringLiteral("127.0.0.1:%1").arg(FreePort())});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_FALSE(none.err.isEmpty());
}

TEST_F(ToolKeyerTest, BadArgumentsAreExit2) {
  // Exit 2 for each malformed argument: no text, an unknown engine, 60 wpm, a port that is not a
  // number, a negative rig model, and a host containing a space.
  for (const QStringList& args :
       {QStringList{}, QStringList{"cq", "--engine", "tape"}, QStringList{"cq", "--wpm", "60"},
        QStringList{"cq", "--port", "x"}, QStringList{"cq", "--rig-model", "-1"},
        QStringList{"cq", "--engine", "cwdaemon", "--host", "a b"}})
    EXPECT_EQ(Run(args).exitCode, 2) << args.join(' ').toStdString();
}

} // namespace
