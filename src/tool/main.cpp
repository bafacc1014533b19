// vkdrz: the command-line tool. Each subcommand is a file of its own in this
// folder (cmd_*.cpp) and runs the same logic classes as the program's windows.
//
// The same main() is the drawing program vkdrz-draw (built with
// VK_TOOL_DRAWING from the files in draw/): vkdrz hands the commands that
// draw over to it, so every other command runs without Qt's GUI libraries.
#include "core/allocator.h"
#include "core/filewrite.h"
#include "tool/drawcommands.h"
#include "tool/toolcommand.h"

#include <QCoreApplication>
#ifdef VK_TOOL_DRAWING
#include <QGuiApplication>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

using namespace vk::tool;

namespace {

#ifndef VK_TOOL_DRAWING
// Replaces this process with the drawing program beside it, with the same
// arguments; returns only when that fails.
int HandOverToDrawProgram(char** argv) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path program = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / kDrawProgramName;
  argv[0] = const_cast<char*>(program.c_str());
  ::execv(program.c_str(), argv);
  const int errnum = errno;
  PrintErr(QStringLiteral("Das Zeichenprogramm %1 kann nicht gestartet werden (%2).")
               .arg(QString::fromStdString(program.string()), vk::FileErrorReason(errnum)));
  return kExitUsage;
}
#endif

} // namespace

int main(int argc, char** argv) {
  vk::TuneAllocator();
  const ToolCommand* command = nullptr;
  const std::vector<ToolCommand> commands = ToolCommands();
  if (argc >= 2)
    for (const ToolCommand& c : commands)
      if (std::strcmp(argv[1], c.name) == 0)
        command = &c;

  // Only the commands that draw need Qt's GUI part; they draw offscreen, so
  // no display is needed for any command.
  std::unique_ptr<QCoreApplication> app;
  if (command && command->gui) {
#ifdef VK_TOOL_DRAWING
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
#else
    return HandOverToDrawProgram(argv);
#endif
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (!command && argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
    return Help();
  if (!command && argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return Version();
  if (!command && argc >= 2)
    return Usage(QStringLiteral("Unbekannter Befehl: %1. ").arg(QString::fromLocal8Bit(argv[1])));
  if (!command || !command->run)
    return Usage();
  ToolContext ctx;
  return command->run(QCoreApplication::arguments().mid(2), ctx);
}
