/*
 * Encodes and decodes the team messages that travel through the broker, and checks every field
 * against what a log entry line can hold. Each encoder joins its fields with a separator after
 * every one. ParseTeamMessage splits a payload, picks the kind from field 0, validates each field,
 * checks the topic against the payload, and only then compares the team, so a well-formed message
 * of another team becomes OtherTeam and not Garbage. A QSO version travels as its file line:
 * VersionLine writes it, and RecordOf reads it back in both VersionFromLine and ParseTeamMessage.
 */
#include "team/teamcodec.h"

#include "core/logstore.h"
#include "team/teamsettings.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace vk {

namespace {

constexpr QChar kSep = kIndexSep; // "¶"
constexpr qint64 kMaxNumber = 999999999999999LL; // 15 digits

// A whole number of at most 15 digits without sign or blanks.
std::optional<qint64> Digits(const QString& text) {
  // Rejects any sign, blank or non-digit, so "-5" and " 5" fail. The 15-digit cap keeps toLongLong
  // within qint64. Leading zeros pass: "007" gives 7.
  if (text.isEmpty() || text.size() > 15)
    return std::nullopt;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return std::nullopt;
  return text.toLongLong();
}

QString Join(const QStringList& fields) {
  QString out;
  // The last field also gets its separator, so {"a","b"} gives "a¶b¶". An empty list gives an
  // empty text, which Split refuses.
  for (const QString& f : fields)
    out += f + kSep;
  return out;
}

// The fields of a payload: every field must be followed by "¶".
std::optional<QStringList> Split(const QByteArray& payload) {
  const QString text = QString::fromUtf8(payload);
  // Invalid UTF-8 is refused: fromUtf8 replaces bad bytes, so encoding the text again no longer
  // gives the same bytes.
  if (text.toUtf8() != payload || !text.endsWith(kSep))
    return std::nullopt;
  QStringList fields = text.split(kSep);
  // Splitting "a¶b¶" yields "a", "b" and a trailing empty string. Dropping that last one leaves
  // exactly the fields. A payload of a lone "¶" gives one empty field.
  fields.removeLast();
  return fields;
}

// A text a log file can hold as it is: no separator, no line break, nothing
// Windows-1252 lacks.
bool Storable(const QString& text) {
  // StorableText(text) == text demands that the conversion the log file applies leaves the text
  // unchanged.
  return text.size() <= kMaxFieldLength && StorableText(text) == text && !text.contains(QLatin1Char('\r')) &&
         !text.contains(QLatin1Char('\n'));
}

bool TimeText(const QString& t) {
  // Hours 00–23, minutes and seconds 00–59, any non-digit between them: "23:59:59" and "07.05.00"
  // pass, "24:00:00" fails.
  static const QRegularExpression re(QStringLiteral("^([01][0-9]|2[0-3])[^0-9]([0-5][0-9])[^0-9]([0-5][0-9])$"));
  return re.match(t).hasMatch();
}

bool DateText(const QString& t) {
  // Only the shape is checked: day 00–39, month 00–19, a four-digit year. So "31.02.2024" passes.
  static const QRegularExpression re(QStringLiteral("^[0-3][0-9][^0-9][01][0-9][^0-9][0-9]{4}$"));
  return re.match(t).hasMatch();
}

// A frequency field exactly as the log file writes it.
std::optional<float> Number(const QString& t) {
  bool ok = false;
  const float v = t.toFloat(&ok);
  // The text must equal FormatSingle's output for its own value, so encoding the record again
  // gives the same bytes.
  if (!ok || !std::isfinite(v) || FormatSingle(v) != t)
    return std::nullopt;
  return v;
}

// File fields 0..18 of a QSO line into a record; nullopt when a field is not
// what an entry line could have made.
std::optional<QsoRecord> RecordOf(const QStringList& f, qsizetype at) {
  // The caller guarantees at least at + 19 fields. VersionFromLine checks for 19, ParseTeamMessage
  // for 5 + 19.
  for (qsizetype i = at; i < at + 19; ++i)
    if (!Storable(f[i]))
      return std::nullopt;
  QsoRecord r;
  const QString band = f[at + 1];
  if (band != QLatin1String("40") && band != QLatin1String("80") && band != QLatin1String("30"))
    return std::nullopt;
  const QString mode = f[at + 8];
  if (mode != QLatin1String("SSB") && mode != QLatin1String("CW"))
    return std::nullopt;
  // The call must be non-empty without surrounding blanks, the district exactly two characters,
  // and the QSL mark 0 or 1.
  if (f[at].isEmpty() || f[at].trimmed() != f[at] || f[at + 2].size() != 2 ||
      !DateText(f[at + 3]) || !TimeText(f[at + 4]) ||
      (f[at + 7] != QLatin1String("0") && f[at + 7] != QLatin1String("1")) ||
      f[at + 10] != QLatin1String("0")) // the dupe mark is not sent: each station works it out
    return std::nullopt;
  const auto khz = Number(f[at + 14]);
  const auto r15 = Number(f[at + 15]);
  if (!khz || !r15)
    return std::nullopt;
  r.Call = f[at];
  r.Band = std::int16_t(band.toInt());
  r.District = f[at + 2];
  r.QsoDate = f[at + 3];
  r.QsoTime = f[at + 4];
  r.RstSent = f[at + 5];
  r.RstRcvd = f[at + 6];
  r.Qsl = std::int16_t(f[at + 7].toInt());
  r.Mode = mode;
  r.Mode2 = f[at + 9];
  // Status is never read from field 10, which must be "0" anyway.
  r.Status = kStatusNormal;
  r.OpCall = f[at + 11];
  r.Note = f[at + 12];
  r.Reserved13 = f[at + 13];
  r.FreqKhz = *khz;
  r.Reserved15 = *r15;
  r.Extra16 = f[at + 16];
  r.Extra17 = f[at + 17];
  r.Extra18 = f[at + 18];
  return r;
}

// A clock value is a count without sign of at most 15 digits.
std::optional<qint64> ClockField(const QString& t) {
  if (t.startsWith(QLatin1Char('-')))
    return std::nullopt;
  return Digits(t);
}

} // namespace

std::optional<TeamId> ParseTeamId(const QString& text) {
  // The last colon splits the text, so any colon inside the station part stays there and must then
  // pass IsValidTeamName. The number must lie in 1..kMaxNumber, so "abc:0" fails.
  const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
  if (colon < 0)
    return std::nullopt;
  TeamId id{text.left(colon), 0};
  const auto n = Digits(text.mid(colon + 1));
  if (!n || *n < 1 || *n > kMaxNumber || !IsValidTeamName(id.station))
    return std::nullopt;
  id.number = *n;
  return id;
}

std::optional<Revision> ParseRevision(const QString& text) {
  // The first colon splits the text, and unlike a team number the counter may be 0: "3:base" gives
  // counter 3 and editor "base".
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0)
    return std::nullopt;
  Revision r{0, text.mid(colon + 1)};
  const auto n = Digits(text.left(colon));
  if (!n || *n > kMaxNumber || !IsValidTeamName(r.editor))
    return std::nullopt;
  r.counter = *n;
  return r;
}

QString TeamContent(const QsoRecord& r) {
  // Leaves out Status, the dupe mark and Extra16/17. Two versions that differ only in their team
  // fields therefore have the same content.
  return Join({r.Call, QString::number(r.Band), r.District, r.QsoDate, r.QsoTime, r.RstSent, r.RstRcvd,
               QString::number(r.Qsl), r.Mode, r.Mode2, r.OpCall, r.Note, r.Reserved13, FormatSingle(r.FreqKhz),
               FormatSingle(r.Reserved15), r.Extra18});
}

bool Beats(const QsoVersion& a, const QsoVersion& b) {
  // Counters 4 and 3: the 4 wins. With equal counters, editor "a" beats "b". Every step is strict,
  // so identical versions give false in both directions.
  if (a.rev.counter != b.rev.counter)
    return a.rev.counter > b.rev.counter;
  if (a.rev.editor != b.rev.editor)
    return a.rev.editor < b.rev.editor;
  if (a.deleted != b.deleted)
    return a.deleted;
  return TeamContent(a.record) > TeamContent(b.record);
}

QString TeamTopicRoot(const QString& team) { return QStringLiteral("vkdrz/") + team + QLatin1Char('/'); }
QString QsoTopic(const QString& team, const QString& publisher, const TeamId& id) {
  return TeamTopicRoot(team) + QStringLiteral("qso/") + publisher + QLatin1Char('/') + id.station + QLatin1Char('/') +
         QString::number(id.number);
}
QString StationTopic(const QString& team, const QString& publisher, const QString& stationId) {
  return TeamTopicRoot(team) + QStringLiteral("station/") + publisher + QLatin1Char('/') + stationId;
}
QString ChatTopic(const QString& team) { return TeamTopicRoot(team) + QStringLiteral("chat"); }
QString MarkerTopic(const QString& team, const QString& station, const QString& nonce) {
  return TeamTopicRoot(team) + QStringLiteral("sync/") + station + QLatin1Char('/') + nonce;
}

QString VersionLine(const QsoVersion& v) {
  QsoRecord r = v.record;
  // Status is reset and the team fields are filled in before QsoLine, so the line is one that
  // RecordOf and ParseTeamId/ParseRevision accept.
  r.Status = kStatusNormal;
  r.Extra16 = v.id.text();
  r.Extra17 = v.rev.text();
  QString line = QsoLine(r);
  line.chop(2); // CR LF
  return line;
}

std::optional<QsoVersion> VersionFromLine(const QString& line, bool deleted) {
  // The line must split into exactly 19 fields, each followed by the separator.
  const auto fields = Split(line.toUtf8());
  if (!fields || fields->size() != 19)
    return std::nullopt;
  const auto rec = RecordOf(*fields, 0);
  if (!rec)
    return std::nullopt;
  const auto id = ParseTeamId(rec->Extra16);
  const auto rev = ParseRevision(rec->Extra17);
  if (!id || !rev)
    return std::nullopt;
  return QsoVersion{*id, *rev, deleted, *rec};
}

bool Carriable(const QString& team, const QsoVersion& v) {
  // Encodes the version, then parses it back on a QSO topic built from v.id. Any field the parser
  // refuses or would read differently makes the comparison fail.
  const QByteArray payload = EncodeQso(team, v);
  const TeamMessage m = ParseTeamMessage(team, QsoTopic(team, QStringLiteral("p"), v.id).toUtf8(), payload);
  return m.kind == TeamMessage::Qso && m.qso.rev == v.rev && m.qso.deleted == v.deleted &&
         TeamContent(m.qso.record) == TeamContent(v.record);
}

QByteArray EncodeQso(const QString& team, const QsoVersion& v) {
  const QString line = VersionLine(v);
  // The line is appended as it is. This gives the 5 header fields plus the record's 19 fields that
  // ParseTeamMessage counts as 5 + 19.
  return (Join({QStringLiteral("VKQ1"), team, v.id.text(), v.rev.text(),
                v.deleted ? QStringLiteral("1") : QStringLiteral("0")}) +
          line)
      .toUtf8();
}

QByteArray EncodeStatus(const QString& team, const StationStatus& s) {
  // Thirteen fields, in the order ParseTeamMessage reads them by index. The frequency is written
  // with one decimal.
  return Join({QStringLiteral("VKS2"), team, s.id, s.station, s.online ? QStringLiteral("1") : QStringLiteral("0"), s.op,
               s.band, s.mode, QString::number(s.khz, 'f', 1), s.lastQso, QString::number(s.qsos),
               QString::number(s.clockMs), s.khzDefault ? QStringLiteral("1") : QStringLiteral("0")})
      .toUtf8();
}

QString ChatWireText(const QString& text) {
  QString out = text;
  // The separator and line breaks become blanks before trimming. The cut to kChatMaxLength comes
  // after trimming, so a cut text may end in a blank.
  out.replace(kSep, QLatin1Char(' '));
  out.replace(QLatin1Char('\n'), QLatin1Char(' '));
  out.replace(QLatin1Char('\r'), QLatin1Char(' '));
  return out.trimmed().left(kChatMaxLength);
}

QByteArray EncodeChat(const QString& team, const ChatText& c) {
  return Join({QStringLiteral("VKC1"), team, c.station, QString::number(c.clockMs), ChatWireText(c.text)}).toUtf8();
}

QByteArray EncodeMarker(const QString& team, const QString& station, const QString& nonce) {
  return Join({QStringLiteral("VKM1"), team, station, nonce}).toUtf8();
}

TeamMessage ParseTeamMessage(const QString& team, const QByteArray& topic, const QByteArray& payload) {
  TeamMessage m;
  // Every early return hands back m, still Garbage.
  if (payload.size() > kMaxPayloadBytes)
    return m;
  const auto fields = Split(payload);
  if (!fields || fields->size() < 2)
    return m;
  const QStringList& f = *fields;
  const QString& kind = f[0];
  const QString& msgTeam = f[1];
  if (!IsValidTeamName(msgTeam))
    return m;
  const QString t = QString::fromUtf8(topic);
  // The publisher of a topic "<root><kind>/<pub>/<rest>": empty when the topic
  // is not of that kind or the rest differs.
  const auto publisherOf = [&](const QString& kindPath, const QString& rest) -> QString {
    const QString head = TeamTopicRoot(team) + kindPath;
    const QString tail = QLatin1Char('/') + rest;
    // For team "t", kindPath "qso/" and rest "s/7", the topic "vkdrz/t/qso/alice/s/7" yields
    // "alice". The size check refuses an empty publisher.
    if (!t.startsWith(head) || !t.endsWith(tail) || t.size() <= head.size() + tail.size())
      return {};
    const QString pub = t.mid(head.size(), t.size() - head.size() - tail.size());
    return IsValidTeamName(pub) ? pub : QString();
  };
  TeamMessage out;
  // Each kind demands an exact field count. A known tag with any other count falls through to
  // Garbage.
  if (kind == QLatin1String("VKQ1") && f.size() == 5 + 19) {
    const auto id = ParseTeamId(f[2]);
    const auto rev = ParseRevision(f[3]);
    const auto rec = RecordOf(f, 5);
    // The header's id and revision must equal the copies inside the record, Extra16 and Extra17.
    if (!id || !rev || !rec || (f[4] != QLatin1String("0") && f[4] != QLatin1String("1")) || rec->Extra16 != f[2] ||
        rec->Extra17 != f[3])
      return m;
    out.publisher = publisherOf(QStringLiteral("qso/"), id->station + QLatin1Char('/') + QString::number(id->number));
    if (out.publisher.isEmpty())
      return m;
    out.kind = TeamMessage::Qso;
    out.qso = {*id, *rev, f[4] == QLatin1String("1"), *rec};
  } else if (kind == QLatin1String("VKS2") && f.size() == 13) {
    StationStatus& s = out.status;
    s.id = f[2];
    s.station = f[3];
    bool ok = false;
    s.khz = f[8].toDouble(&ok);
    const auto qsos = Digits(f[10]);
    const auto clock = ClockField(f[11]);
    // The QSO count must not exceed 1000000, and both flags must be exactly "0" or "1".
    if (!IsValidTeamName(s.id) || !IsValidTeamName(s.station) ||
        (f[4] != QLatin1String("0") && f[4] != QLatin1String("1")) ||
        (f[12] != QLatin1String("0") && f[12] != QLatin1String("1")) || !ok || !std::isfinite(s.khz) || !qsos ||
        *qsos > 1000000 || !clock)
      return m;
    out.publisher = publisherOf(QStringLiteral("station/"), s.id);
    if (out.publisher.isEmpty())
      return m;
    // Operator, band, mode and last-QSO time may each hold at most 20 characters.
    for (int i : {5, 6, 7, 9})
      if (f[i].size() > 20)
        return m;
    s.online = f[4] == QLatin1String("1");
    s.op = f[5];
    s.band = f[6];
    s.mode = f[7];
    s.lastQso = f[9];
    s.qsos = int(*qsos);
    s.clockMs = *clock;
    s.khzDefault = f[12] == QLatin1String("1");
    out.kind = TeamMessage::Station;
  } else if (kind == QLatin1String("VKC1") && f.size() == 5) {
    const auto clock = ClockField(f[3]);
    // A chat counts only on the team's exact chat topic. Any subtopic is Garbage.
    if (!IsValidTeamName(f[2]) || !clock || f[4].size() > kChatMaxLength || t != ChatTopic(team))
      return m;
    out.chat = {f[2], *clock, f[4]};
    out.kind = TeamMessage::Chat;
  } else if (kind == QLatin1String("VKM1") && f.size() == 4) {
    // The nonce must be 1–40 characters, and the topic must rebuild exactly from the team, station
    // and nonce.
    if (!IsValidTeamName(f[2]) || f[3].isEmpty() || f[3].size() > 40 || t != MarkerTopic(team, f[2], f[3]))
      return m;
    out.markerStation = f[2];
    out.markerNonce = f[3];
    out.kind = TeamMessage::Marker;
  } else {
    return m;
  }
  // The team is compared last. Only a message that would pass for its own team counts as
  // OtherTeam, and its content is dropped.
  if (msgTeam != team) {
    TeamMessage other;
    other.kind = TeamMessage::OtherTeam;
    return other;
  }
  return out;
}

} // namespace vk
