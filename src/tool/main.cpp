// vkdrz: the command-line tool. Each subcommand is a file of its own in this
// folder (cmd_*.cpp) and runs the same logic classes as the program's windows.
#include "core/allocator.h"
#include "tool/toolcommand.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cstring>
#include <memory>

using namespace vk::tool;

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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  if (!command)
    return Usage();
  ToolContext ctx;
  return command->run(QCoreApplication::arguments().mid(2), ctx);
}
