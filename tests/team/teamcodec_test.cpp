/*
 * Tests the team codec, which turns QSO versions, station status, chat lines and markers into an
 * MQTT-style topic plus payload and reads them back through ParseTeamMessage. Each test encodes
 * with the same team name it parses with, so a result of Garbage or OtherTeam comes only from the
 * bytes changed on purpose. Further tests cover the merge rule Beats that every station applies,
 * the parsers for the identity and revision fields, the broker and name settings, and the length
 * limits that Carriable enforces.
 */
#include "team/teamcodec.h"
#include "team/teamsettings.h"

#include "support/fixtures.h"

#include <gtest/gtest.h>

using namespace vk;
using vk::test::Qso;

namespace {

// A payload encoded under any other team name parses as OtherTeam rather than Qso.
const QString kTeam = QStringLiteral("OE1TST-2026");

// The defaults give identity PC1:7 and revision 2:PC2, which the round trip expects back in
// Extra16 and Extra17. The umlaut note and the fractional frequency check UTF-8 handling and
// number formatting.
QsoVersion Version(const QString& station = QStringLiteral("PC1"), qint64 number = 7, qint64 counter = 2) {
  QsoRecord r = Qso(QStringLiteral("OE3ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:15:00"));
  r.Note = QStringLiteral("Grüße");
  r.FreqKhz = 3512.5f;
  return QsoVersion{{station, number}, {counter, QStringLiteral("PC2")}, false, r};
}

} // namespace

TEST(TeamCodec, QsoRoundTrip) {
  // Live and deleted versions go through the same encoding, and the deleted flag must come back
  // unchanged.
  for (bool deleted : {false, true}) {
    QsoVersion v = Version();
    v.deleted = deleted;
    const QByteArray payload = EncodeQso(kTeam, v);
    // The topic's publisher is the lower-case "pc1" while the identity names "PC1", and the
    // message still parses as a QSO.
    const TeamMessage m = ParseTeamMessage(kTeam, QsoTopic(kTeam, QStringLiteral("pc1"), v.id).toUtf8(), payload);
    ASSERT_EQ(m.kind, TeamMessage::Qso) << payload.constData();
    EXPECT_EQ(m.qso.id, v.id);
    EXPECT_EQ(m.qso.rev, v.rev);
    EXPECT_EQ(m.qso.deleted, deleted);
    // Only TeamContent is compared here, because parsing fills Extra16 and Extra17 from the
    // identity and revision; the next two lines check those separately.
    EXPECT_EQ(TeamContent(m.qso.record), TeamContent(v.record));
    EXPECT_EQ(QString(m.qso.record.Extra16), QStringLiteral("PC1:7"));
    EXPECT_EQ(QString(m.qso.record.Extra17), QStringLiteral("2:PC2"));
  }
}

TEST(TeamCodec, StatusChatAndMarkerRoundTrip) {
  StationStatus s{QStringLiteral("id-0123456789ab"),
                  QStringLiteral("PC2"),
                  true,
                  QStringLiteral("OE0YYY"),
                  QStringLiteral("40m"),
                  QStringLiteral("CW"),
                  7012.3,
                  true,
                  QStringLiteral("06:10"),
                  42,
                  1777611600123};
  // The publisher in the result comes from the topic, not from the payload.
  TeamMessage m = ParseTeamMessage(kTeam, StationTopic(kTeam, QStringLiteral("pc2"), s.id).toUtf8(), EncodeStatus(kTeam, s));
  EXPECT_EQ(m.publisher, QStringLiteral("pc2"));
  ASSERT_EQ(m.kind, TeamMessage::Station);
  EXPECT_EQ(m.status.id, s.id);
  EXPECT_EQ(m.status.station, s.station);
  EXPECT_EQ(m.status.op, s.op);
  // The topic names the installation, not the name two stations may share.
  EXPECT_EQ(ParseTeamMessage(kTeam, StationTopic(kTeam, QStringLiteral("pc2"), s.station).toUtf8(), EncodeStatus(kTeam, s)).kind,
            TeamMessage::Garbage);
  EXPECT_EQ(m.status.qsos, 42);
  EXPECT_EQ(m.status.clockMs, s.clockMs);
  EXPECT_DOUBLE_EQ(m.status.khz, 7012.3);
  EXPECT_TRUE(m.status.khzDefault);

  // A chat text cannot break the payload apart; the sender shows what went out.
  m = ParseTeamMessage(kTeam, ChatTopic(kTeam).toUtf8(),
                       EncodeChat(kTeam, {QStringLiteral("PC2"), 5, QStringLiteral("QRV¶ auf\n80 m")}));
  ASSERT_EQ(m.kind, TeamMessage::Chat);
  EXPECT_EQ(m.chat.text, QStringLiteral("QRV  auf 80 m"));
  // ChatWireText applies the same replacement, so the sender's own display matches what the others
  // receive.
  EXPECT_EQ(ChatWireText(QStringLiteral("QRV¶ auf\n80 m")), m.chat.text);

  m = ParseTeamMessage(kTeam, MarkerTopic(kTeam, QStringLiteral("PC2"), QStringLiteral("ab-1")).toUtf8(),
                       EncodeMarker(kTeam, QStringLiteral("PC2"), QStringLiteral("ab-1")));
  EXPECT_EQ(m.kind, TeamMessage::Marker);
}

TEST(TeamCodec, RefusesWhatAnEntryLineCouldNotHaveMade) {
  const QsoVersion v = Version();
  const QByteArray good = EncodeQso(kTeam, v);
  const QByteArray topic = QsoTopic(kTeam, QStringLiteral("pc1"), v.id).toUtf8();
  // QByteArray::replace changes every occurrence in a copy of the good payload, so each case
  // differs from a valid message only by that edit.
  auto replaced = [&](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
  const struct {
    const char* what;
    QByteArray topic;
    QByteArray payload;
  } cases[] = {
      {"empty", topic, ""},
      {"no final separator", topic, good.chopped(2)},
      {"not UTF-8", topic, QByteArray(good).append("\xff")},
      {"unknown kind", topic, replaced("VKQ1", "VKQ9")},
      {"band 20", topic,
       replaced("\xc2\xb6"
                "80\xc2\xb6",
                "\xc2\xb6"
                "20\xc2\xb6")},
      {"time 25 h", topic, replaced("06:15:00", "25:15:00")},
      {"mode FM", topic,
       replaced("\xc2\xb6"
                "CW\xc2\xb6"
                "CW",
                "\xc2\xb6"
                "FM\xc2\xb6"
                "FM")},
      {"topic of another QSO", QsoTopic(kTeam, QStringLiteral("pc1"), {QStringLiteral("PC1"), 8}).toUtf8(), good},
      {"a topic without publisher", (TeamTopicRoot(kTeam) + QStringLiteral("qso/PC1/7")).toUtf8(), good},
      {"a publisher with a blank", QsoTopic(kTeam, QStringLiteral("p c"), v.id).toUtf8(), good},
      {"identity and Extra16 differ", topic,
       replaced("PC1:7\xc2\xb6"
                "2:PC2\xc2\xb6"
                "0",
                "PC1:7\xc2\xb6"
                "2:PC2\xc2\xb6"
                "5")},
      {"counter not a number", topic, replaced("2:PC2", "x:PC2")},
      {"station with a slash", topic, replaced("PC2", "P/2")},
      {"a character the log file cannot hold", topic,
       replaced("Grüße", "Gr\xe2\x82\xac\xc3\x9f"
                         "e\xe1\xba\x9e")},
      {"a line break", topic, replaced("Grüße", "Gr\r\n")},
      {"one field more", topic, QByteArray(good).append("x\xc2\xb6")},
      {"a dupe mark", topic,
       replaced("\xc2\xb6"
                "CW\xc2\xb6"
                "CW\xc2\xb6"
                "0\xc2\xb6",
                "\xc2\xb6"
                "CW\xc2\xb6"
                "CW\xc2\xb6"
                "1\xc2\xb6")},
      {"a frequency not written as the log file writes it", topic, replaced("3512.5", "3512.50")},
  };
  // Every case must be refused as a whole; c.what names the case that fails.
  for (const auto& c : cases)
    EXPECT_EQ(ParseTeamMessage(kTeam, c.topic, c.payload).kind, TeamMessage::Garbage) << c.what;

  // The same QSO of another team is not garbage, but not ours either.
  const QString other = QStringLiteral("OE9XX-2025");
  // The topic belongs to kTeam but the payload was encoded for another team, so the result is
  // OtherTeam and not Garbage.
  EXPECT_EQ(ParseTeamMessage(kTeam, QsoTopic(kTeam, QStringLiteral("pc1"), v.id).toUtf8(), EncodeQso(other, v)).kind, TeamMessage::OtherTeam);
}

TEST(TeamCodec, MergeRule) {
  QsoVersion a = Version(QStringLiteral("PC1"), 1, 3);
  QsoVersion b = a;
  // The higher change counter wins.
  b.rev = {4, QStringLiteral("ZZ")};
  // Counter 4 beats counter 3 whatever the editor, here "ZZ" against "PC2".
  EXPECT_TRUE(Beats(b, a));
  EXPECT_FALSE(Beats(a, b));
  // Equal counters: the alphabetically first station.
  b.rev = {3, QStringLiteral("AA")};
  a.rev = {3, QStringLiteral("PC1")};
  // With equal counters, "AA" sorts before "PC1" and wins.
  EXPECT_TRUE(Beats(b, a));
  EXPECT_FALSE(Beats(a, b));
  // Same counter and station: a deletion wins, then the content decides; a
  // version never beats itself.
  b = a;
  // Beats is strict: two identical versions never beat each other, so merging a version a station
  // already holds changes nothing.
  EXPECT_FALSE(Beats(a, b));
  b.deleted = true;
  EXPECT_TRUE(Beats(b, a));
  b.deleted = false;
  b.record.Note = QStringLiteral("zzz");
  // When only the content differs, exactly one of the two wins, so every station settles on the
  // same version.
  EXPECT_NE(Beats(a, b), Beats(b, a));
}

TEST(TeamCodec, TeamFields) {
  // The station part may contain '-' and '.'; everything after the colon is the number.
  EXPECT_EQ(ParseTeamId(QStringLiteral("PC-1.a:12")), (TeamId{QStringLiteral("PC-1.a"), 12}));
  EXPECT_EQ(ParseRevision(QStringLiteral("3:PC2")), (Revision{3, QStringLiteral("PC2")}));
  // The number must be a positive decimal with no blank or trailing character, and the station
  // part may not hold a blank.
  for (const char* bad : {"", "PC1", "PC1:", ":5", "PC1:0", "PC1:-4", "P C:1", "PC1:1x", "PC1: 1"})
    EXPECT_FALSE(ParseTeamId(QString::fromUtf8(bad))) << bad;
  // A revision needs a counter that is a number and an editor with no slash.
  for (const char* bad : {"", "3", "3:", "x:PC", "3:P/C"})
    EXPECT_FALSE(ParseRevision(QString::fromUtf8(bad))) << bad;
}

TEST(TeamSettingsTest, BrokerAndNames) {
  // Without a port the broker gets 1883; the bad list below refuses ports 0 and 70000 as well as
  // an empty host.
  EXPECT_EQ(ParseBroker(QStringLiteral("pc1"))->port, 1883);
  EXPECT_EQ(ParseBroker(QStringLiteral("10.0.0.2:1884"))->port, 1884);
  EXPECT_EQ(ParseBroker(QStringLiteral("10.0.0.2:1884"))->host, QStringLiteral("10.0.0.2"));
  for (const char* bad : {"", ":1883", "pc1:", "pc1:0", "pc1:70000", "pc 1", "pc1:x"})
    EXPECT_FALSE(ParseBroker(QString::fromUtf8(bad))) << bad;
  // The call is upper-cased, its slash becomes a hyphen and the year is appended.
  EXPECT_EQ(DefaultTeamName(QStringLiteral("oe1tst/p"), 2026), QStringLiteral("OE1TST-P-2026"));
  EXPECT_TRUE(IsValidTeamName(DefaultStationName()));
}

TEST(TeamCodec, CarriesEveryFieldAsLongAsAnyWayIntoTheLogMakesIt) {
  QsoVersion v = Version();
  v.record.Call = QString(kMaxCallLength, u'X');
  v.record.OpCall = QString(kMaxCallLength, u'Y');
  // Two-byte characters at the full note length give the largest payload that Carriable must still
  // accept and the parser must read back unchanged.
  v.record.Note = QString(kMaxNoteLength, QChar(0xE4)); // "ä": two bytes in UTF-8
  EXPECT_TRUE(Carriable(kTeam, v));
  const TeamMessage m = ParseTeamMessage(kTeam, QsoTopic(kTeam, QStringLiteral("pc1"), v.id).toUtf8(), EncodeQso(kTeam, v));
  ASSERT_EQ(m.kind, TeamMessage::Qso);
  EXPECT_EQ(QString(m.qso.record.Note), QString(v.record.Note));
  // Longer than anything but a file edited by hand: not carried (and said so).
  v.record.Note = QString(kMaxNoteLength + 1, u'n');
  EXPECT_FALSE(Carriable(kTeam, v));
}
