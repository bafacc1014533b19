// Stations of a team against a real mosquitto on 127.0.0.1.
#include "team/teamsync.h"

#include "logmgmt/deleteentry.h"
#include "logmgmt/editentry.h"
#include "support/testbroker.h"
#include "team/teamnode.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Two QSOs on different bands and districts, a minute apart, so a station that starts with them
// has something to send; the tests then wait for 2 live QSOs on every station.
std::vector<QsoRecord> TwoQsos() {
  return {Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:00:00")),
          Qso(QStringLiteral("OE1DEF"), 40, QStringLiteral("BB"), QStringLiteral("06:01:00"))};
}

// Index of the first record with this call that is not marked kStatusDeleted, or -1. Deleted
// records stay in Records with that status, so a deletion that arrived also reads as -1.
int RecordOf(const Node& n, const QString& call) {
  for (size_t i = 0; i < n.s.store.Records.size(); ++i)
    if (n.s.store.Records[i].Call == call && n.s.store.Records[i].Status != kStatusDeleted)
      return int(i);
  return -1;
}

} // namespace

TEST(TeamSyncTest, StationsShareQsosEditsAndDeletesAndALateStationGetsEverything) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1"), TwoQsos()), b(QStringLiteral("PC2"));
  a.connect(broker.address());
  b.connect(broker.address());
  // PC2 started empty, so 2 live QSOs on it means PC1's own QSOs went out and were taken in.
  ASSERT_TRUE(AllSettled({&a, &b}, 2));

  // A QSO on PC1 reaches PC2's log (file, tallies) well within a second.
  QElapsedTimer t;
  // The clock starts before the entry, so the measured time covers logging, sending, delivery and
  // PC2's store. The wait allows 5000 ms, so a slow delivery fails the 1000 ms check below and the
  // test goes on, instead of stopping at the wait.
  t.start();
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_TRUE(WaitFor([&] { return RecordOf(b, QStringLiteral("OE3XYZ")) >= 0; }, 5000));
  EXPECT_LT(t.elapsed(), 1000);
  ASSERT_TRUE(AllSettled({&a, &b}, 3));
  EXPECT_EQ(b.live(), a.live());
  b.c.expectTalliesMatchFile();

  // An edit on PC2 and a delete on PC1 travel the other way.
  auto values = OpenEdit(b.s, RecordOf(b, QStringLiteral("OE1ABC")));
  ASSERT_TRUE(values);
  values->note = QStringLiteral("geändert");
  ASSERT_EQ(SaveEdit(b.s, RecordOf(b, QStringLiteral("OE1ABC")), *values).result, EditSaveResult::Saved);
  ASSERT_TRUE(WaitFor([&] {
    // The record exists on PC1 since the settle at 3 QSOs; this polls until PC2's note replaces it
    // there.
    return a.s.store.Records[size_t(RecordOf(a, QStringLiteral("OE1ABC")))].Note == QStringLiteral("geändert");
  }));
  // Deleting on PC1 leaves 2 live QSOs: OE1ABC and OE3XYZ.
  ASSERT_EQ(DeleteEntry(a.s, RecordOf(a, QStringLiteral("OE1DEF")), false).result, DeleteResult::Deleted);
  ASSERT_TRUE(AllSettled({&a, &b}, 2));
  EXPECT_EQ(RecordOf(b, QStringLiteral("OE1DEF")), -1);
  EXPECT_EQ(b.live(), a.live());

  // A third station from an empty log gets the team log as it is now.
  Node c(QStringLiteral("PC3"));
  // PC3 starts from an empty log and must end with the current state, edit and deletion included:
  // 2 live QSOs, not the 4 ever logged.
  c.connect(broker.address());
  ASSERT_TRUE(AllSettled({&a, &b, &c}, 2));
  EXPECT_EQ(c.live(), a.live());
  // The tallies PC3 built while taking QSOs in must agree with a recount of its file.
  c.c.expectTalliesMatchFile();

  // The stations see each other, and a station that ends is shown offline.
  ASSERT_TRUE(WaitFor([&] { return a.sync->stations().contains(QStringLiteral("PC3")); }));
  EXPECT_TRUE(a.sync->stations().value(QStringLiteral("PC3")).status.online);
  c.sync->stop();
  ASSERT_TRUE(WaitFor([&] { return !a.sync->stations().value(QStringLiteral("PC3")).status.online; }));
}

TEST(TeamSyncTest, NothingIsLostWhileTheBrokerIsGoneOrAStationCrashes) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1"), TwoQsos()), b(QStringLiteral("PC2"));
  a.connect(broker.address());
  b.connect(broker.address());
  ASSERT_TRUE(AllSettled({&a, &b}, 2));

  // The broker ends (it saves its retained messages); both stations keep logging.
  broker.stop();
  ASSERT_TRUE(WaitFor([&] { return !a.sync->connected() && !b.sync->connected(); }));
  ASSERT_EQ(a.log(QStringLiteral("OE3AAA"), QStringLiteral("06:20:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3BBB"), QStringLiteral("06:21:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(DeleteEntry(b.s, RecordOf(b, QStringLiteral("OE1ABC")), false).result, DeleteResult::Deleted);
  QCoreApplication::processEvents();
  // Pending events are handled first. PC1 has one change waiting (OE3AAA). PC2 has two: its QSO
  // and the deletion of OE1ABC, so a deletion counts as a change waiting for confirmation too.
  EXPECT_EQ(a.sync->unconfirmed(), 1);
  EXPECT_EQ(b.sync->unconfirmed(), 2);

  // PC2 is killed meanwhile: nothing of it survives but its files.
  b.sync.reset();
  b.reopen();
  // It starts again while the broker is still gone, and connects once it is back.
  b.connect(broker.address());
  ASSERT_TRUE(WaitFor([&] { return !b.sync->error().isEmpty(); }));
  EXPECT_EQ(b.sync->error(), QStringLiteral("Broker nicht erreichbar"));
  ASSERT_TRUE(broker.start());
  // 3 live QSOs = the 2 at start + OE3AAA + OE3BBB − OE1ABC. The longer wait leaves room to
  // reconnect after the broker is back.
  ASSERT_TRUE(AllSettled({&a, &b}, 3, 15000));
  EXPECT_EQ(b.live(), a.live());
  EXPECT_EQ(RecordOf(a, QStringLiteral("OE1ABC")), -1);

  // Killed without saving, the broker forgets what came after its last save:
  // the stations send it again, and a late station still gets everything.
  broker.kill();
  ASSERT_TRUE(broker.start());
  Node c(QStringLiteral("PC3"));
  c.connect(broker.address());
  ASSERT_TRUE(AllSettled({&a, &b, &c}, 3, 15000));
  EXPECT_EQ(c.live(), a.live());
}

TEST(TeamSyncTest, WrongPasswordAndGarbageMessages) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")), QStringLiteral("team"), QStringLiteral("geheim"));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1"), TwoQsos());
  // The password is wrong, yet start() still returns true (asserted in Node::connect); the refusal
  // arrives later as the error text.
  a.connect(broker.address(), QStringLiteral("team"), QStringLiteral("falsch"));
  ASSERT_TRUE(WaitFor([&] { return !a.sync->error().isEmpty(); }));
  EXPECT_EQ(a.sync->error(), QStringLiteral("Benutzer oder Passwort vom Broker abgelehnt"));
  EXPECT_FALSE(a.sync->synced());
  // The refused TeamSync is destroyed before a new one is made with the right password.
  a.sync.reset();
  a.connect(broker.address(), QStringLiteral("team"), QStringLiteral("geheim"));
  ASSERT_TRUE(AllSettled({&a}, 2));

  // Somebody sends what no station wrote: retained and live, on our topics.
  const QByteArray before = ReadBytes(a.s.store.FilePath);
  TeamClientConfig cfg;
  cfg.host = QStringLiteral("127.0.0.1");
  cfg.port = broker.port();
  cfg.user = QStringLiteral("team");
  cfg.password = QStringLiteral("geheim");
  cfg.clientId = QStringLiteral("stranger");
  // A bare TeamClient with valid credentials, not a TeamSync, so it can publish anything on the
  // team's topics.
  TeamClient stranger(cfg);
  bool up = false;
  QObject::connect(&stranger, &TeamClient::connectionChanged, [&](bool c, const QString&) { up = c; });
  ASSERT_TRUE(stranger.start());
  ASSERT_TRUE(WaitFor([&] { return up; }));
  const QString root = TeamTopicRoot(QStringLiteral("OE0AAA-2026"));
  // A well-formed QSO version that is encoded for the team "ANDERES-2026" but published on this
  // team's topic.
  QsoVersion other{{QStringLiteral("X"), 1},
                   {1, QStringLiteral("X")},
                   false,
                   Qso(QStringLiteral("OE9ZZZ"), 80, QStringLiteral("AA"), QStringLiteral("06:30:00"))};
  // Four messages: a retained non-message on a qso topic, 5000 bytes of no message, bytes on the
  // chat topic that are not a message, and the foreign team's QSO. With exactly one counted as
  // other team, the other three must count as garbage.
  stranger.publish(root + QStringLiteral("qso/X/1"), "kaputt", true);
  stranger.publish(root + QStringLiteral("qso/X/2"), QByteArray(5000, '\xb6'), false);
  stranger.publish(root + QStringLiteral("chat"), "\xff\xfe", false);
  stranger.publish(QsoTopic(QStringLiteral("OE0AAA-2026"), QStringLiteral("team"), other.id),
                   EncodeQso(QStringLiteral("ANDERES-2026"), other), false);
  ASSERT_TRUE(WaitFor([&] { return a.sync->garbageCount() + a.sync->otherTeamCount() == 4; }));
  EXPECT_EQ(a.sync->otherTeamCount(), 1);
  // The log file is unchanged byte for byte.
  EXPECT_EQ(ReadBytes(a.s.store.FilePath), before);
  stranger.stop();

  // A station that starts later ignores the retained garbage as well.
  Node b(QStringLiteral("PC2"));
  b.connect(broker.address(), QStringLiteral("team"), QStringLiteral("geheim"));
  ASSERT_TRUE(AllSettled({&a, &b}, 2));
  EXPECT_GE(b.sync->garbageCount(), 1);
}

TEST(TeamSyncTest, ChatAndClocks) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1")), b(QStringLiteral("PC2"));
  a.connect(broker.address());
  b.connect(broker.address());
  // PC2's clock runs 15 s ahead.
  b.sync->now = [] { return QDateTime::currentMSecsSinceEpoch() + 15000; };
  QString warned;
  qint64 seconds = 0;
  int warnings = 0;
  QObject::connect(a.sync.get(), &TeamSync::clockWarning, [&](const QString& st, qint64 s) {
    warned = st;
    // The offset comes in ms and integer division truncates, so 15020 becomes 15; the check allows
    // ±1 s.
    seconds = s / 1000;
    ++warnings;
  });
  QString heard;
  QObject::connect(b.sync.get(), &TeamSync::chatReceived,
                   [&](const QString& st, const QString& text) { heard = st + QLatin1Char('>') + text; });
  // No QSOs on either side: settling here only means both are connected and synced.
  ASSERT_TRUE(AllSettled({&a, &b}, 0));
  ASSERT_TRUE(WaitFor([&] { return warnings > 0; }));
  EXPECT_EQ(warned, QStringLiteral("PC2"));
  EXPECT_NEAR(double(seconds), 15.0, 1.0);
  EXPECT_TRUE(a.sync->stations().value(QStringLiteral("PC2")).offsetKnown);
  // The heartbeat comes every 200 ms here: still one warning.
  WaitFor([] { return false; }, 600);
  EXPECT_EQ(warnings, 1);

  a.sync->sendChat(QStringLiteral("QRV auf 40 m"));
  ASSERT_TRUE(WaitFor([&] { return !heard.isEmpty(); }));
  // Chat arrives at PC2 as the sender's station name, '>', then the text.
  EXPECT_EQ(heard, QStringLiteral("PC1>QRV auf 40 m"));
}

TEST(TeamSyncTest, TwoSitesJoinedByABridge) {
  TempFolder dir;
  TestBroker home(dir.path(QStringLiteral("home"))), away(dir.path(QStringLiteral("away")));
  // The away broker is bridged to home: every topic under vkdrz/ in both directions at QoS 1, with
  // a 1 s restart timeout so a broken bridge comes back quickly.
  away.addConfig(
      QStringLiteral("connection home\naddress %1\ntopic vkdrz/# both 1\nrestart_timeout 1\n").arg(home.address()));
  ASSERT_TRUE(home.start());
  ASSERT_TRUE(away.start());
  Node a(QStringLiteral("PC1"), TwoQsos()), b(QStringLiteral("PC2"));
  a.connect(home.address());
  b.connect(away.address());
  // PC1 is on home and PC2 on away, so settling on 2 means PC1's QSOs crossed the bridge.
  ASSERT_TRUE(AllSettled({&a, &b}, 2));
  ASSERT_EQ(b.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(a.log(QStringLiteral("OE3UVW"), QStringLiteral("06:11:00")).kind, AcceptOutcome::Accepted);
  // 4 live QSOs: 2 from the start and one logged at each site.
  ASSERT_TRUE(AllSettled({&a, &b}, 4));
  // A station that joins at the far site later gets what the first site logged.
  Node c(QStringLiteral("PC3"));
  c.connect(away.address());
  ASSERT_TRUE(AllSettled({&a, &b, &c}, 4));
}

namespace {

// A certificate authority and a server certificate for 127.0.0.1 in `folder`.
bool MakeCertificates(const QString& folder, const QString& ca) {
  // Runs openssl in the folder; true only if it finished within 30 s with exit code 0, so an
  // openssl that fails to start counts as a failure as well.
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), args);
    return p.waitForFinished(30000) && p.exitCode() == 0;
  };
  QFile ext(folder + QStringLiteral("/ext.cnf"));
  if (!ext.open(QIODevice::WriteOnly))
    return false;
  ext.write("subjectAltName=IP:127.0.0.1\n");
  ext.close();
  // In order: a self-signed CA key and certificate, then a server key and request, then the
  // request signed by the CA with ext.cnf. The && stops at the first failing step, and each step
  // needs the files of the one before.
  return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".crt", "-days",
              "2", "-subj", "/CN=" + ca}) &&
         run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
              "/CN=127.0.0.1"}) &&
         run({"x509", "-req", "-in", "server.csr", "-CA", ca + ".crt", "-CAkey", ca + ".key", "-CAcreateserial", "-out",
              "server.crt", "-days", "2", "-extfile", "ext.cnf"});
}

} // namespace

TEST(TeamSyncTest, TlsWithTheTeamsCertificateAuthority) {
  TempFolder dir;
  const QString certs = dir.path(QStringLiteral("certs"));
  QDir().mkpath(certs);
  ASSERT_TRUE(MakeCertificates(certs, QStringLiteral("TeamCA")));
  TestBroker broker(dir.path(QStringLiteral("broker")));
  // The broker presents the server certificate signed by TeamCA.
  broker.addConfig(QStringLiteral("cafile %1/TeamCA.crt\ncertfile %1/server.crt\nkeyfile %1/server.key\n").arg(certs));
  ASSERT_TRUE(broker.start());

  Node a(QStringLiteral("PC1"), TwoQsos()), b(QStringLiteral("PC2"));
  // Same options as Node::connect but with TLS and a CA file, and without user, stationId or the
  // short heartbeat.
  auto connectTls = [&](Node& n, const QString& ca) {
    TeamSync::Options o;
    o.settings.broker = broker.address();
    o.settings.tls = true;
    o.settings.caFile = ca;
    o.team = n.teamName;
    o.station = n.name;
    n.sync = std::make_unique<TeamSync>(n.s, o);
    ASSERT_TRUE(n.sync->start()) << qPrintable(n.sync->error());
  };
  connectTls(a, certs + QStringLiteral("/TeamCA.crt"));
  connectTls(b, certs + QStringLiteral("/TeamCA.crt"));
  ASSERT_TRUE(AllSettled({&a, &b}, 2));

  // A certificate authority that did not sign the broker's certificate: no connection.
  const QString other = dir.path(QStringLiteral("other"));
  QDir().mkpath(other);
  // OtherCA and its own server certificate are made in another folder; the broker never uses them,
  // and PC3 trusts only OtherCA.
  ASSERT_TRUE(MakeCertificates(other, QStringLiteral("OtherCA")));
  Node c(QStringLiteral("PC3"));
  connectTls(c, other + QStringLiteral("/OtherCA.crt"));
  // start() succeeded in connectTls; the handshake failure only shows in error(), which is printed
  // if the wait times out.
  EXPECT_TRUE(WaitFor([&] { return c.sync->error() == QStringLiteral("TLS-Verbindung fehlgeschlagen"); }, 5000))
      << c.sync->error().toStdString();
  EXPECT_FALSE(c.sync->synced());
  // A station refused at TLS takes in no QSOs.
  EXPECT_EQ(c.liveCount(), 0);
}

TEST(TeamSyncTest, TwoComputersWithOneNameKeepBothQsosAndAreWarned) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  // Two computers made from one image: the same host name, their own ids.
  Node a(QStringLiteral("PC"), {}), b(QStringLiteral("PC"), {});
  a.stationId = QStringLiteral("id-aaaaaaaaaaaa");
  b.stationId = QStringLiteral("id-bbbbbbbbbbbb");
  a.connect(broker.address());
  b.connect(broker.address());
  int warned = 0;
  // Exactly one nameClash is expected below, although heartbeats keep arriving from the other
  // "PC".
  QObject::connect(a.sync.get(), &TeamSync::nameClash, [&](const QString& name) {
    EXPECT_EQ(name, QStringLiteral("PC"));
    ++warned;
  });
  ASSERT_TRUE(AllSettled({&a, &b}, 0));
  // Enter in the same second on both.
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  // Same station name and same second on both: both QSOs must be kept, giving 2 live.
  ASSERT_EQ(b.log(QStringLiteral("OE3UVW"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_TRUE(AllSettled({&a, &b}, 2));
  EXPECT_EQ(a.live(), b.live());
  ASSERT_TRUE(WaitFor([&] { return warned > 0; }));
  EXPECT_EQ(warned, 1);
  EXPECT_EQ(a.sync->clashingNames(), QStringList{QStringLiteral("PC")});
  EXPECT_TRUE(TeamStatusTooltip(*a.sync).contains(QStringLiteral("von mehreren Stationen benutzt")));
}

TEST(TeamSyncTest, AStationAloneKnowsItAndTheLongestNoteGoesOut) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1"));
  a.connect(broker.address());
  // Only synced is awaited: with no other station connected, PC1 must report itself alone.
  ASSERT_TRUE(WaitFor([&] { return a.sync->synced(); }));
  EXPECT_TRUE(a.sync->alone());
  EXPECT_EQ(TeamStatusText(true, 0, a.sync->alone()), QStringLiteral("Netzwerk: verbunden, allein"));
  EXPECT_TRUE(TeamStatusTooltip(*a.sync).contains(QStringLiteral("Team OE0AAA-2026")));

  // A note as long as the entry line takes reaches the other station and is confirmed.
  Node b(QStringLiteral("PC2"));
  b.connect(broker.address());
  EntryValues e = TypedEntry(QStringLiteral("OE3XYZ"), QStringLiteral("80m"), QStringLiteral("AA"), QStringLiteral("06:10:00"));
  // A note of exactly kMaxNoteLength characters, the longest allowed, which must arrive whole.
  e.note = QString(kMaxNoteLength, u'n');
  // Uebernehmen is called directly because Node::log takes no note.
  ASSERT_EQ(Uebernehmen(a.s, e, a.grid, false).kind, AcceptOutcome::Accepted);
  ASSERT_TRUE(AllSettled({&a, &b}, 1));
  // PC2 started empty, so its record 0 is this QSO.
  EXPECT_EQ(QString(b.s.store.Records[0].Note), e.note);
  ASSERT_TRUE(WaitFor([&] { return !a.sync->alone() && !b.sync->alone(); }));
  // PC1 has met one other station: PC2.
  EXPECT_EQ(a.sync->stationsMet(), 1);
}

TEST(TeamSyncTest, SettingsTheDialogWouldRefuseShareNothing) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")));
  ASSERT_TRUE(broker.start());
  // A null broker means the running broker, so only the named field is wrong; "" is an empty
  // broker setting, and 99999 is above the highest port, 65535.
  const struct {
    const char* station;
    const char* team;
    const char* broker;
    const char* message;
  } cases[] = {
      {"Stn 3", "OE0AAA-2026", nullptr, "Stationsname"},
      {"PC1", "A/B", nullptr, "Teamname"},
      {"PC1", "OE0AAA-2026", "", "Kein Broker eingestellt"},
      {"PC1", "OE0AAA-2026", "127.0.0.1:99999", "ist ungültig"},
  };
  // Each case uses a fresh station with two QSOs, so the file comparison shows that a refused
  // start wrote nothing.
  for (const auto& c : cases) {
    Node n(QString::fromLatin1(c.station), TwoQsos());
    const QByteArray before = ReadBytes(n.s.store.FilePath);
    TeamSync::Options o;
    o.settings.broker = c.broker ? QString::fromLatin1(c.broker) : broker.address();
    o.station = n.name;
    o.team = QString::fromLatin1(c.team);
    TeamSync sync(n.s, o);
    // These settings make start() return false right away, unlike a wrong password or TLS failure,
    // which show up later.
    EXPECT_FALSE(sync.start()) << c.station << " " << c.team;
    // fromUtf8 because the expected texts may hold non-ASCII characters such as "ü".
    EXPECT_TRUE(sync.error().contains(QString::fromUtf8(c.message))) << qPrintable(sync.error());
    // Nothing stamped: the log is as it was.
    EXPECT_EQ(ReadBytes(n.s.store.FilePath), before);
  }
}

TEST(TeamSyncTest, WithTheReadmesAclAStationWritesOnlyItsOwnTopics) {
  TempFolder dir;
  TestBroker broker(dir.path(QStringLiteral("broker")), QStringLiteral("pc1"), QStringLiteral("eins"));
  broker.addUser(QStringLiteral("pc2"), QStringLiteral("zwei"));
  broker.addUser(QStringLiteral("rogue"), QStringLiteral("drei"));
  // Everyone may read the whole tree; %u is the user name, so each user may write qso, station and
  // sync topics only below its own name, while chat is open to all.
  broker.setAcl(QStringLiteral("pattern read vkdrz/#\n"
                               "pattern readwrite vkdrz/+/qso/%u/#\n"
                               "pattern readwrite vkdrz/+/station/%u/#\n"
                               "pattern readwrite vkdrz/+/sync/%u/#\n"
                               "pattern readwrite vkdrz/+/chat\n"));
  ASSERT_TRUE(broker.start());
  Node a(QStringLiteral("PC1")), b(QStringLiteral("PC2"));
  // The broker users are "pc1" and "pc2", while the station names are PC1 and PC2.
  a.connect(broker.address(), QStringLiteral("pc1"), QStringLiteral("eins"));
  b.connect(broker.address(), QStringLiteral("pc2"), QStringLiteral("zwei"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_TRUE(AllSettled({&a, &b}, 1));
  // PC2 may still correct PC1's QSO: its version goes below its own user.
  auto values = OpenEdit(b.s, 0);
  ASSERT_TRUE(values);
  values->note = QStringLiteral("von PC2");
  ASSERT_EQ(SaveEdit(b.s, 0, *values).result, EditSaveResult::Saved);
  ASSERT_TRUE(WaitFor([&] { return a.s.store.Records[0].Note == QStringLiteral("von PC2"); }));
  ASSERT_TRUE(AllSettled({&a, &b}, 1));
  // PC2's edit went out below its own user, so the broker refused nothing on either station.
  EXPECT_EQ(a.sync->refusedByBroker() + b.sync->refusedByBroker(), 0);

  // Someone with the third user's password deletes the QSO: below PC1's user the
  // broker refuses it; below its own it goes through, is listed with who did
  // it, and comes back.
  TeamClientConfig c;
  c.host = QStringLiteral("127.0.0.1");
  c.port = broker.port();
  c.user = QStringLiteral("rogue");
  c.password = QStringLiteral("drei");
  c.clientId = QStringLiteral("rogue");
  TeamClient rogue(c);
  int refused = 0;
  QObject::connect(&rogue, &TeamClient::publishRefused, [&] { ++refused; });
  ASSERT_TRUE(rogue.start());
  ASSERT_TRUE(WaitFor([&] { return rogue.isConnected(); }));
  // PC1's first version, marked deleted, with the counter one above and "rogue" as editor, so it
  // counts as newer than the version it replaces.
  QsoVersion gone = a.sync->log()->versions().front();
  gone.deleted = true;
  gone.rev = {gone.rev.counter + 1, QStringLiteral("rogue")};
  // Published below pc1's user, which the ACL forbids for "rogue": the broker refuses it once.
  rogue.publish(QsoTopic(a.teamName, QStringLiteral("pc1"), gone.id), EncodeQso(a.teamName, gone), true);
  ASSERT_TRUE(WaitFor([&] { return refused == 1; }));
  // 300 ms of event pumping, so a message delivered by mistake would have time to arrive before
  // the counts are checked.
  WaitFor([] { return false; }, 300);
  EXPECT_EQ(a.liveCount(), 1);
  EXPECT_EQ(b.liveCount(), 1);

  // The same version below the rogue's own user passes the ACL, and both stations apply the
  // deletion.
  rogue.publish(QsoTopic(a.teamName, QStringLiteral("rogue"), gone.id), EncodeQso(a.teamName, gone), true);
  ASSERT_TRUE(WaitFor([&] { return a.liveCount() == 0 && b.liveCount() == 0; }));
  // The deletion is listed with its editor and the record as last seen, including PC2's note.
  const auto deleted = a.sync->log()->teamDeletions();
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].rev.editor, QStringLiteral("rogue"));
  EXPECT_EQ(QString(deleted[0].record.Note), QStringLiteral("von PC2"));
  // Restoring returns the number restored, 1, and the QSO comes back on both stations with its
  // note.
  EXPECT_EQ(a.sync->restoreTeamDeletions(), 1);
  ASSERT_TRUE(AllSettled({&a, &b}, 1));
  EXPECT_EQ(QString(b.s.store.Records[0].Note), QStringLiteral("von PC2"));
  rogue.stop();
}
