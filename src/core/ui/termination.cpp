#include "core/ui/termination.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vk {

namespace {

int g_wake[2] = {-1, -1};
bool g_requested = false;
constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Only what is allowed in a signal handler: one byte into the socket, and the
// default action back for the next signal.
void OnSignal(int number) {
  for (const int s : kSignals)
    std::signal(s, SIG_DFL);
  const char byte = char(number);
  [[maybe_unused]] const ssize_t n = ::write(g_wake[1], &byte, 1);
}

} // namespace

bool TerminationRequested() { return g_requested; }

void CloseOnTermination(std::function<void()> close) {
  if (g_wake[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_wake) != 0)
    return;
  auto* notifier = new QSocketNotifier(g_wake[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, close = std::move(close)] {
    char byte = 0;
    [[maybe_unused]] const ssize_t n = ::read(g_wake[0], &byte, 1);
    notifier->setEnabled(false);
    g_requested = true;
    close();
  });
  struct sigaction action = {};
  action.sa_handler = &OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int s : kSignals)
    sigaction(s, &action, nullptr);
}

} // namespace vk
