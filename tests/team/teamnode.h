#pragma once

// A station of a team for tests: its own log and its connection to the broker.
#include "team/teamstation.h"
#include "team/teamsync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <initializer_list>
#include <memory>

namespace vk::test {

inline bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
  return true;
}

// A station: its log and its connection to the team.
struct Node : TeamStationFixture {
  std::unique_ptr<TeamSync> sync;
  QString name;
  QString stationId; // empty: the name is the identity
  QString teamName = QStringLiteral("OE0AAA-2026");

  Node(const QString& station, const std::vector<QsoRecord>& records = {})
      : TeamStationFixture(records), name(station) {}

  void connect(const QString& broker, const QString& user = {}, const QString& password = {}) {
    TeamSync::Options o;
    o.settings.broker = broker;
    o.settings.user = user;
    o.settings.password = password;
    o.team = teamName;
    o.station = name;
    o.stationId = stationId;
    o.heartbeatMs = 200;
    sync = std::make_unique<TeamSync>(s, o);
    ASSERT_TRUE(sync->start()) << qPrintable(sync->error());
  }
  int liveCount() const {
    int n = 0;
    for (const QsoRecord& r : s.store.Records)
      n += r.Status != kStatusDeleted;
    return n;
  }
  bool settled(int qsos) const { return sync->synced() && sync->unconfirmed() == 0 && liveCount() == qsos; }
};

// Every station is connected, has nothing unconfirmed, holds `qsos` QSOs,
// and all files hold the same.
inline bool AllSettled(std::initializer_list<Node*> nodes, int qsos, int ms = 10000) {
  return WaitFor(
      [&] {
        for (Node* n : nodes)
          if (!n->settled(qsos))
            return false;
        for (Node* n : nodes)
          if (n->live() != (*nodes.begin())->live())
            return false;
        return true;
      },
      ms);
}

} // namespace vk::test
