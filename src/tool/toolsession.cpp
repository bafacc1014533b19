#include "tool/toolsession.h"

namespace vk::tool {

bool ToolSession::open(const QString& logPath, const QString& districtsGiven, ToolContext& ctx) {
  session.store.Clear(session.seps);
  return LockForChange(logPath, ctx) &&
         LoadAndCount(logPath, districtsGiven, session.store, session.districts, session.tally, ctx);
}

std::optional<int> QsoNumberArg(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  if (!ok || n < 0 || text.trimmed() != text)
    return std::nullopt;
  return n;
}

void PrintNoSuchQso(const QString& text) { PrintErr(QStringLiteral("Es gibt kein QSO mit der Nummer %1!").arg(text)); }

} // namespace vk::tool
