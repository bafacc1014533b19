#include "team/teamlog.h"

#include "core/errorbox.h"
#include "core/filewrite.h"
#include "core/logfile.h"
#include "scoring/tally.h"
#include "session/session.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace vk {

namespace {

// "yyyymmdd" of a stored date, for ordering.
QString DateKey(const QString& date) {
  if (date.size() < 10)
    return date;
  return date.mid(6, 4) + date.mid(3, 2) + date.left(2);
}

bool Afternoon(const QString& time) { return time.left(2).toInt() >= 12; }

int YearOf(const QsoRecord& r) { return QString(r.QsoDate).mid(6, 4).toInt(); }

// The team's order of the records: date, time, then identity, so that every
// station, whatever the order the QSOs reached it in, holds the same file.
bool Before(const QsoRecord& x, const QsoRecord& y) {
  const QString& dx = x.QsoDate;
  const QString& dy = y.QsoDate;
  for (auto [at, n] : {std::pair{6, 4}, std::pair{3, 2}, std::pair{0, 2}}) {
    const int c = QStringView(dx).mid(at, n).compare(QStringView(dy).mid(at, n));
    if (c != 0)
      return c < 0;
  }
  const int t = QString(x.QsoTime).compare(QString(y.QsoTime));
  if (t != 0)
    return t < 0;
  return QString(x.Extra16) < QString(y.Extra16);
}

TeamId ContentId(const QsoRecord& r) {
  const QByteArray hash = QCryptographicHash::hash(TeamContent(r).toUtf8(), QCryptographicHash::Sha1);
  qint64 n = 0;
  for (int i = 0; i < 6; ++i)
    n = (n << 8) | quint8(hash[i]);
  return TeamId{QString::fromLatin1(kLogStation), n == 0 ? 1 : n};
}

} // namespace

// The store as it was, put back when its write is cancelled.
struct StoreCopy {
  std::vector<QsoRecord> records;
  QString index;
  QByteArray bytes;
  static StoreCopy Of(const LogStore& store) { return {store.Records, store.CallIndex, store.LogBytes()}; }
  void restore(LogStore& store) const {
    store.Records = records;
    store.CallIndex = index;
    store.SetLogBytes(bytes);
  }
};

int LogContestYear(const QString& logPath, const std::vector<QsoRecord>& records, int fallback) {
  static const QRegularExpression re(QStringLiteral("^KDRW_([0-9]{4})[0-9]{4}_"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(QFileInfo(logPath).fileName());
  if (m.hasMatch())
    return m.captured(1).toInt();
  for (const QsoRecord& r : records)
    if (r.Status != kStatusDeleted && YearOf(r) > 0)
      return YearOf(r);
  return fallback;
}

TeamLog::TeamLog(Session& session, QString team, QString station)
    : m_s(session), m_team(std::move(team)), m_station(std::move(station)) {}

TeamLog::~TeamLog() { detach(); }

QString TeamLog::DeletionsPath(const QString& logPath) { return logPath + QStringLiteral(".NETZ"); }

QsoVersion TeamLog::versionOf(const QsoRecord& r, const TeamId& id) const {
  return QsoVersion{id, ParseRevision(r.Extra17).value_or(Revision{0, id.station}), false, r};
}

bool TeamLog::ours() const { return m_attached && m_s.store.FilePath == m_path; }

bool TeamLog::attach() {
  m_known.clear();
  m_path = m_s.store.FilePath;
  const QString path = DeletionsPath(m_path);
  if (QFile::exists(path)) {
    QByteArray bytes;
    RunStep(*m_s.prompter, [&] { bytes = ReadFileBytes(path); });
    for (const QByteArray& line : bytes.split('\n')) {
      const auto v = VersionFromLine(QString::fromUtf8(line.trimmed()), true);
      if (v)
        m_known.insert(v->id.text(), *v);
    }
  }
  m_attached = true;
  m_s.store.BeforeSave.set([this](LogStore&) { stamp(); });
  // A log that is shared for the first time, or that a crash left with
  // records the stamp never saw, is written with its team fields now.
  const QByteArray before = m_s.store.LogBytes();
  m_inMerge = true;
  m_sharing = true;
  stamp();
  m_sharing = false;
  m_inMerge = false;
  if (m_s.store.LogBytes() != before) {
    if (!SaveLog(m_s.store, *m_s.prompter)) {
      detach();
      return false;
    }
    Recount(m_s.store, m_s.tally, m_s.districts, *m_s.prompter);
  }
  return true;
}

void TeamLog::detach() {
  if (!m_attached)
    return;
  m_s.store.BeforeSave.set({});
  m_attached = false;
}

qint64 TeamLog::nextNumber() const {
  // Numbers start from the clock, so a station that starts again from an empty
  // log under the same id never reuses the number of one of its earlier QSOs;
  // three random digits below the seconds keep two stations that share an id
  // after all (a copied settings file) from making the same number in the
  // same second.
  qint64 next = QDateTime::currentSecsSinceEpoch() * 1000 + QRandomGenerator::global()->bounded(1000);
  for (const QsoVersion& v : m_known)
    if (v.id.station == m_station)
      next = std::max(next, v.id.number + 1);
  return next;
}

void TeamLog::stamp() {
  if (!ours())
    return;
  auto& records = m_s.store.Records;
  bool changed = false;
  bool deletionsChanged = false;
  QSet<QString> seen;
  for (QsoRecord& r : records) {
    if (r.Status == kStatusDeleted)
      continue;
    const auto id = ParseTeamId(r.Extra16);
    if (!id || seen.contains(id->text())) {
      // A QSO new in this log (or a copy of one) gets an identity of this
      // station. One that the log held before it was shared gets one made from
      // its content: copies of the same log shared from several computers
      // then hold the same QSOs, not each QSO once per computer.
      TeamId fresh{m_station, nextNumber()};
      if (m_sharing && !id) {
        const TeamId byContent = ContentId(r);
        if (!seen.contains(byContent.text()) && !m_known.contains(byContent.text()))
          fresh = byContent;
      }
      r.Extra16 = fresh.text();
      r.Extra17 = Revision{1, m_station}.text();
      m_known.insert(fresh.text(), versionOf(r, fresh));
      m_dirty.insert(fresh.text());
      seen.insert(fresh.text());
      changed = true;
      continue;
    }
    const QString key = id->text();
    QsoVersion cur = versionOf(r, *id);
    if (r.Extra17 != cur.rev.text()) {
      r.Extra17 = cur.rev.text();
      changed = true;
    }
    auto it = m_known.find(key);
    if (it == m_known.end()) {
      m_known.insert(key, cur);
      seen.insert(key);
      continue;
    }
    if (it->deleted) {
      // Deleted here while the file still holds it (the write of the log did
      // not happen): the later of the two stands.
      if (Beats(*it, cur)) {
        r.Status = kStatusDeleted;
        changed = true;
        continue;
      }
      *it = cur;
      deletionsChanged = true;
      seen.insert(key);
      continue;
    }
    seen.insert(key);
    if (TeamContent(r) != TeamContent(it->record)) {
      cur.rev = Revision{std::max(it->rev.counter, cur.rev.counter) + 1, m_station};
      r.Extra17 = cur.rev.text();
      cur.record = r;
      *it = cur;
      m_dirty.insert(key);
      changed = true;
    } else if (cur.rev != it->rev) {
      if (Beats(cur, *it)) {
        *it = cur;
      } else {
        r.Extra17 = it->rev.text();
        changed = true;
      }
    }
  }
  for (auto it = m_known.begin(); it != m_known.end(); ++it) {
    if (it->deleted || seen.contains(it.key()))
      continue;
    it->deleted = true;
    it->rev = Revision{it->rev.counter + 1, m_station};
    m_dirty.insert(it.key());
    deletionsChanged = true;
  }
  if (deletionsChanged)
    writeDeletions();
  updateMaxCounter();
  const bool marks = normaliseDupes();
  if (changed || marks)
    BuildLogText(m_s.store, true);
  if (marks || changed || deletionsChanged) {
    // The tallies of a shared log are always those of a recount, on every station.
    Recount(m_s.store, m_s.tally, m_s.districts, *m_s.prompter);
    if (!m_inMerge && this->onChange)
      this->onChange();
  }
}

bool TeamLog::normaliseDupes() {
  auto& records = m_s.store.Records;
  QHash<QString, std::vector<int>> groups;
  for (int i = 0; i < int(records.size()); ++i) {
    const QsoRecord& r = records[size_t(i)];
    if (r.Status == kStatusDeleted)
      continue;
    const QChar sep = kIndexSep;
    groups[r.Call + sep + QString::number(r.Band) + sep + r.Mode + sep + (Afternoon(r.QsoTime) ? u'P' : u'A')]
        .push_back(i);
  }
  bool changed = false;
  for (auto& group : groups) {
    std::sort(group.begin(), group.end(), [&](int a, int b) {
      const QsoRecord& x = records[size_t(a)];
      const QsoRecord& y = records[size_t(b)];
      const QString kx = DateKey(x.QsoDate) + x.QsoTime;
      const QString ky = DateKey(y.QsoDate) + y.QsoTime;
      if (kx != ky)
        return kx < ky;
      return QString(x.Extra16) < QString(y.Extra16);
    });
    for (size_t k = 0; k < group.size(); ++k) {
      QsoRecord& r = records[size_t(group[k])];
      const std::int16_t want = k == 0 ? kStatusNormal : kStatusDupe;
      if (r.Status != want) {
        r.Status = want;
        changed = true;
      }
    }
  }
  return changed;
}

void TeamLog::writeDeletions() {
  QStringList lines;
  for (const QsoVersion& v : m_known)
    if (v.deleted)
      lines += VersionLine(v);
  lines.sort();
  const QString path = DeletionsPath(m_path);
  if (lines.isEmpty() && !QFile::exists(path))
    return;
  QByteArray bytes;
  for (const QString& l : lines)
    bytes += l.toUtf8() + '\n';
  RunStep(*m_s.prompter, [&] { SaveFileAtomically(path, bytes); });
}

bool TeamLog::merge(const std::vector<QsoVersion>& incoming) {
  if (!ours())
    return false;
  LogStore& store = m_s.store;
  const StoreCopy before = StoreCopy::Of(store);
  const auto known = m_known;

  QHash<QString, int> where;
  for (int i = 0; i < int(store.Records.size()); ++i)
    if (store.Records[size_t(i)].Status != kStatusDeleted)
      where.insert(store.Records[size_t(i)].Extra16, i);
  bool any = false;
  bool deletions = false;
  const qint64 maxCounter = m_maxCounter;
  for (const QsoVersion& incomingVersion : incoming) {
    QsoVersion v = incomingVersion;
    const QString key = v.id.text();
    auto it = m_known.find(key);
    if (it != m_known.end() && (it->rev == v.rev && it->deleted == v.deleted))
      continue; // the same change again
    if (const Refusal why = refusal(v, maxCounter); why != Refusal::None) {
      (why == Refusal::OtherYear ? m_refusedOtherYear : m_refusedImplausible).insert(key + QLatin1Char(' ') + v.rev.text());
      continue;
    }
    if (it != m_known.end() && !Beats(v, *it))
      continue;
    const bool wasDeleted = it != m_known.end() && it->deleted;
    const auto at = where.find(key);
    if (v.deleted) {
      if (at != where.end()) {
        // Kept as it was here, so it can be brought back as it was.
        QsoRecord& r = store.Records[size_t(*at)];
        v.record = r;
        r.Status = kStatusDeleted;
        where.erase(at);
      }
      deletions = true;
    } else {
      QsoRecord r = v.record;
      r.Extra16 = key;
      r.Extra17 = v.rev.text();
      r.Status = kStatusNormal;
      if (at != where.end()) {
        r.SeqNo = store.Records[size_t(*at)].SeqNo;
        store.Records[size_t(*at)] = r;
      } else {
        r.SeqNo = store.Records.empty() ? 0.0f : store.NextSeqNo();
        store.Records.push_back(r);
        where.insert(key, int(store.Records.size()) - 1);
      }
      deletions = deletions || wasDeleted;
    }
    m_known.insert(key, v);
    any = true;
  }
  if (!any)
    return false;
  updateMaxCounter();
  if (deletions)
    writeDeletions();
  normaliseDupes();
  sortRecords();
  if (!writeBack(before)) {
    m_known = known;
    updateMaxCounter();
    if (deletions)
      writeDeletions();
    return false;
  }
  if (onChange)
    onChange();
  return true;
}

void TeamLog::updateMaxCounter() {
  qint64 most = 0;
  for (const QsoVersion& v : m_known)
    most = std::max(most, v.rev.counter);
  m_maxCounter = most;
}

TeamLog::Refusal TeamLog::refusal(const QsoVersion& v) const { return refusal(v, m_maxCounter); }

TeamLog::Refusal TeamLog::refusal(const QsoVersion& v, qint64 maxCounter) const {
  if (m_year > 0 && YearOf(v.record) != m_year)
    return Refusal::OtherYear;
  if (v.rev.counter > maxCounter + kMaxCounterJump)
    return Refusal::Implausible;
  return Refusal::None;
}

void TeamLog::noteBroker(const QsoVersion& v, const QString& topic) {
  // A topic keeps the version published on it last, which need not be the
  // winner (two stations that share a broker user publish on one topic).
  const QString key = v.id.text();
  if (refusal(v) == Refusal::None)
    m_brokerTopic.insert(topic, v);
  else
    m_brokerTopic.remove(topic);
  QStringList& topics = m_topicsOf[key];
  if (!topics.contains(topic))
    topics << topic;
  m_broker.remove(key);
  for (const QString& t : topics) {
    const auto held = m_brokerTopic.constFind(t);
    if (held == m_brokerTopic.constEnd())
      continue;
    const auto best = m_broker.constFind(key);
    if (best == m_broker.constEnd() || Beats(*held, *best))
      m_broker.insert(key, *held);
  }
}

bool TeamLog::sortRecords() {
  auto& records = m_s.store.Records;
  const auto before = [](const QsoRecord& x, const QsoRecord& y) { return Before(x, y); };
  if (std::is_sorted(records.begin(), records.end(), before))
    return false;
  // Each record keeps its sequence number: windows that show one find it again.
  std::stable_sort(records.begin(), records.end(), before);
  return true;
}

bool TeamLog::ordered() const {
  const auto& records = m_s.store.Records;
  return std::is_sorted(records.begin(), records.end(), [](const QsoRecord& x, const QsoRecord& y) { return Before(x, y); });
}

bool TeamLog::reorder() {
  if (!ours() || ordered())
    return true;
  const StoreCopy before = StoreCopy::Of(m_s.store);
  sortRecords();
  return writeBack(before);
}

bool TeamLog::writeBack(const StoreCopy& before) {
  LogStore& store = m_s.store;
  BuildLogText(store, true);
  m_inMerge = true;
  const bool saved = SaveLog(store, *m_s.prompter);
  m_inMerge = false;
  if (!saved) {
    before.restore(store);
    return false;
  }
  Recount(store, m_s.tally, m_s.districts, *m_s.prompter);
  return true;
}

std::vector<QsoVersion> TeamLog::teamDeletions() const {
  std::vector<QsoVersion> out;
  for (const QsoVersion& v : m_known)
    if (v.deleted && v.rev.editor != m_station && v.rev.editor != v.id.station)
      out.push_back(v);
  std::sort(out.begin(), out.end(), [](const QsoVersion& a, const QsoVersion& b) { return Before(a.record, b.record); });
  return out;
}

int TeamLog::restoreTeamDeletions() {
  if (!ours())
    return 0;
  const std::vector<QsoVersion> gone = teamDeletions();
  if (gone.empty())
    return 0;
  LogStore& store = m_s.store;
  const StoreCopy before = StoreCopy::Of(store);
  for (const QsoVersion& v : gone) {
    QsoRecord r = v.record;
    r.Status = kStatusNormal;
    r.Extra16 = v.id.text();
    // A change of this station that beats the deletion.
    r.Extra17 = Revision{v.rev.counter + 1, m_station}.text();
    r.SeqNo = store.NextSeqNo();
    store.Records.push_back(r);
  }
  sortRecords();
  // Written as a change of this station: the stamp sends it.
  BuildLogText(store, true);
  if (!SaveLog(store, *m_s.prompter)) {
    before.restore(store);
    return -1;
  }
  Recount(store, m_s.tally, m_s.districts, *m_s.prompter);
  return int(gone.size());
}

bool TeamLog::brokerLacks(const QString& key, const QsoVersion& local) const {
  const auto b = m_broker.find(key);
  if (b == m_broker.end())
    return true;
  // The same change counter of the same station is the same change: the
  // usual case, decided without comparing the contents.
  if (b->rev == local.rev && b->deleted == local.deleted)
    return false;
  return Beats(local, *b);
}

bool TeamLog::carriable(const QString& key, const QsoVersion& v) const {
  const QString change = key + QLatin1Char(' ') + v.rev.text() + (v.deleted ? u'D' : u'L');
  auto it = m_carriable.constFind(change);
  if (it == m_carriable.constEnd())
    it = m_carriable.insert(change, Carriable(m_team, v));
  return *it;
}

std::vector<QsoVersion> TeamLog::outbox() const {
  std::vector<QsoVersion> out;
  for (auto it = m_known.begin(); it != m_known.end(); ++it)
    if (brokerLacks(it.key(), *it) && carriable(it.key(), *it))
      out.push_back(*it);
  return out;
}

int TeamLog::unconfirmed() const {
  if (!m_brokerKnown)
    return int(m_dirty.size());
  return int(outbox().size());
}

void TeamLog::forgetBroker() {
  if (m_brokerKnown)
    for (const QsoVersion& v : outbox())
      m_dirty.insert(v.id.text());
  m_broker.clear();
  m_brokerTopic.clear();
  m_topicsOf.clear();
  m_brokerKnown = false;
}

void TeamLog::brokerKnown() {
  m_brokerKnown = true;
  m_dirty.clear();
}

int TeamLog::uncarriable() const {
  int n = 0;
  for (auto it = m_known.begin(); it != m_known.end(); ++it)
    n += brokerLacks(it.key(), *it) && !carriable(it.key(), *it);
  return n;
}

std::vector<QsoVersion> TeamLog::versions() const { return {m_known.begin(), m_known.end()}; }

} // namespace vk
