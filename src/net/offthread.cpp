/*
 * Runs blocking work on its own thread while the main thread keeps a local event loop going; away
 * from the main thread, the work runs in place.
 */
#include "net/offthread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <memory>

namespace vk {

void RunKeepingEventsAlive(const std::function<void()>& work, bool input) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    work();
    return;
  }
  QEventLoop loop;
  std::unique_ptr<QThread> thread(QThread::create(work));
  // The connection is queued, so a thread that ends before exec() starts still quits the loop once
  // the posted call is processed.
  QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  thread->start();
  loop.exec(input ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
  // The thread has finished before the unique_ptr deletes it.
  thread->wait();
}

} // namespace vk
