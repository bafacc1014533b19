/*
 * Reads and writes the KEYER section of the settings file and checks the keyer dialog's input.
 * Reading starts from Defaults and overrides a value only when its key is present in the section;
 * the values read are then brought into range. Writing stores every field, so after one write the
 * file holds all the keys.
 */
#include "keyer/keyersettings.h"

#include <algorithm>

namespace vk {

namespace {
// Keys count from 1 while the arrays count from 0: index 0 is CW1, Name1 and SSB1.
QString MessageKey(int index) { return QStringLiteral("CW%1").arg(index + 1); }
QString NameKey(int index) { return QStringLiteral("Name%1").arg(index + 1); }
QString VoiceKey(int index) { return QStringLiteral("SSB%1").arg(index + 1); }
} // namespace

// voiceTexts stay empty; every other field keeps the struct's member defaults.
KeyerSettings KeyerSettings::Defaults() {
  KeyerSettings k;
  k.messages = {QStringLiteral("CQ KDRW {MYCALL} {MYCALL} TEST"),
                QStringLiteral("{CALL} {RST} {MYBZ}"),
                QStringLiteral("TU {MYCALL}"),
                QStringLiteral("{MYCALL}"),
                QStringLiteral("{CALL}"),
                QStringLiteral("AGN"),
                QStringLiteral("{MYBZ} {MYBZ}"),
                QStringLiteral("QRZ?")};
  k.names = {QStringLiteral("CQ"),   QStringLiteral("Exch"), QStringLiteral("TU"),   QStringLiteral("My"),
             QStringLiteral("Call"), QStringLiteral("AGN"),  QStringLiteral("MyBZ"), QStringLiteral("QRZ")};
  return k;
}

int ClampWpm(int wpm) { return std::clamp(wpm, kKeyerMinWpm, kKeyerMaxWpm); }

// Off, and any value outside the enum, gives "off", which KeyerEngineFromName maps back to Off.
QString KeyerEngineName(KeyerEngineKind kind) {
  switch (kind) {
  case KeyerEngineKind::Hamlib:
    return QStringLiteral("Hamlib");
  case KeyerEngineKind::CwDaemon:
    return QStringLiteral("cwdaemon");
  case KeyerEngineKind::Off:
    break;
  }
  return QStringLiteral("off");
}

KeyerEngineKind KeyerEngineFromName(const QString& name) {
  // Matching ignores case and surrounding blanks, so " CWDAEMON " is cwdaemon; anything else,
  // including an empty value, is Off.
  const QString n = name.trimmed();
  if (n.compare(QStringLiteral("Hamlib"), Qt::CaseInsensitive) == 0)
    return KeyerEngineKind::Hamlib;
  if (n.compare(QStringLiteral("cwdaemon"), Qt::CaseInsensitive) == 0)
    return KeyerEngineKind::CwDaemon;
  return KeyerEngineKind::Off;
}

KeyerSettings ReadKeyerSettings(const SettingsFile& settings) {
  KeyerSettings k = KeyerSettings::Defaults();
  const QStringList keys = settings.ReadSection(kKeyerSection);
  // Tells a missing key from one that is present, so only keys in the file replace a default. The
  // key is the part of a section line before the first '=', trimmed and compared without regard to
  // case.
  auto has = [&](const QString& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const QString& line) {
      return line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0;
    });
  };
  k.engine = KeyerEngineFromName(settings.ReadText(kKeyerSection, QStringLiteral("Engine")));
  if (has(QStringLiteral("Host")))
    k.host = settings.ReadText(kKeyerSection, QStringLiteral("Host")).trimmed();
  // A Host key with an empty value also falls back to the struct's default host.
  if (k.host.isEmpty())
    k.host = KeyerSettings().host;
  if (has(QStringLiteral("Port"))) {
    const QString text = settings.ReadText(kKeyerSection, QStringLiteral("Port")).trimmed();
    bool ok = false;
    const int port = text.toInt(&ok);
    // For example, "70000" or "abc" gives port 6789 and a problem text naming the value. A missing
    // Port key keeps the default port with no problem text.
    if (ok && port >= 1 && port <= 65535) {
      k.port = port;
    } else {
      k.port = kCwDaemonDefaultPort;
      k.problem = QStringLiteral("Ungültiger cwdaemon-Port \"%1\" in den Einstellungen, es wird Port %2 verwendet.")
                      .arg(text)
                      .arg(kCwDaemonDefaultPort);
    }
  }
  if (has(QStringLiteral("WPM")))
    k.wpm = ClampWpm(settings.ReadNumber(kKeyerSection, QStringLiteral("WPM")));
  // ESM is on for any nonzero number; it is written back as -1.
  k.esm = settings.ReadNumber(kKeyerSection, QStringLiteral("ESM")) != 0;
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    if (has(MessageKey(i)))
      k.messages[size_t(i)] = settings.ReadText(kKeyerSection, MessageKey(i));
    if (has(NameKey(i)))
      k.names[size_t(i)] = settings.ReadText(kKeyerSection, NameKey(i)).trimmed();
    if (has(VoiceKey(i)))
      k.voiceTexts[size_t(i)] = settings.ReadText(kKeyerSection, VoiceKey(i));
  }
  const int cut = settings.ReadNumber(kKeyerSection, QStringLiteral("CutNumbers"));
  // 1 and 2 select the two cut forms, and every other number means no cut; WriteKeyerSettings uses
  // the same numbers.
  k.cut = cut == 1 ? CutNumbers::Nine : cut == 2 ? CutNumbers::NineAndZero : CutNumbers::None;
  if (has(QStringLiteral("AutoCQ")))
    k.autoCqSeconds = std::clamp(settings.ReadNumber(kKeyerSection, QStringLiteral("AutoCQ")), 0, kAutoCqMaxSeconds);
  return k;
}

// Every field is written, with speed and pause clamped as on reading, so the section holds all
// keys afterwards; problem is never stored.
void WriteKeyerSettings(const SettingsFile& settings, const KeyerSettings& k) {
  SettingsBatch batch(settings);
  settings.WriteText(kKeyerSection, QStringLiteral("Engine"), KeyerEngineName(k.engine));
  settings.WriteText(kKeyerSection, QStringLiteral("Host"), k.host);
  settings.WriteText(kKeyerSection, QStringLiteral("Port"), QString::number(k.port));
  settings.WriteText(kKeyerSection, QStringLiteral("WPM"), QString::number(ClampWpm(k.wpm)));
  settings.WriteText(kKeyerSection, QStringLiteral("ESM"), k.esm ? QStringLiteral("-1") : QStringLiteral("0"));
  for (int i = 0; i < kKeyerMessageCount; ++i) {
    settings.WriteText(kKeyerSection, MessageKey(i), k.messages[size_t(i)]);
    settings.WriteText(kKeyerSection, NameKey(i), k.names[size_t(i)]);
    settings.WriteText(kKeyerSection, VoiceKey(i), k.voiceTexts[size_t(i)]);
  }
  settings.WriteText(kKeyerSection, QStringLiteral("CutNumbers"),
                     QString::number(k.cut == CutNumbers::Nine          ? 1
                                     : k.cut == CutNumbers::NineAndZero ? 2
                                                                        : 0));
  settings.WriteText(kKeyerSection, QStringLiteral("AutoCQ"),
                     QString::number(std::clamp(k.autoCqSeconds, 0, kAutoCqMaxSeconds)));
}

QString CheckAutoCqSeconds(const QString& text) {
  bool ok = false;
  // Blanks around the number are allowed; text that is not a whole number fails the same way as a
  // number out of range.
  const int seconds = text.trimmed().toInt(&ok);
  if (!ok || seconds < 0 || seconds > kAutoCqMaxSeconds)
    return QStringLiteral("Die Pause des Auto-CQ muss zwischen 0 und 60 Sekunden liegen!");
  return {};
}

QString CheckKeyerSettings(const QString& host, const QString& portText, const QString& wpmText) {
  // The host must be printable ASCII without blanks: any character at or below space, or above
  // '~', rejects it. An empty host passes this check.
  for (QChar c : host)
    if (c.unicode() <= 32 || c.unicode() > 126)
      return QStringLiteral("Ungültiger Rechnername eingegeben!");
  bool ok = false;
  const int port = portText.trimmed().toInt(&ok);
  if (!ok || port < 1 || port > 65535)
    return QStringLiteral("Ungültiger Port eingegeben!");
  // ok is reused here; the port check has already returned if it was false.
  const int wpm = wpmText.trimmed().toInt(&ok);
  if (!ok || wpm < kKeyerMinWpm || wpm > kKeyerMaxWpm)
    return QStringLiteral("Die Geschwindigkeit muss zwischen 10 und 50 WPM liegen!");
  return {};
}

} // namespace vk
