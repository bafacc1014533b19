#pragma once

// The team's settings: section "NETZWERK" of the settings file.

#include "core/settingsfile.h"

#include <QString>

#include <optional>

namespace vk {

inline const QString kTeamSection = QStringLiteral("NETZWERK");
inline constexpr int kDefaultBrokerPort = 1883;

struct TeamSettings {
  bool active = false;
  QString broker;  // "host" or "host:port"
  QString station; // this computer's name in the team, for people
  QString stationId; // this installation's id in the team (empty until EnsureStationId)
  QString user;
  QString password;
  bool tls = false;
  QString caFile;
  QString team; // empty: the log's station callsign and the year
};

struct BrokerAddress {
  QString host;
  int port = kDefaultBrokerPort;
};

// Missing keys take the defaults: not active, no broker, the host name as the
// station name, no TLS.
TeamSettings ReadTeamSettings(const SettingsFile& settings);
void WriteTeamSettings(const SettingsFile& settings, const TeamSettings& team);

// "host" or "host:port" (port 1..65535); nullopt for anything else.
std::optional<BrokerAddress> ParseBroker(const QString& text);

// A name as it may stand in a topic and in the log file: letters, digits, "-",
// "_" and ".", 1 to 32 characters.
bool IsValidTeamName(const QString& name);
// The host name cut down to such a name ("Station" when nothing is left).
QString DefaultStationName();
// The log's station callsign and the year, e.g. "OE1TST-2026"; the characters
// a name may not hold become "-".
QString DefaultTeamName(const QString& stationCall, int year);

// The installation's station id ("StationId"): made once at random and kept
// in the settings, so it stays the same across starts and differs between two
// computers copied from one image (and named alike).
QString EnsureStationId(const SettingsFile& settings);
bool IsStationId(const QString& text);

// Checks the values of the dialog, of the settings file and of `vkdrz sync`
// alike; the German message, or empty when they are fine.
QString CheckTeamSettings(const TeamSettings& team);

} // namespace vk
