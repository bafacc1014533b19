#pragma once

#include "team/teamcodec.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <vector>

namespace vk {

struct Session;
struct StoreCopy;

// The open log as one team member's copy of the team log: stamps the team
// fields of local changes, merges the versions other stations send, keeps the
// deletions (in "<log>.NETZ" beside the log, so a deletion made offline still
// goes out after a crash) and knows what the broker holds, so it can tell
// which local versions still have to go out.
//
// Works on the session's store; every write goes through SaveLog and the
// tallies are recounted from the records as written.
class TeamLog {
public:
  TeamLog(Session& session, QString team, QString station);
  ~TeamLog();
  TeamLog(const TeamLog&) = delete;
  TeamLog& operator=(const TeamLog&) = delete;

  const QString& team() const { return m_team; }
  const QString& station() const { return m_station; }

  // The contest year of the team: QSOs of another year are never merged in
  // (refused and counted). 0 takes every year.
  void setContestYear(int year) { m_year = year; }

  // Takes over the open log: reads the deletions, gives every record without
  // team fields an identity of this station, installs the stamp before every
  // save and writes the log when anything was stamped. False when that write
  // was cancelled (the log stays unshared then).
  bool attach();
  void detach();

  // Called by every save of the log (through the store's hook): a record
  // without identity is new, one whose content changed gets the next change
  // counter, one that vanished becomes a deletion; the dupe marks follow the
  // merge rule (within callsign, band, mode and half of the day the earliest
  // counts).
  void stamp();

  // Merges versions that arrived: each one that beats the local version
  // replaces it (adds, changes or deletes the QSO). Writes the log and recounts
  // the tallies when anything changed; returns whether it did. False too when
  // the write was cancelled (the log then stays as it was).
  bool merge(const std::vector<QsoVersion>& incoming);

  // The broker's view, from the retained versions that came in (our own
  // included) and the topic each came on: noted before merging. A topic holds
  // the version published on it last; a QSO counts as held in the best version
  // any of its topics holds. A version merge() would refuse counts as nothing.
  void noteBroker(const QsoVersion& v, const QString& topic);
  // Why merge() refuses a version: empty when it takes it.
  enum class Refusal { None, OtherYear, Implausible };
  Refusal refusal(const QsoVersion& v) const;
  // Changes refused (each counted once, however often it arrives).
  int refusedOtherYear() const { return int(m_refusedOtherYear.size()); }
  int refusedImplausible() const { return int(m_refusedImplausible.size()); }
  // The connection is new: what the broker holds is learnt again. Until then
  // the changes it lacked and those made since count as unconfirmed.
  void forgetBroker();
  // Everything the broker retained has come in: it is known again.
  void brokerKnown();

  // Local versions the broker does not hold yet (or holds a losing version of)
  // and that a message can carry.
  std::vector<QsoVersion> outbox() const;
  int unconfirmed() const;
  // Local versions no message can carry (a field longer than any way into the
  // log makes it, in a file edited by hand): they never go out.
  int uncarriable() const;

  // QSOs another station logged that a station deleted (the deletion as this
  // station keeps it: the QSO as it was here, and who deleted it).
  std::vector<QsoVersion> teamDeletions() const;
  // Brings back every QSO of teamDeletions() (as a change of this station,
  // which then goes out); returns how many, -1 when the write was cancelled.
  int restoreTeamDeletions();

  // The records in the team's order (date, time, identity), the same on every
  // station. False when the write of a reordered log was cancelled.
  bool ordered() const;
  bool reorder();

  // Every local version, the deletions included.
  std::vector<QsoVersion> versions() const;
  // Called after each stamp that changed something, and after each merge that did.
  std::function<void()> onChange;

  // Path of the deletions file of a log.
  static QString DeletionsPath(const QString& logPath);

private:
  struct Known {
    QsoVersion v;
  };
  qint64 nextNumber() const;
  bool ours() const;
  bool brokerLacks(const QString& key, const QsoVersion& local) const;
  bool normaliseDupes();
  bool sortRecords();
  // Writes the store as a merge does (no local change reported); on Cancel
  // puts `before` back. Recounts the tallies after a write.
  bool writeBack(const StoreCopy& before);
  void updateMaxCounter();
  Refusal refusal(const QsoVersion& v, qint64 maxCounter) const;
  bool carriable(const QString& key, const QsoVersion& v) const;
  void writeDeletions();
  QsoVersion versionOf(const QsoRecord& r, const TeamId& id) const;

  Session& m_s;
  QString m_team;
  QString m_station;
  QHash<QString, QsoVersion> m_known; // id text -> local version (deletions included)
  QHash<QString, QsoVersion> m_broker;     // id text -> the best version the broker holds
  QHash<QString, QsoVersion> m_brokerTopic; // topic -> the version it holds
  QHash<QString, QStringList> m_topicsOf;   // id text -> its topics
  bool m_brokerKnown = false;
  QSet<QString> m_dirty; // while the broker is not known: changes it may lack
  QString m_path; // the log attached; another log in the store is left alone
  bool m_attached = false;
  bool m_inMerge = false;
  bool m_sharing = false; // the first stamp after attach()
  int m_year = 0;
  qint64 m_maxCounter = 0; // the highest change counter known here
  QSet<QString> m_refusedOtherYear;
  QSet<QString> m_refusedImplausible;
  mutable QHash<QString, bool> m_carriable; // change -> a message can carry it
};

// The station part of the identity of a QSO the log held before it was shared.
inline constexpr const char* kLogStation = "Log";

// A change counter further beyond every counter this station has seen is not
// a change of the team: refused, so one message cannot win over every QSO.
inline constexpr qint64 kMaxCounterJump = 1000;

// The contest year of a log: the date in its file name ("KDRW_20250501_..."),
// else the date of its first QSO, else `fallback`.
int LogContestYear(const QString& logPath, const std::vector<QsoRecord>& records, int fallback);

} // namespace vk
