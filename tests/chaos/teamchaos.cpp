// A randomized hunt for the seams of the team log: three stations on a real
// mosquitto, driven with random interleaved operations (QSOs with dupes and
// fields at their limits, edits, deletes, bulk changes while QSOs come in,
// restoring what another station deleted, band and clock offsets, broker
// kill and restart, a station ending and starting again from its file, a late
// station, two stations with one name). The driver keeps its own model of what
// each operation meant to do and, at the end, with everything connected again,
// checks every station against it: every QSO the model holds is on every
// station with the same fields, every QSO deleted is gone, nothing else is
// there, the files hold the same lines in the same (time) order and the
// tallies are those of the file.
//
// Not a ctest test: bench/teamchaos runs it over many seeds. One run:
//   TEAMCHAOS_SEED=7 TEAMCHAOS_OPS=300 build-test/tests/teamchaos
// It prints the seed and, on a difference, the operation log and the first
// difference.
#include "logmgmt/bulkchange.h"
#include "logmgmt/deleteentry.h"
#include "logmgmt/editentry.h"
#include "support/testbroker.h"
#include "team/teamnode.h"

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace vk;
using namespace vk::test;

namespace {

// Takes every question with Yes and every other box with OK (or Cancel for the
// error box, which the chaos never means to retry), and keeps the texts.
class ChaosPrompter final : public HeadlessPrompter {
public:
  QStringList shown;
  Answer message(const QString& text, Icon, Buttons buttons, DefaultButton, const QString&) override {
    shown << text;
    if (buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel)
      return Answer::Yes;
    return buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
  }
};

struct Intent {
  bool live = true;
  Revision rev;    // the change that made it so
  QString content; // TeamContent of the QSO as that change left it
  QString what;    // the operation, for the report
};

int Env(const char* name, int fallback) {
  const QByteArray v = qgetenv(name);
  bool ok = false;
  const int n = v.toInt(&ok);
  return ok ? n : fallback;
}

class Chaos {
public:
  explicit Chaos(quint32 seed) : m_rng(seed), m_broker(m_dir.path(QStringLiteral("broker"))) {}

  void run(int ops) {
    ASSERT_TRUE(m_broker.start());
    // Two of the three share a name (computers made from one image).
    addStation(QStringLiteral("PC1"), QStringLiteral("id-000000000001"));
    addStation(QStringLiteral("PC2"), QStringLiteral("id-000000000002"));
    const int lateAt = int(m_rng.bounded(ops / 2 + 1));
    for (int i = 0; i < ops && !::testing::Test::HasFailure(); ++i) {
      if (i == lateAt)
        addStation(QStringLiteral("PC2"), QStringLiteral("id-000000000003"));
      step(i);
      pump(int(m_rng.bounded(30)));
    }
    if (::testing::Test::HasFailure())
      return;
    heal();
    check();
    // What the run did, so a run that did nothing shows.
    QMap<QString, int> kinds;
    for (const QString& line : m_ops) {
      const QString who = line.section(QLatin1Char(' '), 1, 1);
      const QString verb = line.section(QLatin1Char(' '), 2, 2);
      ++kinds[who == QLatin1String("broker") ? QStringLiteral("broker-") + verb : verb];
    }
    int live = 0;
    for (const Intent& in : m_model)
      live += in.live;
    QStringList done;
    for (auto it = kinds.constBegin(); it != kinds.constEnd(); ++it)
      done << QStringLiteral("%1 %2").arg(it.key()).arg(it.value());
    std::printf("teamchaos: %d QSOs live, %d deleted; %s\n", live, int(m_model.size()) - live,
                qPrintable(done.join(QStringLiteral(", "))));
  }

private:
  struct Station {
    std::unique_ptr<Node> node;
    ChaosPrompter prompter;
    int clockOffsetS = 0; // its contest clock against the driver's
    bool up = false;
  };

  void note(const QString& line) { m_ops << line; }

  void addStation(const QString& name, const QString& id) {
    auto st = std::make_unique<Station>();
    st->node = std::make_unique<Node>(name);
    st->node->stationId = id;
    st->node->s.prompter = &st->prompter;
    st->clockOffsetS = int(m_rng.bounded(7)) - 3;
    m_stations.push_back(std::move(st));
    connect(*m_stations.back());
    note(QStringLiteral("- %1 joins as %2").arg(id, name));
  }

  void connect(Station& st) {
    st.node->connect(m_broker.address());
    st.up = true;
  }

  void pump(int ms) { WaitFor([] { return false; }, ms); }

  Station& any() { return *m_stations[size_t(m_rng.bounded(int(m_stations.size())))]; }

  // The station's contest clock: minutes of the morning period, seconds apart.
  QString timeAt(const Station& st) {
    m_clockS += 1 + int(m_rng.bounded(20));
    const int s = 5 * 3600 + (m_clockS + st.clockOffsetS) % (3 * 3600);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
  }

  // The version this station holds of a QSO, if any.
  static std::optional<QsoVersion> held(const Station& st, const QString& id) {
    if (!st.node->sync || !st.node->sync->log())
      return std::nullopt;
    for (const QsoVersion& v : st.node->sync->log()->versions())
      if (v.id.text() == id)
        return v;
    return std::nullopt;
  }

  // A live QSO of the model that this station holds in its latest version,
  // so an operation on it conflicts with no change of another station.
  int pickCurrent(const Station& st) {
    std::vector<int> candidates;
    const auto& records = st.node->s.store.Records;
    for (int i = 0; i < int(records.size()); ++i) {
      const QsoRecord& r = records[size_t(i)];
      if (r.Status == kStatusDeleted)
        continue;
      const auto it = m_model.constFind(r.Extra16);
      if (it != m_model.constEnd() && it->live && ParseRevision(r.Extra17) == it->rev)
        candidates.push_back(i);
    }
    if (candidates.empty())
      return -1;
    return candidates[size_t(m_rng.bounded(int(candidates.size())))];
  }

  // Every live QSO of the station is the model's latest.
  bool upToDate(const Station& st) const {
    for (const QsoRecord& r : st.node->s.store.Records) {
      if (r.Status == kStatusDeleted)
        continue;
      const auto it = m_model.constFind(r.Extra16);
      if (it == m_model.constEnd() || ParseRevision(r.Extra17) != it->rev)
        return false;
    }
    return true;
  }

  void record(const Station& st, const QString& id, bool live, const QString& what) {
    const auto v = held(st, id);
    ASSERT_TRUE(v) << qPrintable(what);
    m_model[id] = Intent{live, v->rev, TeamContent(v->record), what};
  }

  void step(int i) {
    Station& st = any();
    Node& n = *st.node;
    const int op = int(m_rng.bounded(100));
    if (!st.up) {
      // A station that ended comes back, from its file.
      n.reopen();
      n.s.prompter = &st.prompter;
      connect(st);
      note(QStringLiteral("%1 %2 starts again").arg(i).arg(n.stationId));
      return;
    }
    if (op < 40) {
      // A QSO: calls from a small pool, so dupes come up on every station.
      const QString call = QStringLiteral("OE%1A%2").arg(1 + m_rng.bounded(9)).arg(QChar(u'A' + m_rng.bounded(6)));
      EntryValues e = TypedEntry(call, m_rng.bounded(2) ? QStringLiteral("80m") : QStringLiteral("40m"),
                                 m_rng.bounded(2) ? QStringLiteral("AA") : QStringLiteral("BB"), timeAt(st));
      if (m_rng.bounded(5) == 0)
        e.note = QString(int(m_rng.bounded(kMaxNoteLength + 1)), QChar(u'a' + m_rng.bounded(26)));
      const AcceptOutcome out = Uebernehmen(n.s, e, n.grid, false);
      if (out.kind != AcceptOutcome::Accepted)
        return;
      const QString id = n.s.store.Records[size_t(out.recordIndex)].Extra16;
      note(QStringLiteral("%1 %2 logs %3 %4 %5 -> %6").arg(i).arg(n.stationId, call, e.bandText, e.time, id));
      record(st, id, true, m_ops.last());
    } else if (op < 55) {
      const int at = pickCurrent(st);
      if (at < 0)
        return;
      const QString id = n.s.store.Records[size_t(at)].Extra16;
      auto values = OpenEdit(n.s, at);
      if (!values)
        return;
      values->note = QStringLiteral("edit %1").arg(i);
      if (m_rng.bounded(3) == 0)
        values->district = values->district == QLatin1String("AA") ? QStringLiteral("BB") : QStringLiteral("AA");
      if (SaveEdit(n.s, at, *values).result != EditSaveResult::Saved)
        return;
      note(QStringLiteral("%1 %2 edits %3").arg(i).arg(n.stationId, id));
      record(st, id, true, m_ops.last());
    } else if (op < 65) {
      const int at = pickCurrent(st);
      if (at < 0)
        return;
      const QString id = n.s.store.Records[size_t(at)].Extra16;
      if (DeleteEntry(n.s, at, false).result != DeleteResult::Deleted)
        return;
      note(QStringLiteral("%1 %2 deletes %3").arg(i).arg(n.stationId, id));
      record(st, id, false, m_ops.last());
    } else if (op < 71) {
      // A bulk change of the whole log, opened before QSOs of the others came in.
      if (!upToDate(st))
        return;
      BulkChange change(n.s.store);
      QSet<QString> shown;
      for (const QsoRecord& r : n.s.store.Records)
        if (r.Status != kStatusDeleted)
          shown.insert(r.Extra16);
      pump(int(m_rng.bounded(200)));
      const QString opCall = QStringLiteral("OE%1OPS").arg(m_rng.bounded(10));
      if (change.apply(st.prompter, BulkUnit::OpCall, opCall, {}, std::nullopt, n.s.seps, false).kind !=
              BulkChange::ApplyOutcome::Applied ||
          change.save(n.s, false) != BulkChange::SaveResult::Saved)
        return;
      note(QStringLiteral("%1 %2 sets the operator of its %3 QSOs to %4").arg(i).arg(n.stationId).arg(shown.size()).arg(opCall));
      for (const QString& id : shown) {
        const auto v = held(st, id);
        ASSERT_TRUE(v && !v->deleted) << qPrintable(m_ops.last() + QStringLiteral(": lost ") + id);
        if (m_model.value(id).rev != v->rev)
          record(st, id, true, m_ops.last());
      }
    } else if (op < 74) {
      if (!n.sync || !n.sync->log())
        return;
      std::vector<QString> back;
      for (const QsoVersion& v : n.sync->log()->teamDeletions())
        if (!m_model.value(v.id.text()).live && m_model.value(v.id.text()).rev == v.rev)
          back.push_back(v.id.text());
      if (back.size() != n.sync->log()->teamDeletions().size() || back.empty())
        return; // a deletion it has not seen the latest of: not this time
      if (n.sync->restoreTeamDeletions() != int(back.size()))
        return;
      note(QStringLiteral("%1 %2 brings back %3 QSOs").arg(i).arg(n.stationId).arg(back.size()));
      for (const QString& id : back)
        record(st, id, true, m_ops.last());
    } else if (op < 78) {
      n.sync->sendStatus();
      st.clockOffsetS = int(m_rng.bounded(61)) - 30;
      note(QStringLiteral("%1 %2 clock %3 s").arg(i).arg(n.stationId).arg(st.clockOffsetS));
    } else if (op < 82) {
      if (m_broker.running()) {
        if (m_rng.bounded(2))
          m_broker.kill();
        else
          m_broker.stop();
        note(QStringLiteral("%1 broker ends").arg(i));
      } else {
        ASSERT_TRUE(m_broker.start());
        note(QStringLiteral("%1 broker starts").arg(i));
      }
    } else if (op < 86) {
      // The station ends (what it wrote stays in its file and .NETZ).
      n.sync.reset();
      st.up = false;
      note(QStringLiteral("%1 %2 ends").arg(i).arg(n.stationId));
    } else {
      pump(int(m_rng.bounded(400)));
    }
  }

  void heal() {
    if (!m_broker.running()) {
      ASSERT_TRUE(m_broker.start());
    }
    for (auto& st : m_stations)
      if (!st->up) {
        st->node->reopen();
        st->node->s.prompter = &st->prompter;
        connect(*st);
      }
    int live = 0;
    for (const Intent& in : m_model)
      live += in.live;
    std::vector<Node*> nodes;
    for (auto& st : m_stations)
      nodes.push_back(st->node.get());
    // Every station holds every change (the listing of live() does not show
    // every field, the changes do).
    const auto changes = [](Node* n) {
      QMap<QString, QString> out;
      for (const QsoVersion& v : n->sync->log()->versions())
        out.insert(v.id.text(), v.rev.text() + (v.deleted ? QStringLiteral(" D") : QString()));
      return out;
    };
    const bool settled = WaitFor(
        [&] {
          for (Node* n : nodes)
            if (!n->settled(live) || n->live() != nodes.front()->live() || changes(n) != changes(nodes.front()))
              return false;
          return true;
        },
        60000);
    if (!settled)
      report(QStringLiteral("the stations did not agree within 60 s"));
  }

  void check() {
    for (auto& st : m_stations) {
      Node& n = *st->node;
      const LogStore back = n.c.readBack();
      QMap<QString, QString> onFile;
      QStringList order;
      for (const QsoRecord& r : back.Records) {
        if (r.Status == kStatusDeleted)
          continue;
        onFile.insert(r.Extra16, TeamContent(r));
        order << QString(r.QsoDate).mid(6, 4) + QString(r.QsoDate).mid(3, 2) + QString(r.QsoDate).left(2) +
                     QString(r.QsoTime) + QString(r.Extra16);
      }
      for (auto it = m_model.constBegin(); it != m_model.constEnd(); ++it) {
        if (!it->live && onFile.contains(it.key()))
          return report(QStringLiteral("%1 holds %2, deleted by: %3").arg(n.stationId, it.key(), it->what));
        if (it->live && !onFile.contains(it.key()))
          return report(QStringLiteral("%1 lacks %2, last: %3%4").arg(n.stationId, it.key(), it->what, versionsOf(it.key())));
        if (it->live && onFile.value(it.key()) != it->content)
          return report(QStringLiteral("%1 holds %2 as\n  %3\nnot as\n  %4\nlast: %5")
                            .arg(n.stationId, it.key(), onFile.value(it.key()), it->content, it->what));
      }
      for (auto it = onFile.constBegin(); it != onFile.constEnd(); ++it)
        if (!m_model.contains(it.key()))
          return report(QStringLiteral("%1 holds %2, which no operation made").arg(n.stationId, it.key()));
      QStringList sorted = order;
      sorted.sort();
      if (sorted != order)
        return report(QStringLiteral("%1 is not in time order").arg(n.stationId));
      if (ReadBytes(n.s.store.FilePath).split('\n').mid(1) !=
          ReadBytes(m_stations.front()->node->s.store.FilePath).split('\n').mid(1))
        return report(QStringLiteral("%1 and %2 differ in their files")
                          .arg(n.stationId, m_stations.front()->node->stationId));
      n.c.expectTalliesMatchFile();
      if (st->node->s.tally.DupeCount != m_stations.front()->node->s.tally.DupeCount)
        return report(QStringLiteral("%1 counts other dupes").arg(n.stationId));
    }
  }

  // What each station knows of a QSO, for the report.
  QString versionsOf(const QString& id) const {
    QString out;
    for (const auto& st : m_stations) {
      const auto v = held(*st, id);
      out += QStringLiteral("\n  %1: %2").arg(st->node->stationId,
                                              v ? v->rev.text() + (v->deleted ? QStringLiteral(" deleted") : QString())
                                                : QStringLiteral("none"));
    }
    return out;
  }

  void report(const QString& difference) {
    ADD_FAILURE() << "first difference: " << qPrintable(difference) << "\noperations:\n"
                  << qPrintable(m_ops.join(QLatin1Char('\n')));
  }

  QRandomGenerator m_rng;
  TempFolder m_dir;
  TestBroker m_broker;
  std::vector<std::unique_ptr<Station>> m_stations;
  QHash<QString, Intent> m_model; // by identity
  QStringList m_ops;
  int m_clockS = 0;
};

} // namespace

TEST(TeamChaos, RandomOperationsEndTheSameOnEveryStation) {
  const quint32 seed = quint32(Env("TEAMCHAOS_SEED", 1));
  const int ops = Env("TEAMCHAOS_OPS", 300);
  std::printf("teamchaos seed %u, %d operations\n", seed, ops);
  std::fflush(stdout);
  Chaos(seed).run(ops);
}
