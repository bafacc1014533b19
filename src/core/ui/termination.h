#pragma once

#include <functional>

namespace vk {

// Ends the program as its window's close does when the session or the system
// asks it to (SIGTERM at log-out or shut-down, SIGHUP, SIGINT from a
// terminal): `close` runs on the GUI thread, so settings are saved, the log's
// lock is given back and the team is told goodbye. A second signal ends the
// program at once, as without this.
void CloseOnTermination(std::function<void()> close);

// Whether such a signal came: a start-up still under way (the update window at
// start, before the main window shows) ends instead of going on.
bool TerminationRequested();

} // namespace vk
