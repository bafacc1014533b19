/*
 * Registers the call check and partial-callsign lookup windows with the main window host; each is
 * built on demand with callbacks into the host. It also connects the host's signals to session
 * refresh requests by WindowId.
 */
#include "scoring/ui/lookupextension.h"

#include "scoring/ui/dblog.h"
#include "scoring/ui/logtracker.h"

namespace vk {

void LookupExtension::attach(MainWindowHost& host) {
  host.addWindow({WindowId::LogTracker,
                  [&host] {
                    return new LogTracker(
                        host.session(), [&host] { return host.currentRecord(); }, host.mainWidget());
                  },
                  {}});
  host.addWindow({WindowId::DBLog,
                  [&host] {
                    // Reads the four entry fields each time it is called, not once.
                    auto input = [&host] {
                      return LookupInput{host.entryText(EntryField::Call), host.entryText(EntryField::Band),
                                         host.entryText(EntryField::Mode), host.entryText(EntryField::Time)};
                    };
                    // A double click completes the entry line and gives the keyboard back to it.
                    auto pick = [&host](const LookupPick& p) {
                      host.setEntryText(EntryField::Call, p.call);
                      host.setEntryText(EntryField::District, p.district);
                      host.focusCallField();
                    };
                    return new DBLog(host.session(), input, pick, host.mainWidget());
                  },
                  {}});

  auto refresh = [&host](WindowId id) { host.session().windows.requestRefresh(id); };
  auto lookupWithCall = [&host, refresh] {
    // A band or mode change triggers a lookup only once the call field holds at least two
    // characters.
    if (host.entryText(EntryField::Call).size() > 1)
      refresh(WindowId::DBLog);
  };
  QObject::connect(&host, &MainWindowHost::callTextChanged, &host, [&host, refresh](const QString& text) {
    if (!host.session().windows.isOpen(WindowId::DBLog))
      return;
    // A text of two or three characters both requests a refresh and clears the grid; one character
    // or an empty call only clears it.
    if (text.size() > 1)
      refresh(WindowId::DBLog);
    // Three characters or fewer: no list until the search has more to go on.
    if (text.size() <= 3)
      if (auto* lookup = qobject_cast<DBLog*>(host.window(WindowId::DBLog)))
        lookup->clearGrid();
  });
  QObject::connect(&host, &MainWindowHost::bandChosen, &host, lookupWithCall);
  QObject::connect(&host, &MainWindowHost::modeChosen, &host, lookupWithCall);
  QObject::connect(&host, &MainWindowHost::currentRecordChanged, &host, [refresh] { refresh(WindowId::LogTracker); });
  QObject::connect(&host, &MainWindowHost::qsoAccepted, &host, [refresh] { refresh(WindowId::LogTracker); });
  QObject::connect(&host, &MainWindowHost::gridRefilled, &host, [refresh] {
    refresh(WindowId::LogTracker);
    refresh(WindowId::DBLog);
  });
}

} // namespace vk
