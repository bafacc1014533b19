/*
 * Registers the result window under WindowId::StatistikForm, parented to the main window, then
 * hands the host to AttachMapWindows.
 */
#include "scoring/ui/scoringextension.h"

#include "scoring/ui/mapcommands.h"
#include "scoring/ui/resultwindow.h"

namespace vk {

void ScoringExtension::attach(MainWindowHost& host) {
  host.addWindow({WindowId::StatistikForm, [&host] { return new Statistik(host.session(), host.mainWidget()); }, {}});
  AttachMapWindows(host);
}

} // namespace vk
