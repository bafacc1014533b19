#pragma once

#include "keyer/keyerengine.h"

#include <QByteArray>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace vk {

struct CwDaemonLink;

// The datagrams of cwdaemon's protocol: a text is sent as it is, commands start
// with ESC.
QByteArray CwDaemonText(const QString& text);
QByteArray CwDaemonSpeed(int wpm); // ESC "2" WPM
QByteArray CwDaemonAbort();        // ESC "4"

// cwdaemon over UDP. Its own thread resolves the host and sends the datagrams,
// so a host name that takes long to resolve never holds the caller. A daemon
// that is not running is noticed by the port-unreachable answer of its host
// and reported as refused. Ending the keyer never waits for a host name
// being resolved.
class CwDaemonKeyer final : public KeyerEngine {
  Q_OBJECT
public:
  CwDaemonKeyer(QString host, int port, QObject* parent = nullptr);
  ~CwDaemonKeyer() override;

  void send(const QString& text) override;
  void abort() override;
  void setSpeed(int wpm) override;

  // Time after a datagram in which an answer "port unreachable" counts for it.
  static constexpr int kUnreachableMs = 250;

private:
  class Worker;
  struct Datagram {
    QByteArray bytes;
    QString text; // a text's own words, for the sent signal; empty for commands
  };
  void queue(Datagram d, bool front);

  std::shared_ptr<CwDaemonLink> m_link;
  Worker* m_worker = nullptr;
};

} // namespace vk
