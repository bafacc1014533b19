#pragma once

// The subcommands of vkdrz. Each lives in a file of its own in this folder and
// registers itself with VK_TOOL_COMMAND; main() looks the name up here.

#include "core/datafolder.h"
#include "core/districts.h"
#include "core/loglock.h"
#include "core/logstore.h"
#include "core/separators.h"
#include "scoring/tally.h"
#include "tool/consoleprompter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vk::tool {

// Exit codes shared by every subcommand.
constexpr int kExitOk = 0;
constexpr int kExitRefused = 1; // the command ran and said no (a refused file, a failed check)
constexpr int kExitUsage = 2;   // bad arguments, a missing file, a failed write

// The command line after the subcommand's name, split into positional
// arguments and options ("--name VALUE" or flags "--name").
struct ToolArgs {
  QStringList positional;
  QHash<QString, QString> options; // option name (with dashes) -> value ("" for a flag)

  bool has(const QString& name) const { return options.contains(name); }
  QString value(const QString& name) const { return options.value(name); }
  // "--districts", as every command that counts a log takes it.
  QString districts() const { return value(QStringLiteral("--districts")); }
  QString output() const { return value(QStringLiteral("-o")); }
};

// Splits `argv` by the options a command knows: `withValue` take the next
// argument, `flags` take none. Anything else starting with "-" is an error,
// as is a wrong number of positional arguments (between minPositional and
// maxPositional). nullopt means: print the usage and exit 2.
std::optional<ToolArgs> ParseToolArgs(const QStringList& argv, const QSet<QString>& withValue,
                                      const QSet<QString>& flags = {}, int minPositional = 1,
                                      int maxPositional = 1);

struct ToolContext {
  ConsolePrompter prompter;
  DateTimeSeparators seps = DateTimeSeparators::FromSystem();
  // The exit code for the last failed LoadLog/LoadAndCount: kExitRefused for a
  // log that could not be loaded whole, kExitUsage for a missing file.
  int loadFailure = 2;
  // The lock of the log a changing command holds until it ends (LockForChange).
  std::unique_ptr<LogLock> changeLock;
};

using ToolFn = int (*)(const QStringList& argv, ToolContext& ctx);

struct ToolCommand {
  const char* name;
  const char* usage; // one line, after "vkdrz "
  ToolFn run;
  // Draws pictures or pages: runs under a QGuiApplication (offscreen) instead
  // of a QCoreApplication.
  bool gui = false;
};

// All registered subcommands, in the order of their names.
std::vector<ToolCommand> ToolCommands();

struct ToolRegistration {
  ToolRegistration(const char* name, const char* usage, ToolFn run, bool gui = false);
};

#define VK_TOOL_CONCAT2(a, b) a##b
#define VK_TOOL_CONCAT(a, b) VK_TOOL_CONCAT2(a, b)
// clang-format off
#define VK_TOOL_COMMAND(name, usage, fn) \
  static const ::vk::tool::ToolRegistration VK_TOOL_CONCAT(vkToolRegistration_, __LINE__){name, usage, fn}
#define VK_TOOL_GUI_COMMAND(name, usage, fn) \
  static const ::vk::tool::ToolRegistration VK_TOOL_CONCAT(vkToolRegistration_, __LINE__){name, usage, fn, true}
// clang-format on

// Prints the usage of every command on stderr and returns kExitUsage; `before`
// starts the line (what was wrong).
int Usage(const QString& before = {});
// "vkdrz --help": the usage of every command, one a line, on stdout; kExitOk.
int Help();
// "vkdrz --version": "vkdrz 1.1.0", the version of the program it belongs to.
int Version();
// One line on stderr (UTF-8).
void PrintErr(const QString& text);

// The district file: `given`, else the data folder's, else (run from the
// build folder) the source tree's.
QString DistrictFile(const QString& given);
// A file shipped with the program as the source tree holds it, when vkdrz runs
// from its build folder; empty for an installed vkdrz (its files are in the data
// folder once the program has started there).
QString SourceDataFile(const QString& name);
// The folders of this installation as the program resolves them, with the
// program's settings file ("VelkaKDRZ.INI"), not one named after vkdrz.
DataFolder ToolFolders();

// Writes the bytes to `output` atomically, or to stdout when it is empty.
bool WriteOut(const QString& output, const QByteArray& bytes);

// Loads the log and counts it with the district file given (else the data
// folder's or the shipped one), so every command refuses the same files; prints the
// refusal or error and returns false when it fails (exit with ctx.loadFailure).
bool LoadLog(const QString& path, LogStore& store, ToolContext& ctx, const QString& districtsGiven = {});
// For a command that changes the log: takes the log's lock for the rest of the
// command and removes temporary files an interrupted write left. A log that the
// program or another command has open is refused: prints who holds it, sets
// ctx.loadFailure to kExitRefused and returns false. Loading a log after this
// keeps a copy of a file with lines that are no QSO in the backup folder.
bool LockForChange(const QString& path, ToolContext& ctx);

// Loads the log and the districts and counts the log; prints why not and
// returns false when any of it fails.
bool LoadAndCount(const QString& path, const QString& districtsGiven, LogStore& store, DistrictTable& districts,
                  ScoreTally& tally, ToolContext& ctx);

} // namespace vk::tool
