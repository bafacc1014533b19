// vkdrz lookup and callcheck: the partial-callsign lookup and the call check
// of the main window's two windows, on a log file.
#include "core/contest.h"
#include "scoring/calllookup.h"
#include "tool/toolcommand.h"

#include <QDateTime>

namespace vk::tool {
namespace {

// Lookup takes exactly two positionals, the log and the fragment. It prints one line per hit: the
// cell text, a tab, then 2 if the call was worked in this context, otherwise 1. Band defaults to
// 40m, mode to SSB, and time to the current local time in the context's short format.
int Lookup(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(
      argv,
      {QStringLiteral("--band"), QStringLiteral("--mode"), QStringLiteral("--time"), QStringLiteral("--districts")}, {},
      2, 2);
  if (!a)
    return Usage();
  const QString band = a->has(QStringLiteral("--band")) ? a->value(QStringLiteral("--band")) : QStringLiteral("40m");
  const QString mode = a->has(QStringLiteral("--mode")) ? a->value(QStringLiteral("--mode")) : QStringLiteral("SSB");
  // Band and mode are checked before the log is read, so a wrong value such as "20m" costs no
  // loading and gives the usage code.
  if (!QStringList{QStringLiteral("40m"), QStringLiteral("80m"), QStringLiteral("30m")}.contains(band)) {
    PrintErr(QStringLiteral("\"%1\" ist kein Band des Contests (40m, 80m oder 30m).").arg(band));
    return kExitUsage;
  }
  if (mode != QStringLiteral("SSB") && mode != QStringLiteral("CW")) {
    PrintErr(QStringLiteral("\"%1\" ist keine Betriebsart des Contests (SSB oder CW).").arg(mode));
    return kExitUsage;
  }
  const QString time = a->has(QStringLiteral("--time")) ? a->value(QStringLiteral("--time"))
                                                        : ctx.seps.FormatShortTime(QTime::currentTime());
  const auto context = LookupContextFrom(band, mode, time);
  // Only a time that LookupContextFrom cannot read ends here, and it too gives the usage code
  // without loading the log.
  if (!context) {
    PrintErr(QStringLiteral("\"%1\" ist keine Uhrzeit.").arg(time));
    return kExitUsage;
  }
  LogStore store;
  if (!LoadLog(a->positional[0], store, ctx, a->districts()))
    return ctx.loadFailure;
  QByteArray out;
  for (const LookupHit& hit : SearchPartialCall(store, LookupFragment(a->positional[1]), *context))
    out += LookupCellText(hit).toUtf8() + '\t' + (hit.workedHere ? "2" : "1") + '\n';
  return WriteOut({}, out) ? kExitOk : kExitUsage;
}

// Callcheck trims and upper-cases the call, then prints a caption line and one row per check row,
// with x for each worked cell and - for each unworked one.
int Callcheck(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--districts")}, {}, 2, 2);
  if (!a)
    return Usage();
  LogStore store;
  if (!LoadLog(a->positional[0], store, ctx, a->districts()))
    return ctx.loadFailure;
  const QString call = a->positional[1].trimmed().toUpper();
  const CallCheckCells cells = CallCheck(store, call);
  QByteArray out = CallCheckCaption(call).toUtf8() + '\n';
  for (int r = 0; r < kCheckRows; ++r) {
    // Each row is labelled with its band in metres, so a value of 80 becomes "80m" followed by the
    // cells.
    out += QByteArray::number(kBands[size_t(r)]) + 'm';
    for (bool worked : cells[size_t(r)])
      out += worked ? " x" : " -";
    out += '\n';
  }
  return WriteOut({}, out) ? kExitOk : kExitUsage;
}

} // namespace

VK_TOOL_COMMAND("lookup", "lookup LOG TEXT [--band 40m] [--mode SSB] [--time hh:mm] [--districts DATEI]", Lookup);
VK_TOOL_COMMAND("callcheck", "callcheck LOG CALL [--districts DATEI]", Callcheck);

} // namespace vk::tool
