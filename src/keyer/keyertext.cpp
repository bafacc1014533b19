#include "keyer/keyertext.h"

#include <QStringList>

namespace vk {

QString FillKeyerText(const QString& message, const KeyerEntry& e) {
  struct Placeholder {
    const char* name;
    const QString* value;
  };
  const Placeholder placeholders[] = {
      {"{MYCALL}", &e.myCall}, {"{MYBZ}", &e.myDistrict}, {"{CALL}", &e.call}, {"{RST}", &e.rstSent}, {"{OP}", &e.op}};
  QString out;
  out.reserve(message.size() + 16);
  for (qsizetype i = 0; i < message.size();) {
    bool filled = false;
    if (message[i] == QLatin1Char('{')) {
      for (const Placeholder& p : placeholders) {
        const QLatin1String name(p.name);
        if (QStringView(message).mid(i).startsWith(name, Qt::CaseInsensitive)) {
          out += p.value->trimmed();
          i += name.size();
          filled = true;
          break;
        }
      }
    }
    if (!filled)
      out += message[i++];
  }
  for (QChar& c : out)
    if (c.unicode() < 32 || c.unicode() == 127)
      c = QLatin1Char(' ');
  return out.toUpper().simplified();
}

KeyerMode KeyerModeOf(const KeyerEntry& entry) {
  return entry.mode.trimmed().compare(QStringLiteral("CW"), Qt::CaseInsensitive) == 0 ? KeyerMode::Cw : KeyerMode::Ssb;
}

EsmStep EsmStepFor(const KeyerEntry& entry) {
  const QString call = entry.call.trimmed();
  if (call.isEmpty() || call.compare(QStringLiteral("OE"), Qt::CaseInsensitive) == 0)
    return EsmStep::Cq;
  if (entry.district.trimmed().isEmpty())
    return EsmStep::Exchange;
  return EsmStep::TuAndLog;
}

int EsmMessage(EsmStep step) {
  switch (step) {
  case EsmStep::Cq:
    return 0;
  case EsmStep::Exchange:
    return 1;
  case EsmStep::TuAndLog:
    break;
  }
  return 2;
}

} // namespace vk
