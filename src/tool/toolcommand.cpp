#include "tool/toolcommand.h"

#include "core/datafolder.h"
#include "core/logfile.h"
#include "core/vkerror.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace vk::tool {

namespace {

std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

} // namespace

ToolRegistration::ToolRegistration(const char* name, const char* usage, ToolFn run, bool gui) {
  Registry().push_back({name, usage, run, gui});
}

std::vector<ToolCommand> ToolCommands() {
  std::vector<ToolCommand> all = Registry();
  std::sort(all.begin(), all.end(),
            [](const ToolCommand& a, const ToolCommand& b) { return qstrcmp(a.name, b.name) < 0; });
  return all;
}

std::optional<ToolArgs> ParseToolArgs(const QStringList& argv, const QSet<QString>& withValue,
                                      const QSet<QString>& flags, int minPositional, int maxPositional) {
  ToolArgs a;
  for (qsizetype i = 0; i < argv.size(); ++i) {
    const QString& s = argv[i];
    if (withValue.contains(s)) {
      if (i + 1 >= argv.size())
        return std::nullopt;
      a.options.insert(s, argv[++i]);
    } else if (flags.contains(s)) {
      a.options.insert(s, QString());
    } else if (s.startsWith(QLatin1Char('-')) && s.size() > 1) {
      return std::nullopt;
    } else {
      a.positional << s;
    }
  }
  if (a.positional.size() < minPositional || a.positional.size() > maxPositional)
    return std::nullopt;
  return a;
}

void PrintErr(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

int Usage() {
  QStringList usages;
  for (const ToolCommand& c : ToolCommands())
    usages << QString::fromUtf8(c.usage);
  PrintErr(QStringLiteral("Aufruf: vkdrz ") + usages.join(QStringLiteral(" | ")));
  return kExitUsage;
}

DataFolder ToolFolders() {
  DataFolder f = DataFolder::Resolve(QCoreApplication::applicationFilePath());
  f.programName = QStringLiteral("VelkaKDRZ");
  f.settingsFile = f.dataFolder + QStringLiteral("VelkaKDRZ.INI");
  return f;
}

QString DistrictFile(const QString& given) {
  if (!given.isEmpty())
    return given;
  const DataFolder folders = ToolFolders();
  if (QFileInfo::exists(folders.districtFile()))
    return folders.districtFile();
  return QStringLiteral(VK_SOURCE_DATA_DIR "/bez_koord.txt");
}

bool WriteOut(const QString& output, const QByteArray& bytes) {
  if (output.isEmpty()) {
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) &&
           std::fflush(stdout) == 0;
  }
  try {
    SaveFileAtomically(output, bytes);
    return true;
  } catch (const VkError& e) {
    PrintErr(e.description());
    return false;
  }
}

namespace {

bool LoadDistrictFile(const QString& given, DistrictTable& districts, ToolContext& ctx) {
  const QString districtPath = DistrictFile(given);
  if (!QFileInfo(districtPath).isFile()) {
    PrintErr(QStringLiteral("Die Bezirksdatei %1 wurde nicht gefunden.").arg(districtPath));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  if (!LoadDistricts(districtPath, districts, ctx.prompter)) {
    ctx.loadFailure = kExitUsage;
    return false;
  }
  return true;
}

bool ReadWhole(const QString& path, const DistrictTable& districts, LogStore& store, ToolContext& ctx) {
  if (!QFileInfo(path).isFile()) {
    PrintErr(QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(path));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  if (ReadWholeLog(store, path, districts, ctx.prompter, ctx.seps) != ReadResult::Loaded) {
    ctx.loadFailure = kExitRefused;
    return false;
  }
  return true;
}

} // namespace

bool LoadLog(const QString& path, LogStore& store, ToolContext& ctx) {
  DistrictTable districts;
  if (!QFileInfo(path).isFile())
    return ReadWhole(path, districts, store, ctx);
  return LoadDistrictFile({}, districts, ctx) && ReadWhole(path, districts, store, ctx);
}

bool LoadAndCount(const QString& path, const QString& districtsGiven, LogStore& store, DistrictTable& districts,
                  ScoreTally& tally, ToolContext& ctx) {
  if (!QFileInfo(path).isFile())
    return ReadWhole(path, districts, store, ctx);
  if (!LoadDistrictFile(districtsGiven, districts, ctx) || !ReadWhole(path, districts, store, ctx))
    return false;
  ctx.loadFailure = kExitRefused;
  return Recount(store, tally, districts, ctx.prompter);
}

} // namespace vk::tool
