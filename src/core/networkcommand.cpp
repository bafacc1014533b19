#include "core/networkcommand.h"

#include <atomic>

namespace vk {

namespace {
// Counts the live scopes, so overlapping commands keep NetworkCommandRunning true until the last
// one ends.
std::atomic<int> g_running{0};
} // namespace

NetworkCommandScope::NetworkCommandScope() { ++g_running; }
NetworkCommandScope::~NetworkCommandScope() { --g_running; }

bool NetworkCommandRunning() { return g_running.load() > 0; }

} // namespace vk
