#pragma once

namespace vk {

// Network commands (an upload, a reachability check, a connection test, a
// download) keep the window's event loop running while they wait, so timers
// fire meanwhile. A command marks itself running for its whole length with a
// scope; any command or tick that would start another one while it runs does
// not start it.
class NetworkCommandScope {
public:
  NetworkCommandScope();
  ~NetworkCommandScope();
  NetworkCommandScope(const NetworkCommandScope&) = delete;
  NetworkCommandScope& operator=(const NetworkCommandScope&) = delete;
};

// Whether a network command is running in this program.
bool NetworkCommandRunning();

} // namespace vk
