// vkdrz import: ADIF records into a log, as the import window takes them.
#include "core/logfile.h"
#include "core/settingsfile.h"
#include "core/vkerror.h"
#include "exchange/adifimport.h"
#include "exchange/adiflogimport.h"
#include "tool/toolcommand.h"
#include "tool/toolsession.h"

#include <QFileInfo>

#include <cstdio>

namespace vk::tool {
namespace {

// Exactly two positionals are taken, the log and the ADIF file. Each stage that fails exits before
// anything is appended to the log.
int Import(const QStringList& argv, ToolContext& ctx) {
  const auto a = ParseToolArgs(argv, {QStringLiteral("--template"), QStringLiteral("--districts")}, {}, 2, 2);
  if (!a)
    return Usage();
  int templateNumber = 0;
  if (a->has(QStringLiteral("--template"))) {
    bool ok = false;
    // A template must be an integer from 1 to 4, so "5" and "x" are both refused.
    templateNumber = a->value(QStringLiteral("--template")).toInt(&ok);
    if (!ok || templateNumber < 1 || templateNumber > 4) {
      PrintErr(QStringLiteral("Die Vorlage muss 1, 2, 3 oder 4 sein."));
      return kExitUsage;
    }
  }
  const QString& logPath = a->positional[0];
  const QString& adifPath = a->positional[1];

  // A log shared with a team gets the team fields of the imported QSOs, as
  // the import window gives them.
  ToolSession t(ctx);
  // The log is loaded before the ADIF path is checked, so a load failure is reported first.
  if (!t.open(logPath, a->districts(), ctx))
    return ctx.loadFailure;
  LogStore& store = t.session.store;
  // A folder gets its own message instead of "not found".
  if (QFileInfo(adifPath).isDir()) {
    PrintErr(QStringLiteral("%1 ist ein Ordner, keine ADIF-Datei.").arg(adifPath));
    return kExitUsage;
  }
  if (!QFileInfo(adifPath).isFile()) {
    PrintErr(QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(adifPath));
    return kExitUsage;
  }
  AdifDocument doc;
  try {
    doc = ReadAdifFile(adifPath);
  } catch (const VkError& e) {
    PrintErr(e.description());
    return kExitUsage;
  }
  // A non-empty refusal text for the document stops the import with the refused code.
  if (const QString refusal = AdifRefusalText(doc, true); !refusal.isEmpty()) {
    PrintErr(refusal);
    return kExitRefused;
  }

  // The template, when given, is loaded into the mapping the document preselected. An empty
  // template is a usage error.
  AdifMapping mapping = PreselectedMapping(doc);
  if (templateNumber != 0) {
    const SettingsFile settings(ToolFolders().settingsFile, ctx.prompter);
    if (!LoadAdifTemplate(settings, templateNumber, mapping)) {
      PrintErr(QStringLiteral("Die Vorlage %1 ist leer.").arg(templateNumber));
      return kExitUsage;
    }
  }
  // A non-negative result names a field still unmapped. Any negative value means the mapping is
  // complete.
  if (const int missing = MissingMapping(mapping); missing >= 0) {
    PrintErr(MissingMappingText(missing));
    return kExitRefused;
  }

  const AdifImportPlan plan = PlanAdifImport(doc, mapping, store, t.session.districts, ctx.seps);
  // Refused and shortened records go to stderr as "error<TAB>call". Refused records are not
  // imported.
  for (const AdifRefusal& r : plan.refused)
    PrintErr(r.error + QLatin1Char('\t') + r.call);
  for (const AdifRefusal& r : plan.cut)
    PrintErr(r.error + QLatin1Char('\t') + r.call);
  // With no records to add, the log is not written, and the counts are still printed.
  if (!plan.records.empty() && !AppendAdifRecords(plan, store, t.session.tally, t.session.districts, ctx.prompter))
    return kExitUsage;
  // The counts go to stdout, for example "importiert=3 dupes=1 vorhanden=0 fehler=2".
  QString counts = QStringLiteral("importiert=%1 dupes=%2 vorhanden=%3 fehler=%4")
                       .arg(plan.records.size())
                       .arg(plan.dupes)
                       .arg(plan.present)
                       .arg(plan.refused.size());
  // Only when it happened, so the line stays as it was for every other file.
  if (!plan.cut.empty())
    counts += QStringLiteral(" gekürzt=%1").arg(plan.cut.size());
  std::printf("%s\n", counts.toUtf8().constData());
  return kExitOk;
}

} // namespace

VK_TOOL_COMMAND("import", "import LOG DATEI.adi [--template N] [--districts DATEI]", Import);

} // namespace vk::tool
