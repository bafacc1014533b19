// vkdrz score, check and rebuild.
#include "core/logfile.h"
#include "tool/toolcommand.h"

#include <QFileInfo>

#include <cstdio>

namespace vk::tool {
namespace {

// Score loads and recounts the log like check does, then prints one key=value line per summary
// field in a fixed order. Counts print as integers, while valid, multiplier and final are doubles
// rounded by n to no decimals (1234.6 prints as 1235); ratio is already text.
int Score(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--districts")});
  if (!a)
    return Usage();
  LogStore store;
  DistrictTable districts;
  ScoreTally tally;
  // When this fails, LoadAndCount has printed the reason and set ctx.loadFailure: 2 for a missing
  // log or district file, 1 for a log that does not read or does not recount.
  if (!LoadAndCount(a->positional[0], a->districts(), store, districts, tally, ctx))
    return ctx.loadFailure;
  const ScoreSummary s = ComputeSummary(tally, districts, store.Header);
  auto n = [](double v) { return QString::number(v, 'f', 0); };
  const QList<std::pair<const char*, QString>> lines = {
      {"prefixes80", QString::number(s.prefixes80)},
      {"prefixes30", QString::number(s.prefixes30)},
      {"districts40", QString::number(s.districts40)},
      {"districts80", QString::number(s.districts80)},
      {"districts30", QString::number(s.districts30)},
      {"districtsScored", QString::number(s.districtsScored)},
      {"states40", QString::number(s.states40)},
      {"states80", QString::number(s.states80)},
      {"states30", QString::number(s.states30)},
      {"statesScored", QString::number(s.statesScored)},
      {"qsos40", QString::number(s.qsos40)},
      {"qsos80", QString::number(s.qsos80)},
      {"qsos30", QString::number(s.qsos30)},
      {"ratio", s.ratio},
      {"valid", n(s.valid)},
      {"multiplier", n(s.multiplier)},
      {"bonus", QString::number(s.bonus)},
      {"final", n(s.final)},
      {"dupes", QString::number(s.dupes)},
  };
  QByteArray out;
  for (const auto& [key, value] : lines)
    out += QByteArray(key) + '=' + value.toUtf8() + '\n';
  // A failed write to standard output gives the usage code, as every write error does in this
  // tool.
  return WriteOut({}, out) ? kExitOk : kExitUsage;
}

int Check(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--districts")});
  if (!a)
    return Usage();
  // The same loading and counting as score and the program: what they refuse,
  // check refuses.
  LogStore store;
  DistrictTable districts;
  ScoreTally tally;
  if (!LoadAndCount(a->positional[0], a->districts(), store, districts, tally, ctx))
    return ctx.loadFailure;
  // Only records that loaded as QSOs are counted; skipped lines have already been named on
  // standard error during loading.
  std::printf("%zu\n", store.Records.size());
  return kExitOk;
}

// Rebuild reads the log without recounting and writes the log text rebuilt from its records, to
// the -o file or, when the output path is empty, to standard output.
int Rebuild(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("-o"), QStringLiteral("--districts")});
  if (!a)
    return Usage();
  LogStore store;
  if (!LoadLog(a->positional[0], store, ctx, a->districts()))
    return ctx.loadFailure;
  BuildLogText(store, true);
  return WriteOut(a->output(), store.LogBytes()) ? kExitOk : kExitUsage;
}

} // namespace

VK_TOOL_COMMAND("score", "score LOG [--districts DATEI]", Score);
VK_TOOL_COMMAND("check", "check LOG [--districts DATEI]", Check);
VK_TOOL_COMMAND("rebuild", "rebuild LOG [--districts DATEI] [-o AUSGABE]", Rebuild);

} // namespace vk::tool
