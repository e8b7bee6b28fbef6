#pragma once
// SIGTERM, SIGINT and SIGHUP end the player the way its exit command does. The handler only
// writes a byte into a socket pair; the read end wakes the event loop, which runs the exit.

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;

class SignalExit : public QObject {
  Q_OBJECT

 public:
  // One instance at a time; the handlers stay installed until it is destroyed.
  explicit SignalExit(std::function<void()> onExit, QObject* parent = nullptr);
  ~SignalExit() override;
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;
  bool ok() const { return m_notifier != nullptr; }

 private:
  void Readable();

  std::function<void()> m_onExit;
  QSocketNotifier* m_notifier = nullptr;
  bool m_done = false;
  struct sigaction m_previous[3] = {};  // the handlers put back at the end
};
