// vkdrz map, print and districts: registered here for the usage text and the
// lookup of the name; main() hands them over to the drawing program.
#include "tool/drawcommands.h"
#include "tool/toolcommand.h"

namespace vk::tool {

VK_TOOL_GUI_COMMAND(kMapCommand.name, kMapCommand.usage, nullptr);
VK_TOOL_GUI_COMMAND(kPrintCommand.name, kPrintCommand.usage, nullptr);
VK_TOOL_GUI_COMMAND(kDistrictsCommand.name, kDistrictsCommand.usage, nullptr);

} // namespace vk::tool
