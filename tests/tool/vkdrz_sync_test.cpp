// vkdrz sync against a real mosquitto on 127.0.0.1.
#include "core/logfile.h"
#include "support/fixtures.h"
#include "support/testbroker.h"
#include "support/toolrun.h"
#include "team/teamcodec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Each test gets a fresh temporary folder, a two-district file and its own broker, started in
// SetUp. The fields must stay in this order: dir is declared first because the initialisers of
// districts and broker both call it.
struct SyncToolTest : ::testing::Test {
  TempFolder dir;
  // There are only two districts, AA and BB, written with CRLF line ends. Every log in these tests
  // uses one of these two codes.
  QString districts = dir.writeText(QStringLiteral("bez.txt"), QStringLiteral("AA;1;1;Aach;1;\r\nBB;2;2;Bach;2;\r\n"));
  // The broker keeps its data under the test folder. A stop and a later start therefore find the
  // same folder again.
  TestBroker broker{dir.path(QStringLiteral("broker"))};

  // If the broker cannot start, ASSERT ends the test here, before any sync runs against it.
  void SetUp() override { ASSERT_TRUE(broker.start()); }

  // Builds a log from the default Header() and the given records and writes it under name. It
  // returns the path of the written file.
  QString writeLog(const QString& name, const std::vector<QsoRecord>& records) {
    LogStore s;
    s.Header = Header();
    s.Records = records;
    return dir.writeText(name, BuildLogText(s, true, 2026));
  }
  // Runs vkdrz with its own data folder (settings "ini" when given); each
  // folder stands for a computer of its own (its own station id).
  ToolRun vkdrz(QStringList args, const QString& ini = {}, const QString& computer = QStringLiteral("home")) {
    // Each computer name gets its own data home below the test folder. Two runs with the same name
    // share settings, and runs with different names do not.
    const QString home = dir.path(computer);
    // The VelkaKDRZ folder is created even when no ini is given, so the program always finds its
    // data folder in place.
    QDir().mkpath(home + QStringLiteral("/VelkaKDRZ"));
    if (!ini.isEmpty())
      dir.writeText(computer + QStringLiteral("/VelkaKDRZ/VelkaKDRZ.INI"), ini);
    // args is taken by value, so appending --districts changes only this copy, never the caller's
    // list.
    return RunVkdrz(args << QStringLiteral("--districts") << districts, home);
  }
  // Runs in the home "home-<station>". Repeated syncs of one station share a folder, while
  // different stations stay separate, as different computers would.
  ToolRun sync(const QString& log, const QString& station, const QString& ini = {}) {
    return vkdrz({QStringLiteral("sync"), log, QStringLiteral("--broker"), broker.address(),
                  QStringLiteral("--station"), station, QStringLiteral("--seconds"), QStringLiteral("10")},
                 ini, QStringLiteral("home-") + station);
  }
};

} // namespace

TEST_F(SyncToolTest, ThreeStationsAndALateOneAgree) {
  const QString a =
      writeLog(QStringLiteral("a.VKDRZ"), {Qso("OE1AAA", 80, "AA", "06:00:00"), Qso("OE1BBB", 40, "BB", "06:10:00")});
  const QString b =
      writeLog(QStringLiteral("b.VKDRZ"), {Qso("OE1CCC", 80, "AA", "06:05:00"), Qso("OE1AAA", 80, "AA", "06:07:00")});
  const QString c = writeLog(QStringLiteral("c.VKDRZ"), {});
  // The order is A, B, C, then A and B again. A first publishes to an empty team, and B and C pick
  // up what came before them. Only the second rounds bring the later QSOs back to A and B, so all
  // three can agree afterwards.
  for (const auto& [log, station] :
       {std::pair{a, "A"}, std::pair{b, "B"}, std::pair{c, "C"}, std::pair{a, "A"}, std::pair{b, "B"}}) {
    const ToolRun r = sync(log, QString::fromLatin1(station));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  EXPECT_EQ(LiveQsos(b), LiveQsos(a));
  EXPECT_EQ(LiveQsos(c), LiveQsos(a));
  // OE1AAA was logged on A at 06:00 and on B at 06:07: B's is the dupe everywhere.
  EXPECT_TRUE(LiveQsos(a).contains(QStringLiteral("OE1AAA 80 06:07:00 1"))) << LiveQsos(a).toStdString();
  // A's own contact at 06:00 keeps the 0. The earlier time decides the dupe, not the order in
  // which the stations synced.
  EXPECT_TRUE(LiveQsos(a).contains(QStringLiteral("OE1AAA 80 06:00:00 0")));

  // A change made with vkdrz edit on C goes out with the next exchange.
  ToolRun r = vkdrz({QStringLiteral("edit"), c, QStringLiteral("0"), QStringLiteral("--note"), QStringLiteral("korr")},
                    QStringLiteral("[NETZWERK]\r\nStation=C\r\n"));
  // The edit runs in the shared "home" folder with Station=C set in its ini, not in "home-C", yet
  // the change is still expected to travel as C's.
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // So does a QSO imported with vkdrz import: it gets an identity of this computer.
  const QString adif =
      dir.writeText(QStringLiteral("in.adi"),
                    QStringLiteral("vkdrz\r\n<eoh>\r\n<CALL:6>OE3CCC<BAND:3>80m<MODE:2>CW<QSO_DATE:8>20260501"
                                   "<TIME_ON:4>0620<FREQ:5>3.520<RST_SENT:3>599<RST_RCVD:3>599<STATE:2>AA"
                                   "<OPERATOR:6>OE0AAA<EOR>\r\n"));
  r = vkdrz({QStringLiteral("import"), c, adif}, QStringLiteral("[NETZWERK]\r\nStation=C\r\n"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The imported QSO must carry an identity of the form "id-" plus 12 hex digits, a colon and a
  // number.
  EXPECT_TRUE(LiveQsos(c).contains(QRegularExpression(QStringLiteral("OE3CCC .* id-[0-9a-f]{12}:\\d+"))))
      << LiveQsos(c).toStdString();
  // C has to sync before A. The edit and the import exist only in C's log until C publishes them.
  ASSERT_EQ(sync(c, QStringLiteral("C")).exitCode, 0);
  ASSERT_EQ(sync(a, QStringLiteral("A")).exitCode, 0);
  EXPECT_TRUE(LiveQsos(a).contains(QStringLiteral("korr")));
  EXPECT_TRUE(LiveQsos(a).contains(QStringLiteral("OE3CCC")));
  EXPECT_EQ(LiveQsos(c), LiveQsos(a));

  // The broker ends and starts again (it kept the team log): a late station
  // from an empty log gets all of it.
  broker.stop();
  // This is the same broker object and the same data folder. D's equality with A below depends on
  // the team log surviving the restart.
  ASSERT_TRUE(broker.start());
  const QString d = writeLog(QStringLiteral("d.VKDRZ"), {});
  ASSERT_EQ(sync(d, QStringLiteral("D")).exitCode, 0);
  EXPECT_EQ(LiveQsos(d), LiveQsos(a));
}

// A failed connection and a refused login both end with exit 1. Only the run with the right
// password may change the log file.
TEST_F(SyncToolTest, ABrokerThatCannotBeReachedOrRefusesTheUser) {
  const QString a = writeLog(QStringLiteral("a.VKDRZ"), {Qso("OE1AAA", 80, "AA", "06:00:00")});
  const QByteArray before = ReadBytes(a);
  // FreeTcpPort supplies the port to dial here, with no --station given. The "ist nicht
  // erreichbar" message is expected.
  ToolRun r =
      vkdrz({QStringLiteral("sync"), a, QStringLiteral("--broker"), QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()),
             QStringLiteral("--seconds"), QStringLiteral("2")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("ist nicht erreichbar"))) << r.err.toStdString();

  // This broker accepts only the user "team" with the password "geheim".
  TestBroker locked(dir.path(QStringLiteral("locked")), QStringLiteral("team"), QStringLiteral("geheim"));
  ASSERT_TRUE(locked.start());
  const QString ini =
      QStringLiteral("[NETZWERK]\r\nBroker=%1\r\nBenutzer=team\r\nPasswort=falsch\r\n").arg(locked.address());
  // No --broker option is given: the address, user and password come from the ini only.
  r = vkdrz({QStringLiteral("sync"), a, QStringLiteral("--seconds"), QStringLiteral("3")}, ini);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.err.contains(QStringLiteral("Benutzer oder Passwort vom Broker abgelehnt"))) << r.err.toStdString();
  r = vkdrz({QStringLiteral("sync"), a, QStringLiteral("--seconds"), QStringLiteral("3")},
            QString(ini).replace(QStringLiteral("falsch"), QStringLiteral("geheim")));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_NE(ReadBytes(a), before) << "shared now: the team fields are written";
}

// Bad settings end with exit 2 before anything is sent, and the log keeps its bytes.
TEST_F(SyncToolTest, SettingsTheProgramWouldRefuseAreRefusedAndTheStationsMetAreNamed) {
  const QString a = writeLog(QStringLiteral("a.VKDRZ"), {Qso("OE1AAA", 80, "AA", "06:00:00")});
  const QByteArray before = ReadBytes(a);
  const struct {
    const char* ini;
    const char* message;
  } cases[] = {
      {"Station=Stn 3\r\n", "Stationsname"},
      {"Station=A\r\nTeam=A/B\r\n", "Teamname"},
      {"Station=A\r\nTeam= \r\nBroker=127.0.0.1:99999\r\n", "ist ungültig"},
  };
  for (const auto& c : cases) {
    QString ini = QStringLiteral("[NETZWERK]\r\n") + QString::fromUtf8(c.ini);
    // Only the cases that set no broker of their own get the fixture's address. This keeps the
    // third case on its out-of-range port.
    if (!ini.contains(QStringLiteral("Broker=")))
      ini += QStringLiteral("Broker=%1\r\n").arg(broker.address());
    const ToolRun r = vkdrz({QStringLiteral("sync"), a, QStringLiteral("--seconds"), QStringLiteral("3")}, ini);
    EXPECT_EQ(r.exitCode, 2) << c.ini;
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
    EXPECT_EQ(ReadBytes(a), before);
  }
  // With a second station in the team, each names the other.
  const QString b = writeLog(QStringLiteral("b.VKDRZ"), {Qso("OE1BBB", 80, "AA", "06:01:00")});
  // A is the first station in the team, so it can report no other.
  ToolRun r = sync(a, QStringLiteral("A"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("keine andere Station gesehen"))) << r.err.toStdString();
  // B syncs after A and must name exactly one other station.
  r = sync(b, QStringLiteral("B"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("1 andere Stationen gesehen"))) << r.err.toStdString();
}

// The test pushes 1100 QSOs, more than the 1000 the comment names as the broker's queue limit.
TEST_F(SyncToolTest, ALateStationGetsMoreQsosThanTheBrokersQueueHolds) {
  // A broker queues at most 1000 messages of one kind per client by default.
  std::vector<QsoRecord> many;
  // Each call is unique, and the band alternates: odd i gives 80, even i gives 40. The hour is 6 +
  // (i % 600) / 60 and the minute is i % 60. For example, i = 665 gives 665 % 600 = 65, 65 / 60 =
  // 1 and 665 % 60 = 5, so the time is "07:05:00".
  for (int i = 0; i < 1100; ++i)
    many.push_back(Qso(QStringLiteral("OE%1ABC").arg(i), i % 2 ? 80 : 40, "AA",
                       QStringLiteral("%1:%2:00")
                           .arg(6 + i % 600 / 60, 2, 10, QLatin1Char('0'))
                           .arg(i % 60, 2, 10, QLatin1Char('0'))));
  const QString a = writeLog(QStringLiteral("a.VKDRZ"), many);
  const QString b = writeLog(QStringLiteral("b.VKDRZ"), {});
  ToolRun r = sync(a, QStringLiteral("A"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(QStringLiteral("keine andere Station gesehen"))) << r.err.toStdString();
  r = sync(b, QStringLiteral("B"));
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(LiveQsos(b), LiveQsos(a));
  // The size is pinned on its own as well, so the equality above cannot pass with both sides
  // equally short.
  EXPECT_EQ(LiveQsos(b).count(QLatin1Char('\n')), 1099);
}
