#pragma once

#include <QProcess>
#include <QString>

#include <memory>

namespace vk::test {

// A mosquitto broker for a test: listens on 127.0.0.1 on a free port and keeps
// its retained messages in a folder of its own (persistence), so it can be
// stopped and started again on the same port with what it held. With a user
// and password only that user may connect.
class TestBroker {
public:
  // `folder`: where config, password file and persistence live.
  explicit TestBroker(const QString& folder, const QString& user = {}, const QString& password = {});
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  // Lines added to the broker's configuration (before start()): a bridge, or
  // the TLS files of its listener.
  void addConfig(const QString& lines);
  // One more user (a broker made with a user and password).
  void addUser(const QString& user, const QString& password);
  // The broker's ACL file with these lines (before start()).
  void setAcl(const QString& lines);
  // Starts the broker and waits until it takes connections; false if it did not.
  bool start();
  // SIGTERM: the broker saves its retained messages and ends.
  void stop();
  // SIGKILL: ends without saving.
  void kill();
  bool running() const;

  int port() const { return m_port; }
  QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
  QString m_folder;
  int m_port = 0;
  std::unique_ptr<QProcess> m_process;
};

// A free TCP port on 127.0.0.1.
int FreeTcpPort();
// Whether something takes TCP connections on 127.0.0.1:port.
bool PortOpen(int port);

} // namespace vk::test
