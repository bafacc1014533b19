#pragma once

// The keyer's settings: section "KEYER" of the settings file.

#include "core/settingsfile.h"
#include "keyer/keyertext.h"

#include <QString>

#include <array>

namespace vk {

enum class KeyerEngineKind { Off, Hamlib, CwDaemon };

inline constexpr int kKeyerMessageCount = 8;
inline constexpr int kKeyerMinWpm = 10;
inline constexpr int kKeyerMaxWpm = 50;
inline constexpr int kKeyerWpmStep = 2;
inline constexpr int kCwDaemonDefaultPort = 6789;
inline constexpr int kAutoCqMaxSeconds = 60;
// cwdaemon keys at most this many bytes of one datagram.
inline constexpr int kCwDaemonMaxText = 256;

struct KeyerSettings {
  KeyerEngineKind engine = KeyerEngineKind::Off;
  QString host = QStringLiteral("localhost"); // cwdaemon
  int port = kCwDaemonDefaultPort;
  int wpm = 24;
  // Enter sends CQ, the exchange or TU and logs.
  bool esm = false;
  // The CW messages of Ctrl+F1 ... Ctrl+F8 (index 0 is Ctrl+F1).
  std::array<QString, kKeyerMessageCount> messages;
  // Their names on the message bar ("CQ", "Exch", ...).
  std::array<QString, kKeyerMessageCount> names;
  // What the rig's voice memories 1-8 say, for the bar and the dialog (the
  // rig plays its own recording in SSB).
  std::array<QString, kKeyerMessageCount> voiceTexts;
  // How {RST} is keyed.
  CutNumbers cut = CutNumbers::None;
  // Seconds between two CQs of the automatic CQ.
  int autoCqSeconds = 3;
  // What the settings file held that could not be used, said once (German).
  QString problem;

  bool on() const { return engine != KeyerEngineKind::Off; }
  static KeyerSettings Defaults();
};

inline const QString kKeyerSection = QStringLiteral("KEYER");

// Missing keys take the defaults; a speed outside 10-50 is brought into it, an
// unknown engine counts as off, a port outside 1-65535 is the default port
// (and `problem` says so).
KeyerSettings ReadKeyerSettings(const SettingsFile& settings);
void WriteKeyerSettings(const SettingsFile& settings, const KeyerSettings& keyer);

QString KeyerEngineName(KeyerEngineKind kind); // "Hamlib", "cwdaemon", "off"
KeyerEngineKind KeyerEngineFromName(const QString& name);
int ClampWpm(int wpm);

// Checks the dialog's values; the German message, or empty when they are fine.
QString CheckKeyerSettings(const QString& host, const QString& portText, const QString& wpmText);
// Checks the pause of the automatic CQ (0 to 60 seconds).
QString CheckAutoCqSeconds(const QString& text);

} // namespace vk
