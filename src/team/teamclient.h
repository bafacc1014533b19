#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

namespace vk {

// How to reach the broker and what this station leaves behind when it vanishes.
struct TeamClientConfig {
  QString host;
  int port = 1883;
  QString user;
  QString password;
  bool tls = false;
  QString caFile; // TLS: the certificate authority's file (empty: the system's)
  QString clientId;
  int keepAliveS = 5;
  // Subscribed at every connection; after the subscription the client sends
  // itself the marker and reports synced() when it comes back.
  QString subscription;
  QString team;
  QString station;
  // The broker's last will for this station.
  QString willTopic;
  QByteArray willPayload;
};

// The connection to the broker on a network thread of its own, which runs
// libmosquitto's loop: it connects, reconnects after a lost connection (after
// 0.1 s, then with pauses doubling up to 1 s; 5 s while the broker refuses the
// user), tries for as long as it runs, and carries the messages; this object turns its callbacks into
// signals, which reach their receivers queued on the receivers' threads. Only
// texts and byte arrays cross between the threads. Messages go out with QoS 1;
// the program never listens on a port itself.
class TeamClient : public QObject {
  Q_OBJECT
public:
  explicit TeamClient(TeamClientConfig config, QObject* parent = nullptr);
  ~TeamClient() override;

  // Starts the network thread. False when the library refused the settings
  // (error() says why, in German); nothing runs then.
  bool start();
  // Sends one message (QoS 1); may be called from any thread. Dropped while not
  // connected: what matters is sent again after the next synced().
  void publish(const QString& topic, const QByteArray& payload, bool retain);
  // Sends the last message (when given), waits up to `waitMs` for the broker to
  // take it, disconnects and ends the network thread.
  void stop(const QString& lastTopic = {}, const QByteArray& lastPayload = {}, int waitMs = 500);

  bool isConnected() const { return m_connected; }
  QString error() const;

signals:
  void connectionChanged(bool connected, const QString& reason);
  void messageArrived(const QByteArray& topic, const QByteArray& payload, bool retained);
  // The broker took a message (PUBACK); its message id.
  void published(int mid);
  // The broker refused a message (its PUBACK says why: an ACL, a size limit).
  void publishRefused(const QByteArray& topic, int reason);
  // Everything the broker retained for the subscription has arrived.
  void synced();

private:
  static void OnConnect(mosquitto*, void* self, int rc, int flags, const mqtt5__property* props);
  static void OnDisconnect(mosquitto*, void* self, int rc, const mqtt5__property* props);
  static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted, const mqtt5__property* props);
  static void OnMessage(mosquitto*, void* self, const mosquitto_message* message, const mqtt5__property* props);
  static void OnPublish(mosquitto*, void* self, int mid, int reason, const mqtt5__property* props);
  void setError(const QString& text);
  void run();

  const TeamClientConfig m_config;
  mosquitto* m_mosq = nullptr;
  bool m_running = false; // the network thread runs
  std::thread m_thread;
  std::mutex m_wakeMutex;
  std::condition_variable m_wake;
  std::atomic<bool> m_connected{false};
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_refused{false}; // the broker refused the last CONNECT
  std::atomic<int> m_lastAck{0};
  mutable std::mutex m_mutex;
  QHash<int, QByteArray> m_inFlight; // message id -> topic, until the broker answers
  QByteArray m_marker; // the marker topic of the current connection
  QByteArray m_markerPayload;
  int m_connection = 0;
  QString m_error;
};

// The German text for a refused or failed connection.
QString BrokerReasonText(int connackOrError, bool isConnack);

} // namespace vk
