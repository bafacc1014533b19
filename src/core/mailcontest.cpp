/*
 * Takes the contest manager's address from the settings file. A missing file or an empty key gives
 * the built-in default.
 */
#include "core/mailcontest.h"

namespace vk {

QString DefaultMailContest() { return QStringLiteral("contest@velkakdrz.example"); }

QString MailContest(const SettingsFile& settings) {
  if (settings.exists()) {
    const QString v = settings.ReadText(QStringLiteral("SERVER"), QStringLiteral("MailContest"));
    if (!v.isEmpty())
      return v;
  }
  return DefaultMailContest();
}

} // namespace vk
