#pragma once

// What the stations of a team say to each other through the broker, and the
// team fields of a QSO record.
//
// A QSO shared with a team carries its identity in Extra16 ("station:number",
// the station that logged it first and its number there; the station part is
// the installation's own id, made once and kept in the settings, so two
// computers that carry the same name never make the same identity) and its change
// counter in Extra17 ("counter:station", the station that made that change).
// A log that was never shared has both empty.
//
// Topics, below "vkdrz/<team>/"; <pub> is the publisher: the station's broker
// user (so a broker ACL can let each user write only below its own name),
// else its station id:
//   qso/<pub>/<station>/<number>  retained: the latest version of one QSO (or
//                                 its deletion) that this publisher sent
//   station/<pub>/<id>            retained: who is on which band; the last will marks it offline
//   chat                          a short text to every station
//   sync/<pub>/<nonce>            a station's own marker: everything retained came before it
// Payloads are UTF-8 text, fields each followed by "¶".

#include "core/qsorecord.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace vk {

struct TeamId {
  QString station;
  qint64 number = 0;
  QString text() const { return station + QLatin1Char(':') + QString::number(number); }
  bool operator==(const TeamId&) const = default;
};

struct Revision {
  qint64 counter = 0;
  QString editor; // the station that made this change
  QString text() const { return QString::number(counter) + QLatin1Char(':') + editor; }
  bool operator==(const Revision&) const = default;
};

std::optional<TeamId> ParseTeamId(const QString& text);
std::optional<Revision> ParseRevision(const QString& text);

// The fields of a QSO that travel and that a change is detected on: every file
// field but the dupe mark (each station works that out itself) and the team fields.
QString TeamContent(const QsoRecord& record);

// One version of one QSO.
struct QsoVersion {
  TeamId id;
  Revision rev;
  bool deleted = false;
  QsoRecord record; // Status is not carried; Extra16/17 hold id and rev
};

// The merge rule for two versions of the same QSO: the higher change counter
// wins; on equal counters the alphabetically first station name; then a
// deletion over a live QSO; then the larger content, so that every station
// decides the same. False when both are the same version.
bool Beats(const QsoVersion& a, const QsoVersion& b);

// A QSO file line (without CR LF) that carries its team fields, as the
// deletions file holds them; nullopt when it is not one.
std::optional<QsoVersion> VersionFromLine(const QString& line, bool deleted);
// The file line of a version (without CR LF; Status 0, team fields filled in).
QString VersionLine(const QsoVersion& v);

struct StationStatus {
  QString id;      // the installation's id: what its QSO identities carry
  QString station; // its name, for people
  bool online = false;
  QString op;
  QString band; // "40m", ...
  QString mode;
  double khz = 0;
  bool khzDefault = false; // no frequency window: the band's default, which a QSO would get
  QString lastQso; // time of its last QSO
  int qsos = 0;
  qint64 clockMs = 0; // the station's clock when it sent this (ms since the epoch, UTC)
};

struct ChatText {
  QString station;
  qint64 clockMs = 0;
  QString text;
};

// A message as it arrived.
struct TeamMessage {
  enum Kind {
    Garbage,   // does not parse: counted and ignored
    OtherTeam, // parses, but belongs to another team: counted and ignored
    Qso,
    Station,
    Chat,
    Marker,
  };
  Kind kind = Garbage;
  QsoVersion qso;
  StationStatus status;
  ChatText chat;
  QString markerStation;
  QString markerNonce;
  QString publisher; // of a QSO or a status: the topic's <pub>
};

QString TeamTopicRoot(const QString& team); // "vkdrz/<team>/"
QString QsoTopic(const QString& team, const QString& publisher, const TeamId& id);
QString StationTopic(const QString& team, const QString& publisher, const QString& stationId);
QString ChatTopic(const QString& team);
QString MarkerTopic(const QString& team, const QString& station, const QString& nonce);

QByteArray EncodeQso(const QString& team, const QsoVersion& v);
QByteArray EncodeStatus(const QString& team, const StationStatus& s);
QByteArray EncodeChat(const QString& team, const ChatText& c);
QByteArray EncodeMarker(const QString& team, const QString& station, const QString& nonce);

// Reads a message that arrived on a topic of `team`. Anything that is not
// exactly what EncodeXxx writes, or whose topic does not match its payload, is
// Garbage; a well-formed message that names another team is OtherTeam.
TeamMessage ParseTeamMessage(const QString& team, const QByteArray& topic, const QByteArray& payload);

// The largest message read: a QSO whose every field is as long as a log field
// can be, in UTF-8, with room for the message's own fields.
inline constexpr int kMaxPayloadBytes = 19 * kMaxFieldLength * 3 + 1024;

// Whether a version travels as it is (every field within what the codec reads).
bool Carriable(const QString& team, const QsoVersion& v);

// Longest chat text sent.
inline constexpr int kChatMaxLength = 200;

// A chat text as it goes out (and as this station shows it): one line, the
// field separator a blank, at most kChatMaxLength characters, trimmed.
QString ChatWireText(const QString& text);

} // namespace vk
