#pragma once

#include "team/teamclient.h"
#include "team/teamcodec.h"
#include "team/teamlog.h"
#include "team/teamsettings.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace vk {

struct Session;

// One row of the team's station list.
struct TeamStation {
  StationStatus status;
  bool offsetKnown = false;
  qint64 offsetMs = 0;      // its clock minus ours
  bool clockWarned = false; // the status line warned once
  int qsos = 0;             // its QSOs in our copy of the log
};

// A clock further off than this is shown red and warned about.
inline constexpr qint64 kClockWarnMs = 10000;

// The team connection of the open log: the broker client on its thread and
// the team log in the session. At every (re)connection it takes in what the
// broker holds, merges it, and sends what the broker lacks; afterwards each
// local change goes out at once and each change of another station is merged
// as it arrives. Used by the program's window and by `vkdrz sync` alike.
class TeamSync : public QObject {
  Q_OBJECT
public:
  struct Options {
    TeamSettings settings; // broker, credentials, TLS
    QString team;          // resolved team name
    QString station;       // resolved station name (for people)
    QString stationId;     // the installation's id, which QSO identities carry (empty: the name)
    int contestYear = 0;   // QSOs of another year are refused (0: any year)
    // Tells the team who this station is (status row, last will). Off for a
    // run without window (vkdrz sync).
    bool announce = true;
    int heartbeatMs = 5000;
  };
  TeamSync(Session& session, Options options, QObject* parent = nullptr);
  ~TeamSync() override;

  // Shares the open log (stamps its team fields) and starts the connection.
  // False when the log could not be written or the client not started (error()).
  bool start();
  // Says goodbye (offline status), ends the connection, unshares the log.
  void stop();

  bool connected() const { return m_connected; }
  bool synced() const { return m_synced; }
  int unconfirmed() const { return m_log ? m_log->unconfirmed() : 0; }
  QString error() const { return m_error; }
  int garbageCount() const { return m_garbage; }
  int otherTeamCount() const { return m_otherTeam; }
  const QString& team() const { return m_opt.team; }
  const QString& station() const { return m_opt.station; }
  // What this station's QSO identities and changes carry.
  const QString& identity() const { return m_opt.stationId.isEmpty() ? m_opt.station : m_opt.stationId; }
  // The part of the topics this station publishes on: its broker user, which
  // a broker ACL can tie its writes to, else its identity.
  QString publisher() const;
  // Other stations of the team this station has heard of (their status or
  // their QSOs); none means it shares with nobody.
  int stationsMet() const;
  bool alone() const { return m_synced && stationsMet() == 0; }
  // Names that more than one station uses (this station's own included).
  QStringList clashingNames() const;
  // The row of a station by its name (the first, should two share it); nullptr when none.
  const TeamStation* stationNamed(const QString& name) const;
  // The name of a station id as the team knows it.
  QString nameOf(const QString& id) const;
  // Changes the broker refused (an ACL, a size limit).
  int refusedByBroker() const { return m_refusedByBroker; }
  // Brings back the QSOs other stations deleted (see TeamLog); how many.
  int restoreTeamDeletions();
  const QMap<QString, TeamStation>& stations() const { return m_stations; }
  TeamLog* log() const { return m_log.get(); }

  // What this station reports about itself (operator, band, mode, frequency).
  void setStatusSource(std::function<StationStatus()> source) { m_statusSource = std::move(source); }
  // What this station reports about itself now.
  StationStatus ownStatus(bool online) const;
  // Tells the team at once what this station reports about itself (after a
  // band or mode change; the heartbeat repeats it every few seconds anyway).
  void sendStatus();
  // Sends a short text to every station.
  void sendChat(const QString& text);
  // The local log changed (also called through the team log's stamp).
  void localChange();

  // The clock the offsets are measured against (ms since the epoch, UTC).
  std::function<qint64()> now;

signals:
  // Connection, synchronisation or the number of unconfirmed changes changed.
  void stateChanged();
  // Versions of other stations changed the log (grid, tallies and windows refresh).
  void logMerged();
  void stationsChanged();
  void chatReceived(const QString& station, const QString& text);
  // A station's clock is more than 10 s off (once per station).
  void clockWarning(const QString& station, qint64 offsetMs);
  // Another station uses this station's name (once per station).
  void nameClash(const QString& name);
  // Any message arrived (for a run that waits until nothing more comes).
  void activity();
  // A local change was stamped (its dupe marks may have changed with it).
  void localChanged();

private:
  void onConnection(bool connected, const QString& reason);
  void onMessage(const QByteArray& topic, const QByteArray& payload, bool retained);
  void onSynced();
  void mergePending();
  void sendOutbox();
  void countStationQsos();

  Session& m_s;
  Options m_opt;
  std::unique_ptr<TeamLog> m_log;
  std::unique_ptr<TeamClient> m_client;
  std::function<StationStatus()> m_statusSource;
  std::vector<QsoVersion> m_pending;
  QHash<QString, Revision> m_sent; // versions sent on this connection, not yet back
  QMap<QString, TeamStation> m_stations; // by station id
  QSet<QString> m_peers;                 // ids of other stations whose QSOs came in
  QSet<QString> m_clashWarned;
  int m_refusedByBroker = 0;
  QTimer m_mergeTimer;
  QTimer m_heartbeat;
  bool m_connected = false;
  bool m_synced = false;
  int m_garbage = 0;
  int m_otherTeam = 0;
  QString m_error;
};

// The team name in use: the setting, else the log's station callsign and the year.
QString ResolveTeamName(const TeamSettings& settings, const QString& stationCall, int year);

// The main window's status of the team connection: "Netzwerk: verbunden" or
// "Netzwerk: nicht verbunden", "allein" when no other station of the team was
// seen, the changes the broker has not confirmed yet and those that cannot go
// out. Short, so the status line beside it keeps its room; the reason of a
// missing connection is in the label's tooltip and the "Netzwerk" window.
QString TeamStatusText(bool connected, int unconfirmed, bool alone = false, int stuck = 0);
// The status label's tooltip: the team, the stations met, what went wrong.
QString TeamStatusTooltip(const TeamSync& sync);
// What went wrong beyond the connection: a name two stations use, changes
// that cannot go out or that the broker refused, changes refused here.
QStringList TeamProblems(const TeamSync& sync);

// The status line's warning about a station's clock (the offset in ms, shown
// in whole seconds as the Netzwerk window rounds it).
QString ClockWarningText(const QString& station, qint64 offsetMs);
// The status line's warning about a second station with this station's name.
QString NameClashText(const QString& name);

// Connects once with these settings (the connection test of the dialog):
// empty when the broker took the connection, else the reason.
QString ProbeBroker(const TeamSettings& settings, int timeoutMs = 5000);

} // namespace vk
