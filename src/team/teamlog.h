#pragma once

#include "team/teamcodec.h"

#include <QHash>
#include <QString>

#include <functional>
#include <vector>

namespace vk {

struct Session;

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
  // included): noted before merging.
  void noteBroker(const QsoVersion& v);
  void forgetBroker() { m_broker.clear(); }

  // Local versions the broker does not hold yet (or holds a losing version of).
  std::vector<QsoVersion> outbox() const;
  int unconfirmed() const;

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
  void writeDeletions();
  QsoVersion versionOf(const QsoRecord& r, const TeamId& id) const;

  Session& m_s;
  QString m_team;
  QString m_station;
  QHash<QString, QsoVersion> m_known; // id text -> local version (deletions included)
  QHash<QString, QsoVersion> m_broker;
  QString m_path; // the log attached; another log in the store is left alone
  bool m_attached = false;
  bool m_inMerge = false;
  bool m_sharing = false; // the first stamp after attach()
};

// The station part of the identity of a QSO the log held before it was shared.
inline constexpr const char* kLogStation = "Log";

} // namespace vk
