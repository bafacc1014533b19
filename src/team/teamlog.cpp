#include "team/teamlog.h"

#include "core/errorbox.h"
#include "core/filewrite.h"
#include "core/logfile.h"
#include "scoring/tally.h"
#include "session/session.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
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

TeamId ContentId(const QsoRecord& r) {
  const QByteArray hash = QCryptographicHash::hash(TeamContent(r).toUtf8(), QCryptographicHash::Sha1);
  qint64 n = 0;
  for (int i = 0; i < 6; ++i)
    n = (n << 8) | quint8(hash[i]);
  return TeamId{QString::fromLatin1(kLogStation), n == 0 ? 1 : n};
}

} // namespace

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
  // log under the same name never reuses the number of one of its earlier QSOs.
  qint64 next = QDateTime::currentSecsSinceEpoch();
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
    deletionsChanged = true;
  }
  if (deletionsChanged)
    writeDeletions();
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
  const auto records = store.Records;
  const QString index = store.CallIndex;
  const QByteArray bytes = store.LogBytes();
  const auto known = m_known;

  QHash<QString, int> where;
  for (int i = 0; i < int(store.Records.size()); ++i)
    if (store.Records[size_t(i)].Status != kStatusDeleted)
      where.insert(store.Records[size_t(i)].Extra16, i);
  bool any = false;
  bool deletions = false;
  for (const QsoVersion& v : incoming) {
    const QString key = v.id.text();
    auto it = m_known.find(key);
    if (it != m_known.end() && !Beats(v, *it))
      continue;
    const bool wasDeleted = it != m_known.end() && it->deleted;
    const auto at = where.find(key);
    if (v.deleted) {
      if (at != where.end()) {
        store.Records[size_t(*at)].Status = kStatusDeleted;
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
  if (deletions)
    writeDeletions();
  normaliseDupes();
  BuildLogText(store, true);
  m_inMerge = true;
  const bool saved = SaveLog(store, *m_s.prompter);
  m_inMerge = false;
  if (!saved) {
    store.Records = records;
    store.CallIndex = index;
    store.SetLogBytes(bytes);
    m_known = known;
    if (deletions)
      writeDeletions();
    return false;
  }
  Recount(store, m_s.tally, m_s.districts, *m_s.prompter);
  if (onChange)
    onChange();
  return true;
}

void TeamLog::noteBroker(const QsoVersion& v) {
  // The broker keeps the version published last, which need not be the winner.
  m_broker.insert(v.id.text(), v);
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

std::vector<QsoVersion> TeamLog::outbox() const {
  std::vector<QsoVersion> out;
  for (auto it = m_known.begin(); it != m_known.end(); ++it)
    if (brokerLacks(it.key(), *it))
      out.push_back(*it);
  return out;
}

int TeamLog::unconfirmed() const {
  int n = 0;
  for (auto it = m_known.begin(); it != m_known.end(); ++it)
    n += brokerLacks(it.key(), *it);
  return n;
}

std::vector<QsoVersion> TeamLog::versions() const { return {m_known.begin(), m_known.end()}; }

} // namespace vk
