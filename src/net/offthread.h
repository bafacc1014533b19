#pragma once

#include <functional>

namespace vk {

// Runs blocking work (a network call) on a thread of its own and waits for it.
// On the application's main thread the event loop keeps running meanwhile,
// without user input: windows repaint and timers tick, but no command can start.
// Elsewhere (no application object, another thread) the work runs in place.
void RunKeepingEventsAlive(const std::function<void()>& work);

} // namespace vk
