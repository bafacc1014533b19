#include "net/ui/updateextension.h"

#include "core/ui/termination.h"
#include "net/ui/update.h"

#include <QWidget>

namespace vk {

void UpdateExtension::attach(MainWindowHost& host) {
  MainWindowHost* h = &host;
  // At start-up the window checks in splash mode before the main window shows;
  // what it installed is simply used. Only a new program build ends the start.
  // The end of the session while it checks ends the start too.
  host.setStartUpCheck(
      [h] { return !RunUpdateWindow(h->session(), true, nullptr).endProgram && !TerminationRequested(); });

  MenuCommand check;
  check.caption = QStringLiteral("Auf &Updates prüfen");
  check.run = [h] {
    Session& s = h->session();
    const bool end = MnUpdatePruefung(*s.prompter, [&] { return RunUpdateWindow(s, false, h->mainWidget()); });
    // Closing the main window saves its settings and ends the program.
    if (end)
      h->mainWidget()->close();
  };
  host.addCommand(std::move(check));
}

} // namespace vk
