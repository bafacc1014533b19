#pragma once

#include <functional>

namespace vk {

// Runs blocking work (a network call) on a thread of its own and waits for it.
// On the application's main thread the event loop keeps running meanwhile,
// without user input: windows repaint and timers tick, but no command can start.
// Elsewhere (no application object, another thread) the work runs in place.
// With `input`, user input is taken too (a Cancel button that stops the work).
void RunKeepingEventsAlive(const std::function<void()>& work, bool input = false);

} // namespace vk
