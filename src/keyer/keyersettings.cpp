#include "keyer/keyersettings.h"

#include <algorithm>

namespace vk {

namespace {
QString MessageKey(int index) { return QStringLiteral("CW%1").arg(index + 1); }
} // namespace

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
  return k;
}

int ClampWpm(int wpm) { return std::clamp(wpm, kKeyerMinWpm, kKeyerMaxWpm); }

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
  auto has = [&](const QString& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const QString& line) {
      return line.section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0;
    });
  };
  k.engine = KeyerEngineFromName(settings.ReadText(kKeyerSection, QStringLiteral("Engine")));
  if (has(QStringLiteral("Host")))
    k.host = settings.ReadText(kKeyerSection, QStringLiteral("Host")).trimmed();
  if (k.host.isEmpty())
    k.host = KeyerSettings().host;
  if (has(QStringLiteral("Port"))) {
    const int port = settings.ReadNumber(kKeyerSection, QStringLiteral("Port"));
    k.port = port >= 1 && port <= 65535 ? port : kCwDaemonDefaultPort;
  }
  if (has(QStringLiteral("WPM")))
    k.wpm = ClampWpm(settings.ReadNumber(kKeyerSection, QStringLiteral("WPM")));
  k.esm = settings.ReadNumber(kKeyerSection, QStringLiteral("ESM")) != 0;
  for (int i = 0; i < kKeyerMessageCount; ++i)
    if (has(MessageKey(i)))
      k.messages[size_t(i)] = settings.ReadText(kKeyerSection, MessageKey(i));
  return k;
}

void WriteKeyerSettings(const SettingsFile& settings, const KeyerSettings& k) {
  SettingsBatch batch(settings);
  settings.WriteText(kKeyerSection, QStringLiteral("Engine"), KeyerEngineName(k.engine));
  settings.WriteText(kKeyerSection, QStringLiteral("Host"), k.host);
  settings.WriteText(kKeyerSection, QStringLiteral("Port"), QString::number(k.port));
  settings.WriteText(kKeyerSection, QStringLiteral("WPM"), QString::number(ClampWpm(k.wpm)));
  settings.WriteText(kKeyerSection, QStringLiteral("ESM"), k.esm ? QStringLiteral("-1") : QStringLiteral("0"));
  for (int i = 0; i < kKeyerMessageCount; ++i)
    settings.WriteText(kKeyerSection, MessageKey(i), k.messages[size_t(i)]);
}

QString CheckKeyerSettings(const QString& host, const QString& portText, const QString& wpmText) {
  for (QChar c : host)
    if (c.unicode() <= 32 || c.unicode() > 126)
      return QStringLiteral("Ungültiger Rechnername eingegeben!");
  bool ok = false;
  const int port = portText.trimmed().toInt(&ok);
  if (!ok || port < 1 || port > 65535)
    return QStringLiteral("Ungültiger Port eingegeben!");
  const int wpm = wpmText.trimmed().toInt(&ok);
  if (!ok || wpm < kKeyerMinWpm || wpm > kKeyerMaxWpm)
    return QStringLiteral("Die Geschwindigkeit muss zwischen 10 und 50 WPM liegen!");
  return {};
}

} // namespace vk
