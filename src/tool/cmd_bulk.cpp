// vkdrz bulk: one change of many QSOs as the window "Log nachträglich ändern"
// does it (one apply, then save), without its questions.
#include "logmgmt/bulkchange.h"
#include "logmgmt/editentry.h"
#include "tool/toolsession.h"

#include <array>

namespace vk::tool {
namespace {

// Pairs each command-line option with the bulk unit it changes.
struct UnitOption {
  const char* name;
  BulkUnit unit;
};

// The table is read twice: once to register the options as taking a value, once to find which one
// was given.
const std::array<UnitOption, 6> kUnits = {{
    {"--hours", BulkUnit::Hours},
    {"--minutes", BulkUnit::Minutes},
    {"--year", BulkUnit::Date},
    {"--op", BulkUnit::OpCall},
    {"--band", BulkUnit::Band},
    {"--mode", BulkUnit::Mode},
}};

int Bulk(const QStringList& argv, ToolContext& ctx) {
  QSet<QString> withValue = {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--districts")};
  for (const UnitOption& u : kUnits)
    withValue.insert(QString::fromLatin1(u.name));
  const auto a = ParseToolArgs(argv, withValue);
  if (!a)
    return Usage();
  BulkUnit unit = BulkUnit::None;
  QString value;
  // Exactly one unit option is allowed. For example, "--hours 1 --band 40m" returns Usage on the
  // second match.
  for (const UnitOption& u : kUnits) {
    if (!a->has(QString::fromLatin1(u.name)))
      continue;
    if (unit != BulkUnit::None)
      return Usage(); // one change per call
    unit = u.unit;
    value = a->value(QString::fromLatin1(u.name));
  }
  // The operator is typed as into the edit window's operator field: a
  // character that field refuses is refused here too.
  if (unit == BulkUnit::OpCall) {
    const auto typed = TypeIntoEditField(EditField::OpCall, value, ctx.seps);
    if (!typed) {
      PrintErr(QStringLiteral("Ungültiger Wert für --op: %1").arg(value));
      return kExitUsage;
    }
    value = *typed;
  }
  const bool from = a->has(QStringLiteral("--from"));
  const bool to = a->has(QStringLiteral("--to"));
  // --from and --to must come together or not at all, so "--from 5" alone is a usage error.
  if (unit == BulkUnit::None || from != to)
    return Usage();
  std::optional<BulkChange::Range> range;
  if (from) {
    const QString start = a->value(QStringLiteral("--from"));
    const QString end = a->value(QStringLiteral("--to"));
    // Both range ends must be QSO numbers, and this is checked before the log is opened.
    if (!QsoNumberArg(start) || !QsoNumberArg(end))
      return Usage();
    range = BulkChange::Range{start, end};
  }

  ToolSession t(ctx);
  if (!t.open(a->positional[0], a->districts(), ctx))
    return ctx.loadFailure;
  Session& s = t.session;
  // Only a date change gets a unit label, derived from the trimmed year value.
  const QString unitLabel = unit == BulkUnit::Date ? DateUnitLabel(value.trimmed(), s.seps) : QString();
  BulkChange change(s.store);
  // Any outcome other than Applied leaves the log unsaved and exits with the refused code.
  if (change.apply(*s.prompter, unit, value, unitLabel, range, s.seps, false).kind != BulkChange::ApplyOutcome::Applied)
    return kExitRefused;
  // A cancelled save maps to the usage exit code, and every other failure to the refused code.
  switch (change.save(s, false)) {
  case BulkChange::SaveResult::Saved:
    return kExitOk;
  case BulkChange::SaveResult::Cancelled:
    return kExitUsage;
  default:
    return kExitRefused;
  }
}

} // namespace

VK_TOOL_COMMAND("bulk",
                "bulk LOG (--hours N | --minutes N | --year JJJJ | --op CALL | --band 40m|80m|30m | "
                "--mode SSB|CW) [--from A --to B] [--districts DATEI]",
                Bulk);

} // namespace vk::tool
