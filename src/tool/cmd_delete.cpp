// vkdrz delete: deletes one QSO as the grid's "Löschen" does, without the question.
#include "logmgmt/deleteentry.h"
#include "tool/toolsession.h"

namespace vk::tool {
namespace {

// Exactly two positionals are taken, the log and the QSO number. A number at or beyond the record
// count is refused after the log is loaded. Deleted exits with the OK code, Cancelled with the
// usage code, and anything else with the refused code.
int Delete(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--districts")}, {}, 2, 2);
  if (!a)
    return Usage();
  const auto qso = QsoNumberArg(a->positional[1]);
  if (!qso)
    return Usage();
  ToolSession t(ctx);
  if (!t.open(a->positional[0], a->districts(), ctx))
    return ctx.loadFailure;
  if (size_t(*qso) >= t.session.store.Records.size()) {
    PrintNoSuchQso(a->positional[1]);
    return kExitRefused;
  }
  switch (DeleteEntry(t.session, *qso, false).result) {
  case DeleteResult::Deleted:
    return kExitOk;
  case DeleteResult::Cancelled:
    return kExitUsage;
  default:
    return kExitRefused;
  }
}

} // namespace

VK_TOOL_COMMAND("delete", "delete LOG QSO [--districts DATEI]", Delete);

} // namespace vk::tool
