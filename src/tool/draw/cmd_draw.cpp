// vkdrz map, print and districts (the program vkdrz-draw): the district map as a picture, the printed
// log and the district list as PDF, drawn by the code of the windows.
#include "core/logrows.h"
#include "core/settingsfile.h"
#include "core/ui/printing.h"
#include "core/vkerror.h"
#include "logmgmt/ui/logprint_ui.h"
#include "scoring/districtlist.h"
#include "scoring/mapviews.h"
#include "scoring/ui/bezirkeliste.h"
#include "scoring/ui/bzkarte.h"
#include "scoring/ui/districtmap.h"
#include "tool/drawcommands.h"
#include "tool/toolcommand.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

namespace vk::tool {
namespace {

// A file of the data folder, else (run from the build folder) the one the
// source tree ships.
QString DataOrShipped(const QString& inDataFolder, const char* shippedName) {
  if (QFileInfo::exists(inDataFolder))
    return inDataFolder;
  const QString shipped = SourceDataFile(QLatin1String(shippedName));
  return shipped.isEmpty() ? inDataFolder : shipped;
}

bool WritePdfOut(const QString& output, const PrintSetup& setup, const PaintPagesFn& paint) {
  try {
    WritePdf(output, setup, paint);
    return true;
  } catch (const VkError& e) {
    PrintErr(e.description());
    return false;
  }
}

int Map(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("-o"), QStringLiteral("--districts"), QStringLiteral("--view")});
  if (!a || a->output().isEmpty())
    return Usage();
  bool viewOk = true;
  const int view = a->has(QStringLiteral("--view")) ? a->value(QStringLiteral("--view")).toInt(&viewOk) : 0;
  if (!viewOk || view < 0 || view >= kMapViewCount)
    return Usage();
  LogStore store;
  DistrictTable districts;
  ScoreTally tally;
  if (!LoadAndCount(a->positional[0], a->districts(), store, districts, tally, ctx))
    return ctx.loadFailure;

  const DataFolder folders = ToolFolders();
  const SettingsFile settings(DataOrShipped(folders.settingsFile, "VelkaKDRZ.INI"), ctx.prompter);
  const MapPalette palette =
      ResolveMapPalette(ReadMapColours(settings), QGuiApplication::palette().color(QPalette::Button).rgb());
  // Where the program is set up (its settings file is there), the map is the
  // data folder's, as the window shows it: missing or unreadable, the window
  // stays empty with its message, and so does this command.
  const QString mapPath = QFileInfo::exists(folders.settingsFile) ? MapFilePath(folders)
                                                                  : DataOrShipped(MapFilePath(folders), "BZ_Karte.gif");
  DistrictMap map;
  if (!map.paintView(mapPath, districts, view, palette)) {
    PrintErr(MapMissingText(mapPath));
    return kExitRefused;
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!map.image().save(&buffer, "PNG"))
    return kExitUsage;
  return WriteOut(a->output(), png) ? kExitOk : kExitUsage;
}

int Print(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("-o"), QStringLiteral("--districts")});
  if (!a || a->output().isEmpty())
    return Usage();
  LogStore store;
  if (!LoadLog(a->positional[0], store, ctx, a->districts()))
    return ctx.loadFailure;
  const std::vector<LogPrintRow> rows = LogPrintRows(store, FileOrder(store));
  if (rows.empty()) {
    PrintErr(LogPrintEmptyText());
    return kExitRefused;
  }
  PrintSetup setup;
  setup.name = QFileInfo(a->positional[0]).completeBaseName();
  const QString own = store.Header.MyBz;
  return WritePdfOut(a->output(), setup,
                     [&](QPainter& p, QPrinter& printer) { PaintLogListing(p, printer, rows, own); })
             ? kExitOk
             : kExitUsage;
}

int Districts(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("-o"), QStringLiteral("--districts")}, {}, 0, 0);
  if (!a || a->output().isEmpty())
    return Usage();
  const QString path = DistrictFile(a->districts());
  if (!QFileInfo(path).isFile()) {
    PrintErr(QStringLiteral("Die Bezirksdatei %1 wurde nicht gefunden.").arg(path));
    return kExitUsage;
  }
  DistrictTable districts;
  if (!LoadDistricts(path, districts, ctx.prompter))
    return kExitUsage;
  const std::vector<DistrictListLine> lines = DistrictListLines(districts);
  PrintSetup setup;
  setup.name = QStringLiteral("Bezirkeliste");
  setup.fullPage = true;
  return WritePdfOut(a->output(), setup, [&](QPainter& p, QPrinter&) { PaintDistrictList(p, lines); }) ? kExitOk
                                                                                                       : kExitUsage;
}

} // namespace

VK_TOOL_GUI_COMMAND(kMapCommand.name, kMapCommand.usage, Map);
VK_TOOL_GUI_COMMAND(kPrintCommand.name, kPrintCommand.usage, Print);
VK_TOOL_GUI_COMMAND(kDistrictsCommand.name, kDistrictsCommand.usage, Districts);

} // namespace vk::tool
