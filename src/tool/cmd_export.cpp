// vkdrz cabrillo, adif and result: the export texts of a log in file order.
#include "core/programinfo.h"
#include "core/vkerror.h"
#include "exchange/adif.h"
#include "exchange/cabrillo.h"
#include "exchange/exportrows.h"
#include "scoring/resulttext.h"
#include "exchange/exportcommand.h"
#include "tool/toolcommand.h"

#include <QDate>

namespace vk::tool {
namespace {

// Picks which of the three texts Export builds from the one loaded log.
enum class ExportKind { Cabrillo, Adif, Result };

// Loads and counts the log once. Cabrillo and ADIF refuse a log without rows, while the result
// text is written even then. A VkError raised while building the lines, or a failed write, exits
// with the usage code.
int Export(const QStringList& argv, ToolContext& ctx, ExportKind kind) {
  // adif takes --districts too, so one command line serves every export.
  const auto a = ParseToolArgs(argv, {QStringLiteral("-o"), QStringLiteral("--districts")});
  if (!a)
    return Usage();
  LogStore store;
  DistrictTable districts;
  ScoreTally tally;
  const QString& log = a->positional[0];
  if (!LoadAndCount(log, a->districts(), store, districts, tally, ctx))
    return ctx.loadFailure;
  // As the menu commands: nothing to export writes nothing.
  if (kind != ExportKind::Result && RowsInFileOrder(store).empty()) {
    PrintErr(NoEntriesText());
    return kExitRefused;
  }
  const ProgramInfo program = ProgramInfo::Current();
  // Today's date goes into the Cabrillo text, and its year into the result text. ADIF does not use
  // it.
  const QDate today = QDate::currentDate();
  QStringList lines;
  try {
    if (kind == ExportKind::Adif) {
      lines = AdifLines(store.Header, RowsInFileOrder(store), program);
    } else {
      // The score summary is computed only for Cabrillo and the result text. Cabrillo takes only
      // its final score.
      const ScoreSummary s = ComputeSummary(tally, districts, store.Header);
      lines = kind == ExportKind::Cabrillo
                  ? CabrilloLines(store.Header, RowsInFileOrder(store), s.final, program, today)
                  : ResultTextLines(store, tally, s, program, today.year());
    }
  } catch (const VkError& e) {
    PrintErr(e.description());
    return kExitUsage;
  }
  return WriteOut(a->output(), TextFileBytes(lines)) ? kExitOk : kExitUsage;
}

int Cabrillo(const QStringList& argv, ToolContext& ctx) { return Export(argv, ctx, ExportKind::Cabrillo); }
int Adif(const QStringList& argv, ToolContext& ctx) { return Export(argv, ctx, ExportKind::Adif); }
int Result(const QStringList& argv, ToolContext& ctx) { return Export(argv, ctx, ExportKind::Result); }

} // namespace

VK_TOOL_COMMAND("cabrillo", "cabrillo LOG [--districts DATEI] [-o AUSGABE]", Cabrillo);
VK_TOOL_COMMAND("adif", "adif LOG [--districts DATEI] [-o AUSGABE]", Adif);
VK_TOOL_COMMAND("result", "result LOG [--districts DATEI] [-o AUSGABE]", Result);

} // namespace vk::tool
