/*
 * Runs the team link for the open log: start() checks the settings, shares the log through a
 * TeamLog and starts a TeamClient subscribed to the team's topic tree, and stop() ends the client
 * before it unshares the log. Incoming QSO versions queue in m_pending and are merged in one batch
 * when the client reports synced, and afterwards 20 ms after the last arrival. Local changes, and
 * merges that ours won, republish the log's outbox, with m_sent skipping revisions already sent on
 * this connection. Status messages fill m_stations, which feeds clock offsets, name clashes and
 * per-station QSO counts. Free functions turn a TeamSync into status texts, and ProbeBroker tests
 * a broker by connecting once.
 */
#include "team/teamsync.h"

#include "core/contest.h"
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
  // Time of the last live record in store order, which is not necessarily the latest time.
  QString last;
};
// Groups by the station part of the team id parsed from Extra16, skipping deleted records and
// records without a parsable id. For example, three live records of station A and one deleted one
// give A a count of 3.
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
  // An empty team setting falls back to the name built from the callsign and the year.
  return settings.team.isEmpty() ? DefaultTeamName(stationCall, year) : settings.team;
}

QString TeamStatusText(bool connected, int unconfirmed, bool alone, int stuck) {
  QString text = connected ? QStringLiteral("Netzwerk: verbunden") : QStringLiteral("Netzwerk: nicht verbunden");
  // "allein" is appended only while connected; the flag is ignored otherwise.
  if (connected && alone)
    text += QStringLiteral(", allein");
  if (unconfirmed > 0)
    text += QStringLiteral(", %1 nicht bestätigt").arg(unconfirmed);
  if (stuck > 0)
    text += QStringLiteral(", %1 nicht übertragbar").arg(stuck);
  return text;
}

QStringList TeamProblems(const TeamSync& sync) {
  QStringList lines;
  for (const QString& name : sync.clashingNames())
    lines << NameClashText(name);
  // Without a log the count is 0, so no line is added.
  if (const int n = sync.log() ? sync.log()->uncarriable() : 0)
    lines << QStringLiteral("%1 Änderungen haben Felder, die länger sind als das Log sie zulässt, und gehen nicht hinaus.")
                 .arg(n);
  if (sync.refusedByBroker() > 0)
    lines << QStringLiteral("%1 Änderungen vom Broker abgewiesen (Zugriffsrechte?)").arg(sync.refusedByBroker());
  if (TeamLog* log = sync.log()) {
    if (log->refusedOtherYear() > 0)
      lines << QStringLiteral("%1 QSOs eines anderen Jahres nicht übernommen").arg(log->refusedOtherYear());
    if (log->refusedImplausible() > 0)
      lines << QStringLiteral("%1 Änderungen mit unglaubwürdigem Zähler abgewiesen").arg(log->refusedImplausible());
  }
  return lines;
}

QString TeamStatusTooltip(const TeamSync& sync) {
  QStringList lines;
  lines << QStringLiteral("Team %1, Station %2").arg(sync.team(), sync.station());
  // The error line appears only while not connected or not yet synced, and only if an error is
  // set. The peer count appears only after sync.
  if (!sync.connected() || !sync.synced()) {
    if (!sync.error().isEmpty())
      lines << sync.error();
  } else if (sync.alone()) {
    lines << QStringLiteral("Keine andere Station des Teams gesehen: stimmen Rufzeichen des Logs, Jahr und Team "
                            "auf allen Stationen überein?");
  } else {
    lines << QStringLiteral("%1 andere Stationen gesehen").arg(sync.stationsMet());
  }
  lines << TeamProblems(sync);
  return lines.join(QLatin1Char('\n'));
}

QString ClockWarningText(const QString& station, qint64 offsetMs) {
  // The offset is rounded to whole seconds. For example, 2500 ms gives 3 s and -1500 ms gives -2
  // s.
  return QStringLiteral("Uhr der Station %1 weicht um %2 s ab").arg(station).arg(qRound64(double(offsetMs) / 1000.0));
}

QString NameClashText(const QString& name) {
  return QStringLiteral("Achtung: der Stationsname %1 wird von mehreren Stationen benutzt "
                        "(Einstellungen, Netzwerk..., Station)")
      .arg(name);
}

QString ProbeBroker(const TeamSettings& settings, int timeoutMs) {
  const auto broker = ParseBroker(settings.broker);
  // An unparsable broker string fails here, whereas start() falls back to the raw string and the
  // default port.
  if (!broker)
    return QStringLiteral("Broker ungültig");
  TeamClientConfig c;
  c.host = broker->host;
  c.port = broker->port;
  c.user = settings.user;
  c.password = settings.password;
  c.tls = settings.tls;
  c.caFile = settings.caFile;
  // A random eight-character suffix gives each test connection its own client id.
  c.clientId = QStringLiteral("vkdrz-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
  TeamClient client(c);
  if (!client.start())
    return client.error();
  QString reason;
  bool up = false;
  QEventLoop loop;
  // The first connection report, up or down, ends the wait. Otherwise the timer ends it with up
  // still false.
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
  // A timeout without any report leaves reason empty and falls back to the generic broker text.
  return reason.isEmpty() ? BrokerReasonText(-1, false) : reason;
}

TeamSync::TeamSync(Session& session, Options options, QObject* parent)
    : QObject(parent), m_s(session), m_opt(std::move(options)) {
  // This is the default clock. Every status time and clock offset goes through it, and as a public
  // member it can be replaced.
  now = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // Versions that arrive together are merged with one write of the log.
  m_mergeTimer.setSingleShot(true);
  // Each arriving version restarts this single shot, so a burst is merged 20 ms after its last
  // version.
  m_mergeTimer.setInterval(20);
  connect(&m_mergeTimer, &QTimer::timeout, this, &TeamSync::mergePending);
  // The heartbeat only starts in onSynced, and only when announcing.
  m_heartbeat.setInterval(m_opt.heartbeatMs);
  connect(&m_heartbeat, &QTimer::timeout, this, &TeamSync::sendStatus);
}

TeamSync::~TeamSync() { stop(); }

bool TeamSync::start() {
  // The settings are checked with the resolved station and team copied in, because Options keeps
  // them apart from settings.
  if (const QString wrong = CheckTeamSettings([this] {
        TeamSettings t = m_opt.settings;
        t.station = m_opt.station;
        t.team = m_opt.team;
        return t;
      }());
      !wrong.isEmpty()) {
    m_error = wrong;
    return false;
  }
  m_log = std::make_unique<TeamLog>(m_s, m_opt.team, identity());
  m_log->setContestYear(m_opt.contestYear);
  // If attaching or the first reorder fails, the log is detached and dropped, leaving m_log null
  // as it was before start().
  if (!m_log->attach() || !m_log->reorder()) {
    if (m_log)
      m_log->detach();
    m_log.reset();
    m_error = QStringLiteral("Das Log kann nicht geschrieben werden.");
    return false;
  }
  // The callback is queued, so localChange runs later from the event loop and not inside the log's
  // own write.
  m_log->onChange = [this] { QMetaObject::invokeMethod(this, &TeamSync::localChange, Qt::QueuedConnection); };
  const auto broker = ParseBroker(m_opt.settings.broker);
  TeamClientConfig c;
  // An unparsable broker string is used as the host, with the default port.
  c.host = broker ? broker->host : m_opt.settings.broker;
  c.port = broker ? broker->port : kDefaultBrokerPort;
  c.user = m_opt.settings.user;
  c.password = m_opt.settings.password;
  c.tls = m_opt.settings.tls;
  c.caFile = m_opt.settings.caFile;
  c.clientId = QStringLiteral("vkdrz-%1-%2").arg(m_opt.station, QUuid::createUuid().toString(QUuid::Id128).left(8));
  // Subscribes to every topic under the team's root.
  c.subscription = TeamTopicRoot(m_opt.team) + QLatin1Char('#');
  c.team = m_opt.team;
  c.station = publisher();
  // The offline status is registered as the last will, on the same topic the heartbeat publishes
  // to.
  if (m_opt.announce) {
    c.willTopic = StationTopic(m_opt.team, publisher(), identity());
    c.willPayload = EncodeStatus(m_opt.team, ownStatus(false));
  }
  m_client = std::make_unique<TeamClient>(c);
  connect(m_client.get(), &TeamClient::connectionChanged, this, &TeamSync::onConnection);
  connect(m_client.get(), &TeamClient::messageArrived, this, &TeamSync::onMessage);
  connect(m_client.get(), &TeamClient::synced, this, &TeamSync::onSynced);
  connect(m_client.get(), &TeamClient::publishRefused, this, [this] {
    ++m_refusedByBroker;
    emit stateChanged();
  });
  // If the client cannot start, both client and log are torn down and error() keeps the client's
  // reason.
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
      m_client->stop(StationTopic(m_opt.team, publisher(), identity()), EncodeStatus(m_opt.team, ownStatus(false)));
    else
      m_client->stop();
    m_client.reset();
  }
  if (m_log) {
    // Versions received but not yet merged go into the log before it is detached. m_client is
    // already null here, so the sendOutbox inside mergePending returns at once.
    mergePending();
    m_log->detach();
    m_log.reset();
  }
  m_connected = m_synced = false;
}

// Builds the status from the status source (or a default) and overwrites the id, name, online flag
// and clock. It then counts this station's own QSOs from the whole store on every call.
StationStatus TeamSync::ownStatus(bool online) const {
  StationStatus s = m_statusSource ? m_statusSource() : StationStatus();
  if (s.khz <= 0) {
    // No frequency window: the band's default, which a QSO logged now would get.
    if (const int band = s.band.left(s.band.size() - 1).toInt(); band > 0) {
      s.khz = DefaultFrequencyKhz(band);
      s.khzDefault = true;
    }
  }
  s.id = identity();
  s.station = m_opt.station;
  s.online = online;
  s.clockMs = now();
  const StationQsos own = QsosByStation(m_s.store.Records).value(identity());
  s.qsos = own.count;
  // Only the first five characters of the QSO time are kept.
  s.lastQso = own.last.left(5);
  return s;
}

void TeamSync::onConnection(bool connected, const QString& reason) {
  m_connected = connected;
  if (!connected) {
    // On a drop, sync and heartbeat stop and the reason is kept for error().
    m_synced = false;
    m_heartbeat.stop();
    m_error = reason;
  } else {
    // What the broker holds is learnt anew from its retained messages: it may
    // have lost some (killed before it saved them) or hold others' changes.
    m_error.clear();
    if (m_log)
      m_log->forgetBroker();
    // Queued versions are dropped because the broker's retained messages will deliver them again.
    m_pending.clear();
  }
  // Cleared in both cases, so after a reconnect the whole outbox is published again.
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
    // Both the logging station and the editor of a version count as peers. This station and
    // kLogStation are left out.
    for (const QString& id : {m.qso.id.station, m.qso.rev.editor})
      if (id != identity() && id != QLatin1String(kLogStation) && !m_peers.contains(id)) {
        // stateChanged fires only when this new peer ends the alone state.
        const bool wasAlone = alone();
        m_peers.insert(id);
        if (wasAlone)
          emit stateChanged();
      }
    m_log->noteBroker(m.qso, QString::fromUtf8(topic));
    // The echo clears the sent mark. If the outbox still holds that id after merging, it goes out
    // again.
    m_sent.remove(m.qso.id.text());
    m_pending.push_back(m.qso);
    // Before the first marker everything the broker retained is still coming:
    // merged in one go when the marker arrives.
    if (m_synced)
      m_mergeTimer.start();
    return;
  case TeamMessage::Chat:
    // Chat from a station with our own name is dropped, which also drops our own echo.
    if (m.chat.station != m_opt.station)
      emit chatReceived(m.chat.station, m.chat.text);
    return;
  case TeamMessage::Station: {
    if (m.status.id == identity())
      return;
    // operator[] creates a row on first contact.
    TeamStation& row = m_stations[m.status.id];
    const StationStatus before = row.status;
    row.status = m.status;
    if (!m.status.online) {
      // Its goodbye (or last will) may not know what it last did: the row keeps it.
      for (auto field : {&StationStatus::op, &StationStatus::band, &StationStatus::mode, &StationStatus::lastQso})
        if ((row.status.*field).isEmpty())
          row.status.*field = before.*field;
      if (row.status.khz <= 0)
        row.status.khz = before.khz;
    }
    // A station using our name is warned about once per id.
    if (m.status.station == m_opt.station && !m_clashWarned.contains(m.status.id)) {
      m_clashWarned.insert(m.status.id);
      emit nameClash(m_opt.station);
    }
    // Only live online messages measure the offset, since a retained one carries an old clock. For
    // example, their 1 000 012 000 against our 1 000 000 000 gives +12000 ms, above 10000, so one
    // warning. Coming back within the limit resets clockWarned, so a later drift warns again.
    if (!retained && m.status.online) {
      row.offsetKnown = true;
      row.offsetMs = m.status.clockMs - now();
      if (std::abs(row.offsetMs) > kClockWarnMs && !row.clockWarned) {
        row.clockWarned = true;
        emit clockWarning(m.status.station, row.offsetMs);
      } else if (std::abs(row.offsetMs) <= kClockWarnMs) {
        row.clockWarned = false;
      }
    }
    countStationQsos();
    emit stationsChanged();
    emit stateChanged(); // the first other station ends "allein"; a name may clash
    return;
  }
  }
}

void TeamSync::onSynced() {
  // Everything retained is merged in one batch before m_synced is set, so this merge does not send
  // the outbox. The outbox then goes out once, after brokerKnown.
  mergePending();
  m_synced = true;
  if (m_log)
    m_log->brokerKnown();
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
  // The swap empties m_pending before merging.
  batch.swap(m_pending);
  // Counts and signals are refreshed only when merge reports a change.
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
  // A QSO logged here between two of another station's (a clock a little
  // ahead) takes its place in the team's order.
  if (m_log)
    m_log->reorder();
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
  // Nothing goes out while disconnected. m_sent is empty after a reconnect, so everything is
  // resent then.
  if (!m_log || !m_client || !m_connected)
    return;
  for (const QsoVersion& v : m_log->outbox()) {
    const QString key = v.id.text();
    const auto sent = m_sent.constFind(key);
    // A version whose revision was already sent on this connection is skipped. Each version is
    // published retained.
    if (sent != m_sent.constEnd() && *sent == v.rev)
      continue;
    m_sent.insert(key, v.rev);
    m_client->publish(QsoTopic(m_opt.team, publisher(), v.id), EncodeQso(m_opt.team, v), true);
  }
}

void TeamSync::sendStatus() {
  // Status goes out only when connected, synced and announcing, and it is retained.
  if (m_client && m_connected && m_synced && m_opt.announce)
    m_client->publish(StationTopic(m_opt.team, publisher(), identity()), EncodeStatus(m_opt.team, ownStatus(true)), true);
}

void TeamSync::sendChat(const QString& text) {
  // Text that is empty after ChatWireText is not sent. Chat is published unretained.
  if (!m_client || !m_connected || ChatWireText(text).isEmpty())
    return;
  m_client->publish(ChatTopic(m_opt.team), EncodeChat(m_opt.team, ChatText{m_opt.station, now(), ChatWireText(text)}),
                    false);
}

QString TeamSync::publisher() const {
  const QString user = m_opt.settings.user.trimmed();
  // The broker user is used only if it passes the team-name check; otherwise the identity is used.
  return IsValidTeamName(user) ? user : identity();
}

int TeamSync::stationsMet() const {
  // This is the union of QSO peers and status rows, minus this station, so a station seen both
  // ways counts once.
  QSet<QString> ids = m_peers;
  for (auto it = m_stations.begin(); it != m_stations.end(); ++it)
    ids.insert(it.key());
  ids.remove(identity());
  return int(ids.size());
}

QStringList TeamSync::clashingNames() const {
  QHash<QString, int> uses;
  // Our name is counted once, plus once per row. For example, our "A" and one row "A" list A, and
  // two rows "B" list B.
  ++uses[m_opt.station];
  for (const TeamStation& t : m_stations)
    ++uses[t.status.station];
  QStringList out;
  for (auto it = uses.begin(); it != uses.end(); ++it)
    if (it.value() > 1)
      out << it.key();
  out.sort();
  return out;
}

const TeamStation* TeamSync::stationNamed(const QString& name) const {
  // m_stations iterates in id order, so "first" means the lowest id.
  for (const TeamStation& t : m_stations)
    if (t.status.station == name)
      return &t;
  return nullptr;
}

QString TeamSync::nameOf(const QString& id) const {
  if (id == identity())
    return m_opt.station;
  const auto it = m_stations.constFind(id);
  // An unknown id is returned unchanged.
  return it != m_stations.constEnd() ? it->status.station : id;
}

int TeamSync::restoreTeamDeletions() {
  if (!m_log)
    return 0;
  const int n = m_log->restoreTeamDeletions();
  if (n > 0) {
    countStationQsos();
    emit logMerged();
    if (m_synced)
      sendOutbox();
    emit stateChanged();
  }
  return n;
}

// Recounts from the whole store on each call. Stations with no live QSOs get 0.
void TeamSync::countStationQsos() {
  const QHash<QString, StationQsos> counts = QsosByStation(m_s.store.Records);
  for (auto it = m_stations.begin(); it != m_stations.end(); ++it)
    it->qsos = counts.value(it.key()).count;
}

} // namespace vk
