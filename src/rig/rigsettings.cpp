/*
 * Reads and writes each rig's Hamlib model, port and speed in the HAMLIB section, lists Hamlib's
 * models for the settings dialog, and checks the dialog's input. RigModels collects the list
 * through a Hamlib callback and sorts it, FilterRigModels narrows it by each entry's display text,
 * and CheckRigConfig returns a German message or an empty string.
 */
#include "rig/rigsettings.h"
#include "rig/hamlibsupport.h"

#include <hamlib/rig.h>

#include <QStringList>

#include <algorithm>

namespace vk {

namespace {
QString Key(int rigNumber, const char* what) {
  // Rig number 1 with "Model" gives "Rig1Model".
  return QStringLiteral("Rig%1%2").arg(rigNumber).arg(QLatin1String(what));
}
} // namespace

RigConfig ReadRigConfig(const SettingsFile& settings, int rigNumber) {
  RigConfig c;
  c.model = settings.ReadNumber(kHamlibSection, Key(rigNumber, "Model"));
  c.port = settings.ReadText(kHamlibSection, Key(rigNumber, "Port"));
  c.speed = settings.ReadNumber(kHamlibSection, Key(rigNumber, "Speed"));
  // Negative stored values become 0, which means no rig and the model's default speed.
  if (c.model < 0)
    c.model = 0;
  if (c.speed < 0)
    c.speed = 0;
  return c;
}

void WriteRigConfig(const SettingsFile& settings, int rigNumber, const RigConfig& config) {
  settings.WriteText(kHamlibSection, Key(rigNumber, "Model"), QString::number(config.model));
  settings.WriteText(kHamlibSection, Key(rigNumber, "Port"), config.port);
  settings.WriteText(kHamlibSection, Key(rigNumber, "Speed"), QString::number(config.speed));
}

QString RigModelInfo::display() const {
  return QStringLiteral("%1 %2 (%3, %4)").arg(maker, name).arg(model).arg(status);
}

namespace {
int CollectModel(const struct rig_caps* caps, rig_ptr_t data) {
  auto* out = static_cast<std::vector<RigModelInfo>*>(data);
  RigModelInfo m;
  m.model = int(caps->rig_model);
  // A null maker or model name from Hamlib becomes an empty string.
  m.maker = QString::fromUtf8(caps->mfg_name ? caps->mfg_name : "");
  m.name = QString::fromUtf8(caps->model_name ? caps->model_name : "");
  m.status = QString::fromUtf8(rig_strstatus(caps->status));
  out->push_back(m);
  return 1; // go on
}
} // namespace

std::vector<RigModelInfo> RigModels() {
  PrepareHamlib();
  std::vector<RigModelInfo> models;
  rig_list_foreach(&CollectModel, &models);
  // Sorts case-insensitively by maker, then by name; the model number breaks ties so that equal
  // names keep a fixed order.
  std::sort(models.begin(), models.end(), [](const RigModelInfo& a, const RigModelInfo& b) {
    const int byMaker = a.maker.compare(b.maker, Qt::CaseInsensitive);
    if (byMaker != 0)
      return byMaker < 0;
    const int byName = a.name.compare(b.name, Qt::CaseInsensitive);
    return byName != 0 ? byName < 0 : a.model < b.model;
  });
  return models;
}

std::vector<RigModelInfo> FilterRigModels(const std::vector<RigModelInfo>& models, const QString& filter) {
  // Only blanks separate words. An empty filter has no words, so all_of holds and every model is
  // kept.
  const QStringList words = filter.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  std::vector<RigModelInfo> out;
  for (const RigModelInfo& m : models) {
    const QString text = m.display();
    if (std::all_of(words.begin(), words.end(),
                    [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); }))
      out.push_back(m);
  }
  return out;
}

QString CheckRigConfig(const RigConfig& config, const QString& speedText) {
  PrepareHamlib();
  bool ok = true;
  const QString speed = speedText.trimmed();
  // An empty speed counts as 0, the default. Non-numeric or negative text is refused.
  const int value = speed.isEmpty() ? 0 : speed.toInt(&ok);
  if (!ok || value < 0)
    return QStringLiteral("Ungültige Geschwindigkeit eingegeben!");
  // Model 0 is not looked up. Any positive model must be one that Hamlib has capabilities for.
  if (config.configured() && !rig_get_caps(rig_model_t(config.model)))
    return QStringLiteral("Dieses Transceiver-Modell gibt es nicht!");
  // A control character in the port, such as a tab or a newline, is refused.
  for (QChar c : config.port)
    if (c.unicode() < 32)
      return QStringLiteral("Ungültiger Port eingegeben!");
  return {};
}

} // namespace vk
