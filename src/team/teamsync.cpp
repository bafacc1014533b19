#include "team/teamsync.h"

#include "session/session.h"

#include <QDateTime>
#include <QEventLoop>
#include <QUuid>

namespace vk {

namespace {

// The live QSOs of our copy of the log per station that logged them, with the
// time of each station's last one.
struct StationQsos {
  int count = 0;
  QString last;
};
QHash<QString, StationQsos> QsosByStation(const std::vector<QsoRecord>& records) {
  QHash<QString, StationQsos> out;
  for (const QsoRecord& r : records) {
    if (r.Status == kStatusDeleted)
      continue;
    if (const auto id = ParseTeamId(r.Extra16)) {
      StationQsos& s = out[id->station];
      ++s.count;
      s.last = r.QsoTime;
    }
  }
  return out;
}

} // namespace

QString ResolveTeamName(const TeamSettings& settings, const QString& stationCall, int year) {
  return settings.team.isEmpty() ? DefaultTeamName(stationCall, year) : settings.team;
}

QString TeamStatusText(bool connected, int unconfirmed) {
  QString text = connected ? QStringLiteral("Netzwerk: verbunden") : QStringLiteral("Netzwerk: nicht verbunden");
  if (unconfirmed > 0)
    text += QStringLiteral(", %1 nicht bestätigt").arg(unconfirmed);
  return text;
}

QString ClockWarningText(const QString& station, qint64 seconds) {
  return QStringLiteral("Uhr der Station %1 weicht um %2 s ab").arg(station).arg(seconds);
}

QString ProbeBroker(const TeamSettings& settings, int timeoutMs) {
  const auto broker = ParseBroker(settings.broker);
  if (!broker)
    return QStringLiteral("Broker ungültig");
  TeamClientConfig c;
  c.host = broker->host;
  c.port = broker->port;
  c.user = settings.user;
  c.password = settings.password;
  c.tls = settings.tls;
  c.caFile = settings.caFile;
  c.clientId = QStringLiteral("vkdrz-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  TeamClient client(c);
  if (!client.start())
    return client.error();
  QString reason;
  bool up = false;
  QEventLoop loop;
  QObject::connect(&client, &TeamClient::connectionChanged, &loop, [&](bool connected, const QString& why) {
    up = connected;
    reason = why;
    loop.quit();
  });
  QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
  loop.exec();
  client.stop();
  if (up)
    return {};
  return reason.isEmpty() ? BrokerReasonText(-1, false) : reason;
}

TeamSync::TeamSync(Session& session, Options options, QObject* parent)
    : QObject(parent), m_s(session), m_opt(std::move(options)) {
  now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // Versions that arrive together are merged with one write of the log.
  m_mergeTimer.setSingleShot(true);
  m_mergeTimer.setInterval(20);
  connect(&m_mergeTimer, &QTimer::timeout, this, &TeamSync::mergePending);
  m_heartbeat.setInterval(m_opt.heartbeatMs);
  connect(&m_heartbeat, &QTimer::timeout, this, &TeamSync::sendStatus);
}

TeamSync::~TeamSync() { stop(); }

bool TeamSync::start() {
  m_log = std::make_unique<TeamLog>(m_s, m_opt.team, m_opt.station);
  if (!m_log->attach()) {
    m_log.reset();
    m_error = QStringLiteral("Das Log kann nicht geschrieben werden.");
    return false;
  }
  m_log->onChange = [this] { QMetaObject::invokeMethod(this, &TeamSync::localChange, Qt::QueuedConnection); };
  const auto broker = ParseBroker(m_opt.settings.broker);
  TeamClientConfig c;
  c.host = broker ? broker->host : m_opt.settings.broker;
  c.port = broker ? broker->port : kDefaultBrokerPort;
  c.user = m_opt.settings.user;
  c.password = m_opt.settings.password;
  c.tls = m_opt.settings.tls;
  c.caFile = m_opt.settings.caFile;
  c.clientId = QStringLiteral("vkdrz-%1-%2").arg(m_opt.station, QUuid::createUuid().toString(QUuid::Id128).left(8));
  c.subscription = TeamTopicRoot(m_opt.team) + QLatin1Char('#');
  c.team = m_opt.team;
  c.station = m_opt.station;
  if (m_opt.announce) {
    c.willTopic = StationTopic(m_opt.team, m_opt.station);
    c.willPayload = EncodeStatus(m_opt.team, ownStatus(false));
  }
  m_client = std::make_unique<TeamClient>(c);
  connect(m_client.get(), &TeamClient::connectionChanged, this, &TeamSync::onConnection);
  connect(m_client.get(), &TeamClient::messageArrived, this, &TeamSync::onMessage);
  connect(m_client.get(), &TeamClient::synced, this, &TeamSync::onSynced);
  if (!m_client->start()) {
    m_error = m_client->error();
    m_client.reset();
    m_log->detach();
    m_log.reset();
    return false;
  }
  emit stateChanged();
  return true;
}

void TeamSync::stop() {
  m_heartbeat.stop();
  m_mergeTimer.stop();
  if (m_client) {
    if (m_opt.announce)
      m_client->stop(StationTopic(m_opt.team, m_opt.station), EncodeStatus(m_opt.team, ownStatus(false)));
    else
      m_client->stop();
    m_client.reset();
  }
  if (m_log) {
    mergePending();
    m_log->detach();
    m_log.reset();
  }
  m_connected = m_synced = false;
}

StationStatus TeamSync::ownStatus(bool online) const {
  StationStatus s = m_statusSource ? m_statusSource() : StationStatus();
  s.station = m_opt.station;
  s.online = online;
  s.clockMs = now();
  const StationQsos own = QsosByStation(m_s.store.Records).value(m_opt.station);
  s.qsos = own.count;
  s.lastQso = own.last.left(5);
  return s;
}

void TeamSync::onConnection(bool connected, const QString& reason) {
  m_connected = connected;
  if (!connected) {
    m_synced = false;
    m_heartbeat.stop();
    m_error = reason;
  } else {
    // What the broker holds is learnt anew from its retained messages: it may
    // have lost some (killed before it saved them) or hold others' changes.
    m_error.clear();
    if (m_log)
      m_log->forgetBroker();
    m_pending.clear();
  }
  m_sent.clear();
  emit stateChanged();
}

void TeamSync::onMessage(const QByteArray& topic, const QByteArray& payload, bool retained) {
  if (!m_log)
    return;
  emit activity();
  const TeamMessage m = ParseTeamMessage(m_opt.team, topic, payload);
  switch (m.kind) {
  case TeamMessage::Garbage:
    ++m_garbage;
    return;
  case TeamMessage::OtherTeam:
    ++m_otherTeam;
    return;
  case TeamMessage::Marker:
    return;
  case TeamMessage::Qso:
    m_log->noteBroker(m.qso);
    m_sent.remove(m.qso.id.text());
    m_pending.push_back(m.qso);
    // Before the first marker everything the broker retained is still coming:
    // merged in one go when the marker arrives.
    if (m_synced)
      m_mergeTimer.start();
    return;
  case TeamMessage::Chat:
    if (m.chat.station != m_opt.station)
      emit chatReceived(m.chat.station, m.chat.text);
    return;
  case TeamMessage::Station: {
    if (m.status.station == m_opt.station)
      return;
    TeamStation& row = m_stations[m.status.station];
    row.status = m.status;
    if (!retained && m.status.online) {
      row.offsetKnown = true;
      row.offsetMs = m.status.clockMs - now();
      if (std::abs(row.offsetMs) > kClockWarnMs && !row.clockWarned) {
        row.clockWarned = true;
        emit clockWarning(m.status.station, row.offsetMs / 1000);
      } else if (std::abs(row.offsetMs) <= kClockWarnMs) {
        row.clockWarned = false;
      }
    }
    countStationQsos();
    emit stationsChanged();
    return;
  }
  }
}

void TeamSync::onSynced() {
  mergePending();
  m_synced = true;
  sendOutbox();
  if (m_opt.announce) {
    sendStatus();
    m_heartbeat.start();
  }
  emit stateChanged();
}

void TeamSync::mergePending() {
  if (!m_log || m_pending.empty())
    return;
  std::vector<QsoVersion> batch;
  batch.swap(m_pending);
  if (m_log->merge(batch)) {
    countStationQsos();
    emit logMerged();
    emit stationsChanged();
  }
  // A merged version may have lost against ours: ours goes out again.
  if (m_synced)
    sendOutbox();
  emit stateChanged();
}

void TeamSync::localChange() {
  emit localChanged();
  if (m_synced) {
    sendOutbox();
    if (m_opt.announce)
      sendStatus();
  }
  countStationQsos();
  emit stateChanged();
}

void TeamSync::sendOutbox() {
  if (!m_log || !m_client || !m_connected)
    return;
  for (const QsoVersion& v : m_log->outbox()) {
    const QString key = v.id.text();
    const auto sent = m_sent.constFind(key);
    if (sent != m_sent.constEnd() && *sent == v.rev)
      continue;
    m_sent.insert(key, v.rev);
    m_client->publish(QsoTopic(m_opt.team, v.id), EncodeQso(m_opt.team, v), true);
  }
}

void TeamSync::sendStatus() {
  if (m_client && m_connected && m_synced && m_opt.announce)
    m_client->publish(StationTopic(m_opt.team, m_opt.station), EncodeStatus(m_opt.team, ownStatus(true)), true);
}

void TeamSync::sendChat(const QString& text) {
  if (!m_client || !m_connected || text.trimmed().isEmpty())
    return;
  m_client->publish(ChatTopic(m_opt.team), EncodeChat(m_opt.team, ChatText{m_opt.station, now(), text.trimmed()}),
                    false);
}

void TeamSync::countStationQsos() {
  const QHash<QString, StationQsos> counts = QsosByStation(m_s.store.Records);
  for (auto it = m_stations.begin(); it != m_stations.end(); ++it)
    it->qsos = counts.value(it.key()).count;
}

} // namespace vk
