#pragma once

#include "core/settingsfile.h"

#include <QString>

#include <vector>

namespace vk {

// How one rig is reached: a Hamlib model number (0: no rig set up), the port
// (serial device or host:port) and the serial speed (0: the model's default).
struct RigConfig {
  int model = 0;
  QString port;
  int speed = 0;
  bool configured() const { return model > 0; }
  bool operator==(const RigConfig&) const = default;
};

// The settings section of the rigs and its keys ("Rig1Model", "Rig1Port", ...).
inline const QString kHamlibSection = QStringLiteral("HAMLIB");
RigConfig ReadRigConfig(const SettingsFile& settings, int rigNumber);
void WriteRigConfig(const SettingsFile& settings, int rigNumber, const RigConfig& config);

// One entry of Hamlib's model list.
struct RigModelInfo {
  int model = 0;
  QString maker;
  QString name;
  QString status; // "Stable", "Beta", ...
  // "Maker Name (model, status)", as the settings dialog lists it.
  QString display() const;
};
// All models Hamlib knows, ordered by maker and name.
std::vector<RigModelInfo> RigModels();
// The entries whose display text contains every blank-separated word of the
// filter (case-insensitive).
std::vector<RigModelInfo> FilterRigModels(const std::vector<RigModelInfo>& models, const QString& filter);

// Checks the dialog's values; the German message, or empty when they are fine.
QString CheckRigConfig(const RigConfig& config, const QString& speedText);

} // namespace vk
