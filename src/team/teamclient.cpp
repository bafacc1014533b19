#include "team/teamclient.h"

#include "team/teamcodec.h"

#include <QRandomGenerator>

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vk {

namespace {

// Pauses before the next connection attempt: short after a lost connection,
// doubling while the broker stays away.
constexpr int kFirstRetryMs = 100;
constexpr int kLastRetryMs = 1000;
constexpr int kRefusedRetryMs = 5000;

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}

} // namespace

QString BrokerReasonText(int code, bool isConnack) {
  if (isConnack) {
    switch (code) {
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
    case MQTT_RC_NOT_AUTHORIZED:
    case 4: // the same in MQTT 3.1.1
    case 5:
      return QStringLiteral("Benutzer oder Passwort vom Broker abgelehnt");
    default:
      return QStringLiteral("vom Broker abgelehnt (%1)").arg(QString::fromUtf8(mosquitto_reason_string(code)));
    }
  }
  switch (code) {
  case MOSQ_ERR_TLS:
    return QStringLiteral("TLS-Verbindung fehlgeschlagen");
  case MOSQ_ERR_CONN_LOST:
    return QStringLiteral("Verbindung verloren");
  default:
    return QStringLiteral("Broker nicht erreichbar");
  }
}

TeamClient::TeamClient(TeamClientConfig config, QObject* parent) : QObject(parent), m_config(std::move(config)) {}

TeamClient::~TeamClient() { stop({}, {}, 0); }

QString TeamClient::error() const {
  std::lock_guard lock(m_mutex);
  return m_error;
}

void TeamClient::setError(const QString& text) {
  std::lock_guard lock(m_mutex);
  m_error = text;
}

bool TeamClient::start() {
  InitLibrary();
  m_mosq = mosquitto_new(m_config.clientId.toUtf8().constData(), true, this);
  if (!m_mosq) {
    setError(QStringLiteral("Der MQTT-Client kann nicht angelegt werden."));
    return false;
  }
  mosquitto_int_option(m_mosq, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
  mosquitto_connect_v5_callback_set(m_mosq, &OnConnect);
  mosquitto_disconnect_v5_callback_set(m_mosq, &OnDisconnect);
  mosquitto_subscribe_v5_callback_set(m_mosq, &OnSubscribe);
  mosquitto_message_v5_callback_set(m_mosq, &OnMessage);
  mosquitto_publish_v5_callback_set(m_mosq, &OnPublish);
  if (!m_config.user.isEmpty() &&
      mosquitto_username_pw_set(m_mosq, m_config.user.toUtf8().constData(),
                                m_config.password.isEmpty() ? nullptr : m_config.password.toUtf8().constData()) !=
          MOSQ_ERR_SUCCESS) {
    setError(QStringLiteral("Benutzer oder Passwort können nicht gesetzt werden."));
    return false;
  }
  if (m_config.tls) {
    const QByteArray ca = m_config.caFile.toLocal8Bit();
    const int rc = mosquitto_tls_set(m_mosq, ca.isEmpty() ? nullptr : ca.constData(),
                                     ca.isEmpty() ? "/etc/ssl/certs" : nullptr, nullptr, nullptr, nullptr);
    if (rc != MOSQ_ERR_SUCCESS) {
      setError(QStringLiteral("Die CA-Datei %1 kann nicht verwendet werden.").arg(m_config.caFile));
      return false;
    }
  }
  if (!m_config.willTopic.isEmpty())
    mosquitto_will_set_v5(m_mosq, m_config.willTopic.toUtf8().constData(), int(m_config.willPayload.size()),
                          m_config.willPayload.constData(), 1, true, nullptr);
  mosquitto_threaded_set(m_mosq, true);
  m_running = true;
  m_thread = std::thread([this] { run(); });
  return true;
}

void TeamClient::run() {
  // The loop is ours rather than the library's: its own loop waits at least a
  // whole second before each reconnection and ends for good on some errors (a
  // broker killed in the middle of a packet, a connection refused before the
  // first attempt got under way). This one tries again after a short pause,
  // longer while the broker stays away, and never ends until stop().
  bool first = true;
  int pauseMs = kFirstRetryMs;
  while (!m_stopping) {
    const int rc =
        first ? mosquitto_connect_async(m_mosq, m_config.host.toUtf8().constData(), m_config.port, m_config.keepAliveS)
              : mosquitto_reconnect_async(m_mosq);
    int failed = rc;
    if (rc == MOSQ_ERR_SUCCESS) {
      first = false;
      // Runs until the connection ends: lost, refused, a fatal error (a refused
      // TLS handshake), or the disconnection of stop(), which gets a few turns
      // to go out (so the broker does not publish the last will).
      int turnsLeft = 5;
      do
        failed = mosquitto_loop(m_mosq, 100, 1);
      while (failed == MOSQ_ERR_SUCCESS && (!m_stopping || --turnsLeft > 0));
    }
    const bool wasUp = m_connected.exchange(false);
    if (failed != MOSQ_ERR_SUCCESS && !m_stopping && !wasUp) {
      const QString reason = BrokerReasonText(failed, false);
      if (error() != reason && !m_refused) {
        setError(reason);
        emit connectionChanged(false, reason);
      }
    }
    if (wasUp && !m_stopping)
      emit connectionChanged(false, BrokerReasonText(MOSQ_ERR_CONN_LOST, false));
    // A broker that was there is likely back soon (a restart); one that
    // refused us or stays away is asked less often.
    pauseMs = wasUp ? kFirstRetryMs : std::min(pauseMs * 2, m_refused ? kRefusedRetryMs : kLastRetryMs);
    std::unique_lock lock(m_wakeMutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(pauseMs), [this] { return bool(m_stopping); });
  }
}

void TeamClient::publish(const QString& topic, const QByteArray& payload, bool retain) {
  if (!m_mosq || !m_connected)
    return;
  const QByteArray t = topic.toUtf8();
  int mid = 0;
  if (mosquitto_publish_v5(m_mosq, &mid, t.constData(), int(payload.size()), payload.constData(), 1, retain,
                           nullptr) != MOSQ_ERR_SUCCESS)
    return;
  // Noted for the broker's answer (which may, rarely, come first: a refusal
  // is still counted then, only without its topic).
  std::lock_guard lock(m_mutex);
  if (m_inFlight.size() > 10000)
    m_inFlight.clear();
  m_inFlight.insert(mid, t);
}

void TeamClient::stop(const QString& lastTopic, const QByteArray& lastPayload, int waitMs) {
  if (!m_mosq)
    return;
  if (m_running && m_connected && !lastTopic.isEmpty()) {
    int mid = 0;
    if (mosquitto_publish_v5(m_mosq, &mid, lastTopic.toUtf8().constData(), int(lastPayload.size()),
                             lastPayload.constData(), 1, true, nullptr) == MOSQ_ERR_SUCCESS) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
      while (m_connected && m_lastAck != mid && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  {
    std::lock_guard lock(m_wakeMutex);
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_running) {
    // Ends the loop at once, also one waiting to reconnect.
    mosquitto_disconnect_v5(m_mosq, MQTT_RC_NORMAL_DISCONNECTION, nullptr);
    m_thread.join();
    m_running = false;
  }
  mosquitto_destroy(m_mosq);
  m_mosq = nullptr;
  m_connected = false;
}

void TeamClient::OnConnect(mosquitto* mosq, void* obj, int rc, int, const mqtt5__property*) {
  auto* self = static_cast<TeamClient*>(obj);
  self->m_refused = rc != 0;
  if (rc != 0) {
    const QString text = BrokerReasonText(rc, true);
    self->setError(text);
    emit self->connectionChanged(false, text);
    return;
  }
  self->setError({});
  self->m_connected = true;
  {
    std::lock_guard lock(self->m_mutex);
    ++self->m_connection;
    const QString nonce = QString::number(QRandomGenerator::global()->generate(), 16) + QLatin1Char('-') +
                          QString::number(self->m_connection);
    self->m_marker = MarkerTopic(self->m_config.team, self->m_config.station, nonce).toUtf8();
    self->m_markerPayload = EncodeMarker(self->m_config.team, self->m_config.station, nonce);
  }
  emit self->connectionChanged(true, {});
  // QoS 0 for what comes to us: a broker holds at most 1000 QoS 1 messages per
  // client in its queue by default and drops the rest, which cuts off the
  // retained team log of a late station (and the marker behind it). Nothing
  // is lost that way over a connection that stays up; after a lost one, the
  // exchange at the next connection takes in what was missed.
  if (!self->m_config.subscription.isEmpty())
    mosquitto_subscribe_v5(mosq, nullptr, self->m_config.subscription.toUtf8().constData(), 0, 0, nullptr);
}

void TeamClient::OnDisconnect(mosquitto*, void* obj, int rc, const mqtt5__property*) {
  auto* self = static_cast<TeamClient*>(obj);
  const bool was = self->m_connected.exchange(false);
  if (self->m_stopping)
    return;
  // A connection that never came about says why once (a refused TLS
  // handshake); the broker's own refusal was said already.
  if (!was && self->m_refused)
    return;
  const QString reason = BrokerReasonText(rc == 0 ? MOSQ_ERR_CONN_LOST : rc, false);
  if (was || self->error() != reason) {
    self->setError(reason);
    emit self->connectionChanged(false, reason);
  }
}

void TeamClient::OnSubscribe(mosquitto* mosq, void* obj, int, int, const int*, const mqtt5__property*) {
  auto* self = static_cast<TeamClient*>(obj);
  QByteArray topic;
  QByteArray payload;
  {
    std::lock_guard lock(self->m_mutex);
    topic = self->m_marker;
    payload = self->m_markerPayload;
  }
  if (topic.isEmpty())
    return;
  // The marker is queued behind everything the broker retained for us.
  mosquitto_publish_v5(mosq, nullptr, topic.constData(), int(payload.size()), payload.constData(), 1, false, nullptr);
}

void TeamClient::OnMessage(mosquitto*, void* obj, const mosquitto_message* message, const mqtt5__property*) {
  auto* self = static_cast<TeamClient*>(obj);
  const mosquitto_message* m = message;
  const QByteArray topic(m->topic);
  {
    std::lock_guard lock(self->m_mutex);
    if (topic == self->m_marker) {
      emit self->synced();
      return;
    }
  }
  emit self->messageArrived(topic, QByteArray(static_cast<const char*>(m->payload), m->payloadlen), m->retain);
}

void TeamClient::OnPublish(mosquitto*, void* obj, int mid, int reason, const mqtt5__property*) {
  auto* self = static_cast<TeamClient*>(obj);
  QByteArray topic;
  {
    std::lock_guard lock(self->m_mutex);
    topic = self->m_inFlight.take(mid);
  }
  self->m_lastAck = mid;
  if (reason >= 0x80)
    emit self->publishRefused(topic, reason);
  emit self->published(mid);
}

} // namespace vk
