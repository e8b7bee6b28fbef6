#pragma once
// Work that would hold the window up (walking a folder tree, reading a list of a million lines)
// done on a thread of its own. On the application's thread everything but the user's input is
// handled meanwhile (painting, timers, the desktop's calls), so the window never stands still, and
// the user's input waits until the work is done, so that nothing the user does runs into the
// middle of it. Anywhere else (no application object, or a worker thread) the work simply runs
// where it is called.

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <memory>
#include <optional>
#include <type_traits>

namespace AsideWork {

template <typename Work>
std::invoke_result_t<Work&> Run(Work work) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) return work();
  std::optional<std::invoke_result_t<Work&>> result;
  const std::unique_ptr<QThread> thread(QThread::create([&] { result.emplace(work()); }));
  QEventLoop loop;
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
  thread->start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  // The loop also ends when the application quits; the work is bounded, and its result awaited.
  thread->wait();
  return std::move(*result);
}

}  // namespace AsideWork
