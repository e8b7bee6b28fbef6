#include "desktop/SignalExit.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Process-wide: a signal handler reaches no object, only this socket pair it writes into.
int g_fds[2] = {-1, -1};

extern "C" void OnSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // Async-signal-safe: one write, its result of no use here (a full pipe already wakes the loop).
  [[maybe_unused]] const ssize_t n = ::write(g_fds[0], &byte, 1);
  errno = saved;
}

}  // namespace

SignalExit::SignalExit(std::function<void()> onExit, QObject* parent)
    : QObject(parent), m_onExit(std::move(onExit)) {
  if (g_fds[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_fds) != 0) return;
  for (int fd : g_fds) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
  connect(m_notifier, &QSocketNotifier::activated, this, &SignalExit::Readable);
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &sa, &m_previous[i]);
}

SignalExit::~SignalExit() {
  if (!m_notifier) return;
  for (int i = 0; i < 3; ++i) sigaction(kSignals[i], &m_previous[i], nullptr);
  delete m_notifier;
  for (int& fd : g_fds) {
    ::close(fd);
    fd = -1;
  }
}

void SignalExit::Readable() {
  char buf[64];
  while (::read(g_fds[1], buf, sizeof buf) > 0) {
  }
  // A second signal while the exit runs must not run it again.
  if (m_done) return;
  m_done = true;
  if (m_onExit) m_onExit();
}
