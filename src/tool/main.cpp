// vkdrz: the command-line tool. Each subcommand is a file of its own in this
// folder (cmd_*.cpp) and runs the same logic classes as the program's windows.
#include "tool/toolcommand.h"

#include <QCoreApplication>

using namespace vk::tool;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2)
    return Usage();
  for (const ToolCommand& c : ToolCommands())
    if (args[1] == QLatin1String(c.name)) {
      ToolContext ctx;
      return c.run(args.mid(2), ctx);
    }
  return Usage();
}
