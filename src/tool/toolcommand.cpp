/*
 * Holds the common machinery of the subcommands: a registry that ToolRegistration objects fill and
 * ToolCommands hands out sorted, argument parsing, the usage, help and version texts, output to
 * standard output or a file, and log loading. Loading runs in a fixed order: find and read the
 * district file, read the whole log (protecting the input and reporting skipped lines), then
 * optionally recount. Each failing step prints its reason and stores the exit code in
 * ctx.loadFailure, which the commands return as is. A command that calls LockForChange before
 * loading gets a backup copy of a log whose lines were skipped.
 */
#include "tool/toolcommand.h"

#include "core/datafolder.h"
#include "core/logfile.h"
#include "core/vkerror.h"
#include "logmgmt/backup.h"
#include "version.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace vk::tool {

namespace {

// A function-local static is built on first use, so registrations made by static objects in other
// files find it ready whatever order the files are initialized in.
std::vector<ToolCommand>& Registry() {
  static std::vector<ToolCommand> commands;
  return commands;
}

} // namespace

ToolRegistration::ToolRegistration(const char* name, const char* usage, ToolFn run, bool gui) {
  // No check for a duplicate name is made here.
  Registry().push_back({name, usage, run, gui});
}

std::vector<ToolCommand> ToolCommands() {
  // The registry is copied and then sorted by name, so Usage and Help list the commands
  // alphabetically whatever order registration happened in.
  std::vector<ToolCommand> all = Registry();
  std::sort(all.begin(), all.end(),
            [](const ToolCommand& a, const ToolCommand& b) { return qstrcmp(a.name, b.name) < 0; });
  return all;
}

std::optional<ToolArgs> ParseToolArgs(const QStringList& argv, const QSet<QString>& withValue,
                                      const QSet<QString>& flags, int minPositional, int maxPositional) {
  ToolArgs a;
  // An option in withValue takes the next argument even if that argument starts with '-'. For
  // example, ["log", "-o", "x.txt"] with withValue {"-o"} gives positional ["log"] and options
  // {"-o": "x.txt"}.
  for (qsizetype i = 0; i < argv.size(); ++i) {
    const QString& s = argv[i];
    if (withValue.contains(s)) {
      // An option that is the last argument has no value, so the whole parse fails.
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
  // The positional count is checked only after every argument has been consumed, so options may
  // stand anywhere on the line.
  if (a.positional.size() < minPositional || a.positional.size() > maxPositional)
    return std::nullopt;
  return a;
}

void PrintErr(const QString& text) { std::fprintf(stderr, "%s\n", text.toUtf8().constData()); }

int Usage(const QString& before) {
  QStringList usages;
  for (const ToolCommand& c : ToolCommands())
    usages << QString::fromUtf8(c.usage);
  // The optional text comes first, so main's "Unbekannter Befehl" message ends up on the same line
  // as the usage list; the return is always the usage code.
  PrintErr(before + QStringLiteral("Aufruf: vkdrz ") + usages.join(QStringLiteral(" | ")));
  return kExitUsage;
}

int Help() {
  QString text = QStringLiteral("Aufruf: vkdrz BEFEHL ...\n\n");
  for (const ToolCommand& c : ToolCommands())
    text += QStringLiteral("  vkdrz ") + QString::fromUtf8(c.usage) + QLatin1Char('\n');
  text += QStringLiteral("\nExit-Code 0: erledigt, 1: abgelehnt, 2: falscher Aufruf, fehlende Datei oder "
                         "Schreibfehler.\nMehr in man vkdrz.\n");
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
  // The exit code reflects whether standard output could be flushed, so a closed pipe gives 2 even
  // though the text was formatted.
  return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
}

int Version() {
  std::printf("vkdrz %d.%d.%d\n", kVersionMajor, kVersionMinor, kVersionRevision);
  return std::fflush(stdout) == 0 ? kExitOk : kExitUsage;
}

DataFolder ToolFolders() {
  // Only the folder layout comes from the executable's location; the program name and settings
  // file are fixed here.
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
  // Run from the build folder: the source tree's file. Installed, before the
  // program's first start: the data folder's, which is not there yet (the
  // message then says how to get it), never the build machine's.
  const QString source = SourceDataFile(QStringLiteral("bez_koord.txt"));
  // The data folder's path is returned even when it does not exist, so the not-found message names
  // the file the user should provide.
  return !source.isEmpty() && QFileInfo::exists(source) ? source : folders.districtFile();
}

QString SourceDataFile(const QString& name) {
  // The trailing slash keeps a sibling such as ".../build2" from matching ".../build". The
  // canonical path resolves links, so a symlink into the build folder still counts as running from
  // it.
  const QString build = QDir::cleanPath(QStringLiteral(VK_BUILD_DIR)) + QLatin1Char('/');
  const QString self = QDir::cleanPath(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
  if (!self.startsWith(build))
    return {};
  return QStringLiteral(VK_SOURCE_DATA_DIR "/") + name;
}

bool WriteOut(const QString& output, const QByteArray& bytes) {
  // An empty path means standard output, and success needs every byte written and a successful
  // flush; a real path is saved atomically, with any VkError printed and turned into false.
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

// All three failures of the district file give the usage code: the path is not a file, the file
// does not read, or it reads with no district in it.
bool LoadDistrictFile(const QString& given, DistrictTable& districts, ToolContext& ctx) {
  const QString districtPath = DistrictFile(given);
  if (!QFileInfo(districtPath).isFile()) {
    // The hint about the first start is added only when no --districts was given, since a given
    // path was the user's own choice.
    PrintErr(QStringLiteral("Die Bezirksdatei %1 wurde nicht gefunden.").arg(districtPath) +
             (given.isEmpty() ? QStringLiteral(" VelkaKDRZ legt sie beim ersten Start an; bis dahin bitte "
                                               "--districts DATEI angeben.")
                              : QString()));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  if (!LoadDistricts(districtPath, districts, ctx.prompter)) {
    ctx.loadFailure = kExitUsage;
    return false;
  }
  if (districts.count() == 0) {
    PrintErr(QStringLiteral("Die Bezirksdatei %1 enthält keinen Bezirk.").arg(districtPath));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  return true;
}

// Names the lines of the log that are no QSO; a command that changes the log
// first keeps the file as it is in the backup folder.
bool ReportSkippedLines(const QString& path, const LogStore& store, ToolContext& ctx) {
  // No skipped lines means nothing is printed and no copy is made.
  if (store.SkippedLines.empty())
    return true;
  QStringList numbers;
  for (int line : store.SkippedLines)
    numbers << QString::number(line);
  // The message switches between singular and plural, so two skipped lines read as "Die Zeilen 3,
  // 17 der Datei ...".
  PrintErr((store.SkippedLines.size() == 1 ? QStringLiteral("Die Zeile %1 der Datei %2 ist kein QSO und wurde nicht "
                                                            "geladen.")
                                           : QStringLiteral("Die Zeilen %1 der Datei %2 sind keine QSOs und wurden "
                                                            "nicht geladen."))
               .arg(numbers.join(QStringLiteral(", ")), path));
  // Without a change lock the command will not write the log, so the file stays as it is and no
  // copy is needed.
  if (!ctx.changeLock)
    return true;
  const std::optional<QString> copy =
      KeepCopyOfLog(ctx.prompter, ToolFolders().backupFolder, path, QDateTime::currentDateTime());
  // If the copy cannot be kept, loading fails with the usage code before anything can change the
  // log.
  if (!copy) {
    ctx.loadFailure = kExitUsage;
    return false;
  }
  PrintErr(QStringLiteral("Die Datei wurde unverändert als %1 aufbewahrt.").arg(*copy));
  return true;
}

bool ReadWhole(const QString& path, const DistrictTable& districts, LogStore& store, ToolContext& ctx) {
  const QFileInfo info(path);
  // A folder or a missing path gives the usage code; a log that does not read gives the refused
  // code.
  if (info.isDir()) {
    PrintErr(QStringLiteral("%1 ist ein Ordner, keine Logdatei.").arg(path));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  if (!info.isFile()) {
    PrintErr(QStringLiteral("Die Datei %1 wurde nicht gefunden.").arg(path));
    ctx.loadFailure = kExitUsage;
    return false;
  }
  // No output of this command may replace the log it reads.
  ProtectLogFile(path);
  if (ReadWholeLog(store, path, districts, ctx.prompter, ctx.seps) != ReadResult::Loaded) {
    ctx.loadFailure = kExitRefused;
    return false;
  }
  return ReportSkippedLines(path, store, ctx);
}

} // namespace

bool LockForChange(const QString& path, ToolContext& ctx) {
  // A path that is not a file is let through here so that the loading step reports the actual
  // problem.
  if (!QFileInfo(path).isFile())
    return true; // loading says what is wrong with the path
  auto lock = std::make_unique<LogLock>(path);
  const LogLock::Result locked = lock->tryLock();
  // Only these two lock results refuse, with code 1; the hard-link text is flattened to one line
  // for the terminal.
  if (locked == LogLock::Result::HeldByOther || locked == LogLock::Result::HardLinked) {
    PrintErr(locked == LogLock::Result::HardLinked ? HardLinkedText(path)
                                                         .replace(QStringLiteral("\n\n"), QStringLiteral(" "))
                                                         .replace(QLatin1Char('\n'), QLatin1Char(' '))
                                                   : LogLockedChangeText(path, lock->holder()));
    ctx.loadFailure = kExitRefused;
    return false;
  }
  // This runs only once the lock is held.
  RemoveLeftoverTempFiles(path);
  // From here ctx owns the lock, and ReportSkippedLines takes its presence as the sign that the
  // log may change.
  ctx.changeLock = std::move(lock);
  return true;
}

bool LoadLog(const QString& path, LogStore& store, ToolContext& ctx, const QString& districtsGiven) {
  DistrictTable districts;
  // For a missing log the district file is not touched, so the user sees the log's error rather
  // than one about districts.
  if (!QFileInfo(path).isFile())
    return ReadWhole(path, districts, store, ctx);
  return LoadDistrictFile(districtsGiven, districts, ctx) && ReadWhole(path, districts, store, ctx);
}

bool LoadAndCount(const QString& path, const QString& districtsGiven, LogStore& store, DistrictTable& districts,
                  ScoreTally& tally, ToolContext& ctx) {
  if (!QFileInfo(path).isFile())
    return ReadWhole(path, districts, store, ctx);
  if (!LoadDistrictFile(districtsGiven, districts, ctx) || !ReadWhole(path, districts, store, ctx))
    return false;
  // This is set before Recount so that a failed recount reports the refused code; every earlier
  // failure has already set its own code.
  ctx.loadFailure = kExitRefused;
  return Recount(store, tally, districts, ctx.prompter);
}

} // namespace vk::tool
