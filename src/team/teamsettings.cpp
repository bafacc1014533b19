/*
 * Reads, writes and checks the team settings in the NETZWERK section of the settings file, and
 * derives default station and team names and a per-computer station id. ReadTeamSettings reads a
 * key only when a line of the section names it, so absent keys keep the struct's defaults.
 * WriteTeamSettings writes neither StationId nor StationIdRechner: EnsureStationId alone manages
 * those two. CleanName shapes names to fit IsValidTeamName, and CheckTeamSettings returns the
 * first problem it finds as a German message.
 */
#include "team/teamsettings.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>

#include <algorithm>

namespace vk {

namespace {

QString Key(const char* name) { return QString::fromLatin1(name); }

// Every character outside ASCII letters, digits, "-", "_" and "." becomes "-", and the result is
// cut to 32 characters, so it passes IsValidTeamName unless it is empty; e.g. "my pc#1" gives
// "my-pc-1".
QString CleanName(const QString& text) {
  QString out;
  for (QChar c : text) {
    const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                    (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                    (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                    c == QLatin1Char('_') || c == QLatin1Char('.');
    out += ok ? c : QLatin1Char('-');
  }
  return out.left(32);
}

} // namespace

bool IsValidTeamName(const QString& name) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]{1,32}$"));
  return re.match(name).hasMatch();
}

QString DefaultStationName() {
  // Only the host name up to its first dot is used; e.g. "shack.local" gives "shack".
  const QString name = CleanName(QSysInfo::machineHostName().section(QLatin1Char('.'), 0, 0));
  return name.isEmpty() ? QStringLiteral("Station") : name;
}

QString DefaultTeamName(const QString& stationCall, int year) {
  const QString call = CleanName(stationCall.trimmed().toUpper());
  // Cutting the call to 26 characters keeps "-" plus a four-digit year within 32 characters: 26 +
  // 1 + 4 = 31.
  return (call.isEmpty() ? QStringLiteral("TEAM") : call.left(26)) + QLatin1Char('-') + QString::number(year);
}

std::optional<BrokerAddress> ParseBroker(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty())
    return std::nullopt;
  BrokerAddress a;
  // The last colon splits host from port, so "broker.lan:8883" gives host "broker.lan" and port
  // 8883. A host that still holds a colon, such as a bare IPv6 address, is rejected below. Without
  // a colon the port stays kDefaultBrokerPort.
  const qsizetype colon = t.lastIndexOf(QLatin1Char(':'));
  if (colon < 0) {
    a.host = t;
  } else {
    bool ok = false;
    a.host = t.left(colon);
    // toInt fails on empty or non-digit text, so "host:" and "host:abc" give nullopt.
    a.port = t.mid(colon + 1).toInt(&ok);
    if (!ok || a.port < 1 || a.port > 65535)
      return std::nullopt;
  }
  if (a.host.isEmpty() || a.host.contains(QLatin1Char(' ')) || a.host.contains(QLatin1Char(':')))
    return std::nullopt;
  return a;
}

TeamSettings ReadTeamSettings(const SettingsFile& settings) {
  TeamSettings t;
  const QStringList lines = settings.ReadSection(kTeamSection);
  // The key before "=" is matched case-insensitively, so a key missing from the section keeps the
  // default instead of whatever ReadText or ReadNumber would give for it.
  auto has = [&](const char* key) {
    return std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
      return line.section(QLatin1Char('='), 0, 0).trimmed().compare(Key(key), Qt::CaseInsensitive) == 0;
    });
  };
  auto text = [&](const char* key) {
    return has(key) ? settings.ReadText(kTeamSection, Key(key)).trimmed() : QString();
  };
  t.active = has("Aktiv") && settings.ReadNumber(kTeamSection, Key("Aktiv")) != 0;
  t.broker = text("Broker");
  t.station = text("Station");
  if (t.station.isEmpty())
    t.station = DefaultStationName();
  t.user = text("Benutzer");
  // Unlike the other texts, the password is not trimmed, so leading or trailing spaces stay part
  // of it.
  t.password = has("Passwort") ? settings.ReadText(kTeamSection, Key("Passwort")) : QString();
  t.tls = has("TLS") && settings.ReadNumber(kTeamSection, Key("TLS")) != 0;
  t.caFile = text("CAFile");
  t.team = text("Team");
  t.stationId = text("StationId");
  // A stored id that is not "id-" followed by 12 lowercase hex digits is dropped, which leaves
  // stationId empty.
  if (!IsStationId(t.stationId))
    t.stationId.clear();
  return t;
}

void WriteTeamSettings(const SettingsFile& settings, const TeamSettings& t) {
  // On is written as "-1"; ReadTeamSettings treats any nonzero number as on.
  auto flag = [](bool on) { return on ? QStringLiteral("-1") : QStringLiteral("0"); };
  settings.WriteText(kTeamSection, Key("Aktiv"), flag(t.active));
  settings.WriteText(kTeamSection, Key("Broker"), t.broker);
  settings.WriteText(kTeamSection, Key("Station"), t.station);
  settings.WriteText(kTeamSection, Key("Benutzer"), t.user);
  settings.WriteText(kTeamSection, Key("Passwort"), t.password);
  settings.WriteText(kTeamSection, Key("TLS"), flag(t.tls));
  settings.WriteText(kTeamSection, Key("CAFile"), t.caFile);
  settings.WriteText(kTeamSection, Key("Team"), t.team);
}

bool IsStationId(const QString& text) {
  static const QRegularExpression re(QStringLiteral("^id-[0-9a-f]{12}$"));
  return re.match(text).hasMatch();
}

QString EnsureStationId(const SettingsFile& settings) {
  // The id belongs to this computer: a settings file copied to another one
  // (an image, a backup brought back elsewhere) gets a new id there.
  const QString machine = QString::fromLatin1(
      QCryptographicHash::hash(QSysInfo::machineUniqueId() + QSysInfo::machineHostName().toUtf8(),
                               QCryptographicHash::Sha1)
          .toHex()
          .left(12));
  const QString key = Key("StationId");
  const QString machineKey = Key("StationIdRechner");
  const QString stored = settings.ReadText(kTeamSection, key).trimmed();
  // The stored id is kept only while StationIdRechner still matches this computer's hash;
  // otherwise a new id is made and both keys are rewritten.
  if (IsStationId(stored) && settings.ReadText(kTeamSection, machineKey).trimmed() == machine)
    return stored;
  // With Id128, QUuid gives 32 lowercase hex digits, so the first 12 satisfy IsStationId.
  const QString id = QStringLiteral("id-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
  settings.WriteText(kTeamSection, key, id);
  settings.WriteText(kTeamSection, machineKey, machine);
  return id;
}

// An empty team passes, since it stands for the default name.
QString CheckTeamSettings(const TeamSettings& t) {
  if (t.broker.trimmed().isEmpty())
    return QStringLiteral("Kein Broker eingestellt: bitte den Broker als Rechnername oder Rechnername:Port angeben.");
  if (!ParseBroker(t.broker))
    return QStringLiteral("Der Broker \"%1\" ist ungültig: bitte Rechnername oder Rechnername:Port (Port 1 bis 65535) "
                          "angeben.")
        .arg(t.broker.trimmed());
  if (!IsValidTeamName(t.station))
    return QStringLiteral("Der Stationsname darf nur Buchstaben, Ziffern, '-', '_' und '.' enthalten "
                          "(höchstens 32 Zeichen).");
  if (!t.team.isEmpty() && !IsValidTeamName(t.team))
    return QStringLiteral("Der Teamname darf nur Buchstaben, Ziffern, '-', '_' und '.' enthalten "
                          "(höchstens 32 Zeichen).");
  // The CA file is checked only when TLS is on and a path is given.
  if (t.tls && !t.caFile.isEmpty() && !QFileInfo::exists(t.caFile))
    return QStringLiteral("Die CA-Datei %1 gibt es nicht.").arg(t.caFile);
  return {};
}

} // namespace vk
