#pragma once

#include "session/session.h"

namespace vk {

// The last log opened or created, "Pathe"/"LastLogFile" of the settings file.
inline QString LastLogName(const Session& session) {
  return session.settings.ReadText(QStringLiteral("Pathe"), QStringLiteral("LastLogFile"));
}
inline void WriteLastLogName(Session& session, const QString& name) {
  session.settings.WriteText(QStringLiteral("Pathe"), QStringLiteral("LastLogFile"), name);
}

} // namespace vk
