#pragma once

#include "keyer/keyerengine.h"

#include <QByteArray>
#include <QList>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace vk {

struct CwDaemonLink;

// The datagrams of cwdaemon's protocol: a text is sent as it is, commands start
// with ESC.
// The bytes of a text: upper case, what cannot be keyed left out.
QByteArray CwDaemonText(const QString& text);
// A text as the datagrams that carry it, each within what the daemon keys of
// one (longer texts are split between words).
QList<QByteArray> CwDaemonTexts(const QString& text);
QByteArray CwDaemonSpeed(int wpm); // ESC "2" WPM
QByteArray CwDaemonAbort();        // ESC "4"

// cwdaemon over UDP. Its own thread resolves the host and sends the datagrams,
// so a host name that takes long to resolve never holds the caller. They go to
// the host's IPv4 addresses first (the daemon listens on IPv4 only) and to its
// next address when one answers "port unreachable"; a daemon that is not
// running on any is reported as refused. Ending the keyer never waits for a host name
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
    QString text;        // the whole text, for the sent signal, with its last part
    bool isText = false; // a text (or part of one), not a command
  };
  void queue(Datagram d, bool front);

  std::shared_ptr<CwDaemonLink> m_link;
  Worker* m_worker = nullptr;
};

} // namespace vk
