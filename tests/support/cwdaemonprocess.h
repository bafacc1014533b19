#pragma once

// A real cwdaemon (Debian's package) on a free UDP port of 127.0.0.1, without
// hardware or sound, that logs what it keys; stopped when destroyed.
// Header-only, free of GoogleTest.

#include "loopback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>

namespace vk::test {

class CwDaemon {
public:
  CwDaemon() {
    m_port = FreeLoopbackPort(SOCK_DGRAM);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(program(), {QStringLiteral("-n"), QStringLiteral("-d"), QStringLiteral("null"),
                                QStringLiteral("-x"), QStringLiteral("n"), QStringLiteral("-y"), QStringLiteral("i"),
                                QStringLiteral("-p"), QString::number(m_port)});
    m_process.waitForStarted(3000);
    // Ready once it says so (its first lines come before it listens).
    QDeadlineTimer deadline(3000);
    while (!deadline.hasExpired() && running() && !output().contains(QStringLiteral("generator")))
      m_process.waitForReadyRead(50);
    QThread::msleep(100);
  }
  ~CwDaemon() {
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) {
      m_process.kill();
      m_process.waitForFinished(2000);
    }
  }
  CwDaemon(const CwDaemon&) = delete;
  CwDaemon& operator=(const CwDaemon&) = delete;

  static QString program() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("cwdaemon"),
                                                         {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")});
    return found.isEmpty() ? QStringLiteral("/usr/sbin/cwdaemon") : found;
  }
  static bool installed() { return QFile::exists(program()); }

  int port() const { return m_port; }
  bool running() const { return m_process.state() == QProcess::Running; }
  // Everything it printed so far.
  QString output() {
    m_log += QString::fromLocal8Bit(m_process.readAll());
    return m_log;
  }
  // The characters it queued for keying, in order.
  QString keyed() {
    static const QRegularExpression queued(QStringLiteral("Morse character \"(.)\" to be queued"));
    QString out;
    for (auto it = queued.globalMatch(output()); it.hasNext();)
      out += it.next().captured(1);
    return out;
  }
  // Its requests as it logs them: texts and escaped requests ("<ESC>4").
  QStringList requests() {
    static const QRegularExpression request(QStringLiteral("(?:escaped )?request: \"([^\"]*)\""));
    QStringList out;
    for (auto it = request.globalMatch(output()); it.hasNext();)
      out << it.next().captured(1);
    return out;
  }

private:
  QProcess m_process;
  int m_port = 0;
  QString m_log;
};

} // namespace vk::test
