#include "team/teamlog.h"
#include "team/teamsettings.h"

#include "core/logfile.h"
#include "logmgmt/bulkchange.h"
#include "logmgmt/deleteentry.h"
#include "logmgmt/editentry.h"
#include "team/teamstation.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Hands every version each station has to every other one, as the broker would.
void Exchange(std::initializer_list<TeamStationFixture*> stations) {
  for (TeamStationFixture* from : stations)
    for (TeamStationFixture* to : stations)
      if (from != to)
        to->team->merge(from->team->versions());
}

// The identities of the live QSOs in the order the file holds them.
QStringList FileOrder(const TeamStationFixture& t) {
  QStringList out;
  for (const QsoRecord& r : t.c.readBack().Records)
    if (r.Status != kStatusDeleted)
      out << QString(r.QsoTime) + QLatin1Char(' ') + QString(r.Extra16);
  return out;
}

int LiveCount(const LogStore& store) {
  int n = 0;
  for (const QsoRecord& r : store.Records)
    n += r.Status != kStatusDeleted;
  return n;
}

} // namespace

TEST(TeamLogTest, SharingStampsEveryQsoOnceAndKeepsTheRest) {
  TeamStationFixture a({Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:00:00")),
                        Qso(QStringLiteral("OE1DEF"), 40, QStringLiteral("BB"), QStringLiteral("06:01:00"))});
  const LogStore before = a.c.readBack();
  a.share(QStringLiteral("PC1"));
  const LogStore back = a.c.readBack();
  ASSERT_EQ(back.Records.size(), 2u);
  for (const QsoRecord& r : back.Records) {
    const auto id = ParseTeamId(r.Extra16);
    ASSERT_TRUE(id) << qPrintable(QString(r.Extra16));
    // QSOs logged before the log was shared are named by their content.
    EXPECT_EQ(id->station, QStringLiteral("Log"));
    EXPECT_EQ(QString(r.Extra17), QStringLiteral("1:PC1"));
  }
  EXPECT_NE(back.Records[0].Extra16, back.Records[1].Extra16);
  // Apart from the team fields the lines are those of before.
  for (size_t i = 0; i < back.Records.size(); ++i) {
    QsoRecord plain = back.Records[i];
    plain.Extra16 = plain.Extra17 = QString();
    EXPECT_EQ(QsoLine(plain), QsoLine(before.Records[i]));
  }

  // Sharing again (the next start) changes nothing.
  const QByteArray shared = ReadBytes(a.s.store.FilePath);
  a.team.reset();
  a.share(QStringLiteral("PC1"));
  EXPECT_EQ(ReadBytes(a.s.store.FilePath), shared);
  EXPECT_FALSE(QFile::exists(TeamLog::DeletionsPath(a.s.store.FilePath)));

  // A copy of the same log shared from a second computer holds the same QSOs,
  // not each one twice; a QSO logged after sharing carries its station's name.
  TeamStationFixture b({Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:00:00")),
                        Qso(QStringLiteral("OE1DEF"), 40, QStringLiteral("BB"), QStringLiteral("06:01:00"))});
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(b.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  EXPECT_EQ(ParseTeamId(b.s.store.Records.back().Extra16)->station, QStringLiteral("PC2"));
  Exchange({&a, &b});
  EXPECT_EQ(LiveCount(a.s.store), 3);
  EXPECT_EQ(a.live(), b.live());
}

TEST(TeamLogTest, ConcurrentDupesEndTheSameEverywhere) {
  TeamStationFixture a, b, c;
  a.share(QStringLiteral("A"));
  b.share(QStringLiteral("B"));
  c.share(QStringLiteral("C"));
  // Nobody has seen the others' QSOs yet: each logs OE3XYZ on 80 m CW.
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:05:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(c.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:07:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(c.log(QStringLiteral("OE3XYZ"), QStringLiteral("13:00:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b, &c});
  const QString expected = a.live();
  EXPECT_EQ(b.live(), expected);
  EXPECT_EQ(c.live(), expected);
  ASSERT_EQ(expected.count(QLatin1Char('\n')), 3);
  // The earliest counts, the two later ones of the morning are dupes; the
  // afternoon is a half of its own.
  int dupes = 0;
  for (const QsoRecord& r : a.s.store.Records) {
    if (r.QsoTime == QLatin1String("06:05:00") || r.QsoTime == QLatin1String("13:00:00"))
      EXPECT_EQ(r.Status, kStatusNormal) << qPrintable(QString(r.QsoTime));
    else
      dupes += r.Status == kStatusDupe;
  }
  EXPECT_EQ(dupes, 2);
  for (TeamStationFixture* t : {&a, &b, &c}) {
    EXPECT_EQ(t->s.tally.DupeCount, 2);
    t->c.expectTalliesMatchFile();
  }

  // The counted QSO is deleted on B: the next earliest (C's at 06:07) takes its place everywhere.
  int bOwn = -1;
  for (size_t i = 0; i < b.s.store.Records.size(); ++i)
    if (b.s.store.Records[i].QsoTime == QLatin1String("06:05:00"))
      bOwn = int(i);
  ASSERT_EQ(DeleteEntry(b.s, bOwn, false).result, DeleteResult::Deleted);
  Exchange({&a, &b, &c});
  for (TeamStationFixture* t : {&a, &b, &c}) {
    EXPECT_EQ(t->live(), b.live());
    EXPECT_EQ(t->s.tally.DupeCount, 1);
    t->c.expectTalliesMatchFile();
  }
  EXPECT_TRUE(b.live().contains(QStringLiteral("06:07:00 0")));
}

TEST(TeamLogTest, ConcurrentEditsEndTheSameEverywhere) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});
  ASSERT_EQ(b.live(), a.live());

  // Both change the same QSO before either sees the other's change.
  auto edit = [](TeamStationFixture& t, const QString& note) {
    auto values = OpenEdit(t.s, 0);
    ASSERT_TRUE(values);
    values->note = note;
    ASSERT_EQ(SaveEdit(t.s, 0, *values).result, EditSaveResult::Saved);
  };
  edit(a, QStringLiteral("von PC1"));
  edit(b, QStringLiteral("von PC2"));
  EXPECT_EQ(QString(a.s.store.Records[0].Extra17), QStringLiteral("2:PC1"));
  EXPECT_EQ(QString(b.s.store.Records[0].Extra17), QStringLiteral("2:PC2"));
  Exchange({&a, &b});
  // Equal counters: the alphabetically first station's change stands on both.
  for (TeamStationFixture* t : {&a, &b}) {
    const LogStore back = t->c.readBack();
    ASSERT_EQ(back.Records.size(), 1u);
    EXPECT_EQ(QString(back.Records[0].Note), QStringLiteral("von PC1"));
    EXPECT_EQ(QString(back.Records[0].Extra17), QStringLiteral("2:PC1"));
  }
  // A later change on PC2 has the higher counter and wins.
  edit(b, QStringLiteral("nochmal"));
  Exchange({&a, &b});
  EXPECT_EQ(QString(a.c.readBack().Records[0].Note), QStringLiteral("nochmal"));
  EXPECT_EQ(QString(a.c.readBack().Records[0].Extra17), QStringLiteral("3:PC2"));
  // An old version that arrives late changes nothing.
  const QByteArray bytes = ReadBytes(a.s.store.FilePath);
  QsoVersion old = a.team->versions().front();
  old.rev = {1, QStringLiteral("PC1")};
  old.record.Note = QStringLiteral("alt");
  EXPECT_FALSE(a.team->merge({old}));
  EXPECT_EQ(ReadBytes(a.s.store.FilePath), bytes);
}

TEST(TeamLogTest, ADeletionSurvivesARestartAndStillGoesOut) {
  TeamStationFixture a;
  a.share(QStringLiteral("PC1"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(a.log(QStringLiteral("OE3UVW"), QStringLiteral("06:11:00")).kind, AcceptOutcome::Accepted);
  // The broker has both.
  for (const QsoVersion& v : a.team->versions())
    a.team->noteBroker(v, QsoTopic(a.team->team(), QStringLiteral("PC1"), v.id));
  a.team->brokerKnown();
  EXPECT_EQ(a.team->unconfirmed(), 0);
  ASSERT_EQ(DeleteEntry(a.s, 0, false).result, DeleteResult::Deleted);
  EXPECT_EQ(a.team->unconfirmed(), 1);
  ASSERT_TRUE(QFile::exists(TeamLog::DeletionsPath(a.s.store.FilePath)));

  // The program ends before the deletion went out; at the next start the
  // broker still holds both QSOs, and the deletion is what goes out.
  const std::vector<QsoVersion> brokerHeld = [&] {
    std::vector<QsoVersion> held;
    for (QsoVersion v : a.team->versions()) {
      v.deleted = false;
      v.rev.counter = 1;
      v.rev.editor = QStringLiteral("PC1");
      held.push_back(v);
    }
    return held;
  }();
  a.reopen();
  a.share(QStringLiteral("PC1"));
  EXPECT_EQ(LiveCount(a.s.store), 1);
  for (const QsoVersion& v : brokerHeld)
    a.team->noteBroker(v, QsoTopic(a.team->team(), QStringLiteral("PC1"), v.id));
  EXPECT_FALSE(a.team->merge(brokerHeld));
  const auto out = a.team->outbox();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].deleted);
  EXPECT_EQ(QString(out[0].record.Call), QStringLiteral("OE3XYZ"));
  EXPECT_EQ(out[0].rev, (Revision{2, QStringLiteral("PC1")}));
  EXPECT_EQ(LiveCount(a.s.store), 1);
}

TEST(TeamLogTest, SettingsSection) {
  LogSession t;
  TeamSettings in = ReadTeamSettings(t.session.settings);
  EXPECT_FALSE(in.active);
  EXPECT_EQ(in.station, DefaultStationName());
  in.active = true;
  in.broker = QStringLiteral("pc1:1884");
  in.station = QStringLiteral("PC2");
  in.user = QStringLiteral("team");
  in.password = QStringLiteral("geheim");
  in.tls = true;
  in.caFile = QStringLiteral("/etc/ssl/ca.pem");
  in.team = QStringLiteral("OE1TST-2026");
  WriteTeamSettings(t.session.settings, in);
  EXPECT_EQ(t.setting(QStringLiteral("NETZWERK"), QStringLiteral("Aktiv")), QStringLiteral("-1"));
  const TeamSettings out = ReadTeamSettings(t.session.settings);
  EXPECT_TRUE(out.active && out.tls);
  EXPECT_EQ(out.broker, in.broker);
  EXPECT_EQ(out.station, in.station);
  EXPECT_EQ(out.user, in.user);
  EXPECT_EQ(out.password, in.password);
  EXPECT_EQ(out.caFile, in.caFile);
  EXPECT_EQ(out.team, in.team);
}

TEST(TeamLogTest, AnotherLogOpenedMeanwhileIsLeftAlone) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(b.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  // PC1 opens another log before the team log is let go.
  const QString other =
      a.c.t.writeLog(QStringLiteral("other.VKDRZ"), Header(),
                     {Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:00:00"))});
  const QByteArray before = ReadBytes(other);
  a.s.store.Clear(a.s.seps);
  ASSERT_EQ(ReadLogFile(a.s.store, other, a.c.t.prompter, a.s.seps), ReadResult::Loaded);
  EXPECT_FALSE(a.team->merge(b.team->versions()));
  ASSERT_TRUE(SaveLog(a.s.store, a.c.t.prompter));
  EXPECT_EQ(ReadBytes(other), before);
  a.team.reset();
  ASSERT_TRUE(SaveLog(a.s.store, a.c.t.prompter));
  EXPECT_EQ(ReadBytes(other), before);
}

TEST(TeamLogTest, ABulkChangeLeavesQsosThatCameInMeanwhileAlone) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});

  // A opens "Log nachträglich ändern"; meanwhile B logs two QSOs, which reach A.
  BulkChange change(a.s.store);
  ASSERT_EQ(b.log(QStringLiteral("OE5AAA"), QStringLiteral("06:11:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE5BBB"), QStringLiteral("06:12:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});
  ASSERT_EQ(LiveCount(a.s.store), 3);

  // A changes the operator of the whole log and saves: B's QSOs stay, named.
  ASSERT_EQ(change.apply(a.c.t.prompter, BulkUnit::OpCall, QStringLiteral("OE9OPS"), {}, std::nullopt, a.s.seps, false)
                .kind,
            BulkChange::ApplyOutcome::Applied);
  a.c.t.prompter.expectContaining(QStringLiteral("kamen 2 QSOs dazu"), Answer::Ok);
  ASSERT_EQ(change.save(a.s, false), BulkChange::SaveResult::Saved);
  EXPECT_EQ(change.arrivedUnchanged().size(), 2);
  EXPECT_TRUE(change.arrivedUnchanged().join(u' ').contains(QStringLiteral("OE5AAA")));
  Exchange({&a, &b});
  for (TeamStationFixture* t : {&a, &b}) {
    const LogStore back = t->c.readBack();
    QStringList ops;
    for (const QsoRecord& r : back.Records)
      if (r.Status != kStatusDeleted)
        ops << QString(r.Call) + QLatin1Char('=') + QString(r.OpCall);
    EXPECT_EQ(ops, (QStringList{QStringLiteral("OE3XYZ=OE9OPS"), QStringLiteral("OE5AAA=OE0AAA"),
                                QStringLiteral("OE5BBB=OE0AAA")}));
    t->c.expectTalliesMatchFile();
  }
  EXPECT_TRUE(a.team->teamDeletions().empty());
}

TEST(TeamLogTest, AChangeOfAnotherStationMeanwhileKeepsBothChanges) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});
  BulkChange change(a.s.store);
  // B corrects the note of the QSO; A shifts the times by one hour.
  auto values = OpenEdit(b.s, 0);
  ASSERT_TRUE(values);
  values->note = QStringLiteral("von PC2");
  ASSERT_EQ(SaveEdit(b.s, 0, *values).result, EditSaveResult::Saved);
  Exchange({&a, &b});
  ASSERT_EQ(change.apply(a.c.t.prompter, BulkUnit::Hours, QStringLiteral("1"), {}, std::nullopt, a.s.seps, false).kind,
            BulkChange::ApplyOutcome::Applied);
  ASSERT_EQ(change.save(a.s, false), BulkChange::SaveResult::Saved);
  Exchange({&a, &b});
  for (TeamStationFixture* t : {&a, &b}) {
    const LogStore back = t->c.readBack();
    ASSERT_EQ(back.Records.size(), 1u);
    EXPECT_EQ(QString(back.Records[0].QsoTime), QStringLiteral("07:10:00"));
    EXPECT_EQ(QString(back.Records[0].Note), QStringLiteral("von PC2"));
  }
}

TEST(TeamLogTest, EveryStationHoldsTheQsosInTheSameTimeOrder) {
  TeamStationFixture a, b, late;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  late.share(QStringLiteral("PC3"));
  ASSERT_EQ(a.log(QStringLiteral("OE3AAA"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3BBB"), QStringLiteral("06:05:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(a.log(QStringLiteral("OE3CCC"), QStringLiteral("06:20:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3DDD"), QStringLiteral("06:15:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});
  // The late station takes everything in one batch, in whatever order.
  std::vector<QsoVersion> all = a.team->versions();
  std::reverse(all.begin(), all.end());
  late.team->merge(all);
  const QStringList order = FileOrder(a);
  ASSERT_EQ(order.size(), 4);
  QStringList sorted = order;
  sorted.sort();
  EXPECT_EQ(order, sorted);
  EXPECT_EQ(FileOrder(b), order);
  EXPECT_EQ(FileOrder(late), order);
  // A QSO found by the number the windows show is still that QSO.
  for (TeamStationFixture* t : {&a, &b}) {
    for (const QsoRecord& r : t->s.store.Records)
      EXPECT_EQ(t->s.store.Records[size_t(t->s.store.IndexOfSeqNo(int(r.SeqNo)))].Extra16, r.Extra16);
    t->c.expectTalliesMatchFile();
  }
}

TEST(TeamLogTest, VersionsOfAnotherYearOrWithAnImplausibleCounterAreRefused) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  a.team->setContestYear(2026);
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3UVW"), QStringLiteral("06:11:00")).kind, AcceptOutcome::Accepted);
  const QByteArray before = ReadBytes(a.s.store.FilePath);

  // Last year's QSO of another log, twice (the broker repeats it at every connection).
  QsoVersion old = b.team->versions().front();
  old.record.QsoDate = QStringLiteral("01.05.2025");
  EXPECT_FALSE(a.team->merge({old}));
  EXPECT_FALSE(a.team->merge({old}));
  EXPECT_EQ(a.team->refusedOtherYear(), 1);

  // A deletion with the highest counter there is does not empty the log, and
  // the broker holding it does not stop this station's version going out again.
  QsoVersion forged;
  for (const QsoVersion& v : a.team->versions())
    forged = v;
  forged.deleted = true;
  forged.rev = {999999999999999LL, QStringLiteral("X")};
  for (const QsoVersion& v : a.team->versions())
    a.team->noteBroker(v, QsoTopic(a.team->team(), QStringLiteral("PC1"), v.id));
  a.team->noteBroker(forged, QsoTopic(a.team->team(), QStringLiteral("PC1"), forged.id));
  a.team->brokerKnown();
  EXPECT_FALSE(a.team->merge({forged}));
  EXPECT_EQ(a.team->refusedImplausible(), 1);
  EXPECT_EQ(ReadBytes(a.s.store.FilePath), before);
  ASSERT_EQ(a.team->outbox().size(), 1u);
  EXPECT_EQ(a.team->outbox()[0].id, forged.id);
  EXPECT_FALSE(a.team->outbox()[0].deleted);

  // An ordinary change of the team still comes in.
  EXPECT_TRUE(a.team->merge(b.team->versions()));
  EXPECT_EQ(LiveCount(a.s.store), 2);
}

TEST(TeamLogTest, QsosAnotherStationDeletedAreShownAndBroughtBack) {
  TeamStationFixture a, b;
  a.share(QStringLiteral("PC1"));
  b.share(QStringLiteral("PC2"));
  ASSERT_EQ(a.log(QStringLiteral("OE3XYZ"), QStringLiteral("06:10:00")).kind, AcceptOutcome::Accepted);
  ASSERT_EQ(b.log(QStringLiteral("OE3UVW"), QStringLiteral("06:11:00")).kind, AcceptOutcome::Accepted);
  Exchange({&a, &b});
  // B deletes A's QSO and its own: only A's counts as deleted by the team.
  ASSERT_EQ(DeleteEntry(b.s, 1, false).result, DeleteResult::Deleted);
  ASSERT_EQ(DeleteEntry(b.s, 0, false).result, DeleteResult::Deleted);
  Exchange({&a, &b});
  ASSERT_EQ(LiveCount(a.s.store), 0);
  const auto gone = a.team->teamDeletions();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(QString(gone[0].record.Call), QStringLiteral("OE3XYZ"));
  EXPECT_EQ(gone[0].rev.editor, QStringLiteral("PC2"));
  EXPECT_TRUE(b.team->teamDeletions().empty()); // B did it itself

  EXPECT_EQ(a.team->restoreTeamDeletions(), 1);
  EXPECT_TRUE(a.team->teamDeletions().empty());
  Exchange({&a, &b});
  for (TeamStationFixture* t : {&a, &b}) {
    EXPECT_EQ(LiveCount(t->s.store), 1);
    EXPECT_TRUE(t->live().contains(QStringLiteral("OE3XYZ")));
    t->c.expectTalliesMatchFile();
  }
}

TEST(TeamLogTest, TheContestYearComesFromTheLog) {
  const std::vector<QsoRecord> records{Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("AA"), QStringLiteral("06:00:00"))};
  struct Case {
    const char* path;
    bool withQsos;
    int year;
  } cases[] = {
      {"/x/Logs/KDRW_20250501_OE1TST.VKDRZ", true, 2025},
      {"/x/Logs/kdrw_20240501_OE1TST.VKDRZ", false, 2024},
      {"/x/Logs/Contest.VKDRZ", true, 2026}, // the QSOs' date
      {"/x/Logs/Contest.VKDRZ", false, 2031}, // the clock's
  };
  for (const Case& c : cases)
    EXPECT_EQ(LogContestYear(QString::fromLatin1(c.path), c.withQsos ? records : std::vector<QsoRecord>{}, 2031), c.year)
        << c.path;
}
