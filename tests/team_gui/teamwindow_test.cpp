// The team in the real main window: another station (its own log and
// connection, in this process) and a real mosquitto on 127.0.0.1.
#include "logmgmt/deleteentry.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/rigextension.h"
#include "support/mainwindowfixture.h"
#include "support/testbroker.h"
#include "team/teamnode.h"
#include "team/ui/netzwerk.h"
#include "team/ui/netzwerkdialog.h"
#include "team/ui/teamextension.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct TeamWindowTest : MainWindowFixture {
  TeamExtension team;
  RigExtension rig; // its band window gives the frequency a station reports
  std::unique_ptr<TestBroker> broker;

  TeamWindowTest() {
    setting(QStringLiteral("Band"), QStringLiteral("1")); // 80m
    setting(QStringLiteral("Mode"), QStringLiteral("1")); // CW
    writeLog({Qso(QStringLiteral("OE1ABC"), 80, QStringLiteral("RU"), QStringLiteral("05:30:00"))});
  }
  ~TeamWindowTest() override {
    if (form) {
      form->close();
      form.reset();
    }
  }
  void startShared() {
    broker = std::make_unique<TestBroker>(home.path(QStringLiteral("broker")));
    ASSERT_TRUE(broker->start());
    TeamSettings t;
    t.active = true;
    t.broker = broker->address();
    t.station = QStringLiteral("PC1");
    WriteTeamSettings(s.settings, t);
    startWith({&team, &rig});
    ASSERT_TRUE(WaitFor([&] { return team.sync() && team.sync()->synced(); }));
  }
  // The other station, with the main window's team and clock.
  std::unique_ptr<Node> other(qint64 clockAheadMs = 0) {
    auto n = std::make_unique<Node>(QStringLiteral("PC2"));
    // The districts of the program's district file, as on PC1.
    n->s.districts = s.districts;
    n->teamName = QStringLiteral("OE3ABC-2026");
    n->connect(broker->address());
    const qint64 now = clock.now().toMSecsSinceEpoch() + clockAheadMs;
    n->sync->now = [now] { return now; };
    return n;
  }
  QString gridCalls() const {
    QStringList calls;
    const auto* model = form->gridView()->model();
    for (int r = 0; r < model->rowCount(); ++r)
      calls << model->index(r, 4).data().toString() + QLatin1Char(' ') + model->index(r, 11).data().toString();
    return calls.join(QLatin1Char(','));
  }
  void type(const QString& text) {
    auto* call = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
    call->setFocus();
    QTest::keyClicks(call, text);
  }
};

} // namespace

TEST_F(TeamWindowTest, AnotherStationsQsosEditsAndDeletesShowEverywhere) {
  startShared();
  ASSERT_NE(team.statusLabel(), nullptr);
  // Alone until another station of the team shows up.
  EXPECT_TRUE(WaitFor([&] { return team.statusLabel()->text() == QStringLiteral("Netzwerk: verbunden, allein"); }))
      << team.statusLabel()->text().toStdString();
  EXPECT_TRUE(team.statusLabel()->toolTip().startsWith(QStringLiteral("Team OE3ABC-2026, Station PC1\n")));
  auto pc2 = other();
  ASSERT_TRUE(WaitFor([&] { return pc2->settled(1); }));
  EXPECT_TRUE(WaitFor([&] { return team.statusLabel()->text() == QStringLiteral("Netzwerk: verbunden"); }))
      << team.statusLabel()->text().toStdString();

  // PC2 logs a QSO: a row in the grid, the tallies and the file of PC1 within a second.
  QElapsedTimer t;
  t.start();
  ASSERT_EQ(
      pc2->log(QStringLiteral("OE3XYZ"), QStringLiteral("06:02:00"), QStringLiteral("80m"), QStringLiteral("ES")).kind,
      AcceptOutcome::Accepted);
  ASSERT_TRUE(WaitFor([&] { return gridCalls().contains(QStringLiteral("OE3XYZ")); }, 5000));
  EXPECT_LT(t.elapsed(), 1000);
  EXPECT_EQ(s.tally.ValidQsoCount, 2);
  EXPECT_TRUE(QString::fromLatin1(ReadBytes(s.store.FilePath)).contains(QStringLiteral("OE3XYZ")));

  // The live dupe warning of PC1 sees PC2's QSO.
  type(QStringLiteral("OE3XYZ"));
  EXPECT_TRUE(form->statusLine()->text().startsWith(QStringLiteral("Station bereits um ")))
      << form->statusLine()->text().toStdString();
  // Logged anyway at 06:00 (earlier than PC2's): it counts, PC2's becomes the dupe, on both stations.
  prompter.expect(DupeQuestionText(), Answer::Yes);
  QTest::keyClick(form->field(EntryField::Call), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return pc2->settled(3) && team.sync()->unconfirmed() == 0; }))
      << s.store.Records.size() << " " << pc2->liveCount() << " " << team.sync()->unconfirmed() << " "
      << form->statusLine()->text().toStdString();
  EXPECT_EQ(pc2->live(), LiveQsos(s.store.FilePath));
  EXPECT_EQ(s.tally.DupeCount, 1);
  EXPECT_EQ(pc2->s.tally.DupeCount, 1);
  EXPECT_TRUE(gridCalls().contains(QStringLiteral("OE3XYZ Dupe"))) << gridCalls().toStdString();

  // PC2 deletes its QSO: the row goes on PC1.
  ASSERT_EQ(DeleteEntry(pc2->s, 1, false).result, DeleteResult::Deleted);
  ASSERT_TRUE(WaitFor([&] { return !gridCalls().contains(QStringLiteral("Dupe")); }));
  EXPECT_EQ(gridCalls().count(QStringLiteral("OE3XYZ")), 1);
  EXPECT_EQ(s.tally.DupeCount, 0);
}

TEST_F(TeamWindowTest, QsosOfAnotherStationKeepTheSortTheRowAndTheScrollingOfTheGrid) {
  std::vector<QsoRecord> records;
  for (int i = 0; i < 80; ++i)
    records.push_back(
        Qso(QStringLiteral("OE1%1").arg(QChar(u'A' + i / 26)) + QString(QChar(u'A' + i % 26)) + QStringLiteral("X"), 80,
            QStringLiteral("RU"), QStringLiteral("05:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))));
  writeLog(records);
  startShared();
  auto pc2 = other();
  ASSERT_TRUE(WaitFor([&] { return pc2->settled(80); }));
  QTableView* view = form->gridView();
  QScrollBar* bar = view->verticalScrollBar();
  const auto calls = [&] {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      out << view->model()->index(r, 4).data().toString();
    return out;
  };

  // Sorted by callsign, a row near the top looked at.
  form->sortGrid(kCallAsc);
  view->setCurrentIndex(view->model()->index(5, 0));
  bar->setValue(3);
  const QString looked = view->model()->index(5, 4).data().toString();
  ASSERT_EQ(
      pc2->log(QStringLiteral("OE1AAA"), QStringLiteral("06:00:00"), QStringLiteral("80m"), QStringLiteral("ES")).kind,
      AcceptOutcome::Accepted);
  ASSERT_TRUE(WaitFor([&] { return calls().contains(QStringLiteral("OE1AAA")); }));
  QStringList sorted = calls();
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(calls().join(QLatin1Char(' ')), sorted.join(QLatin1Char(' '))) << "the new row takes its place in the sort";
  EXPECT_EQ(view->model()->index(view->currentIndex().row(), 4).data().toString().toStdString(), looked.toStdString());
  EXPECT_EQ(bar->value(), 3);

  // Unsorted again and at the end, as during the contest, with a call half
  // typed: the view follows the new rows and the typing goes on undisturbed.
  form->sortGrid(kUnsorted);
  view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
  view->scrollToBottom();
  type(QStringLiteral("OE5"));
  QWidget* call = form->field(EntryField::Call);
  ASSERT_EQ(QApplication::focusWidget(), call);
  ASSERT_EQ(
      pc2->log(QStringLiteral("OE1ZZZ"), QStringLiteral("06:01:00"), QStringLiteral("80m"), QStringLiteral("ES")).kind,
      AcceptOutcome::Accepted);
  ASSERT_TRUE(WaitFor([&] { return calls().contains(QStringLiteral("OE1ZZZ")); }));
  EXPECT_EQ(calls().last(), QStringLiteral("OE1ZZZ"));
  EXPECT_EQ(view->currentIndex().row(), view->model()->rowCount() - 1);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_EQ(QApplication::focusWidget(), call);
  QTest::keyClicks(call, QStringLiteral("ABC"));
  EXPECT_EQ(form->fieldText(EntryField::Call), QStringLiteral("OE5ABC"));
}

TEST_F(TeamWindowTest, TheNetzwerkWindowChatAndClocks) {
  startShared();
  auto pc2 = other(20000); // its clock is 20 s ahead
  ASSERT_TRUE(WaitFor([&] {
    return form->statusLine()->text() == QStringLiteral("Uhr der Station PC2 weicht um 20 s ab");
  })) << form->statusLine()->text().toStdString();

  form->menuAction(QStringLiteral("&Netzwerk"))->trigger();
  auto* window = qobject_cast<Netzwerk*>(form->secondaryWindow(WindowId::Netzwerk));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(s.windows.isOpen(WindowId::Netzwerk));
  ASSERT_TRUE(WaitFor([&] {
    return window->table()->rowCount() == 2 && window->table()->item(1, 7)->text() == QStringLiteral("20.0");
  }));
  EXPECT_EQ(window->table()->item(0, 0)->text(), QStringLiteral("PC1"));
  // This station's row: band and mode of the entry line; while the band window
  // is closed, the band's default frequency a QSO would get, marked as such.
  EXPECT_EQ(window->table()->item(0, 2)->text(), QStringLiteral("80m"));
  EXPECT_EQ(window->table()->item(0, 3)->text(), QStringLiteral("CW"));
  EXPECT_EQ(window->table()->item(0, 4)->text(), QStringLiteral("3500.0 (Vorgabe)"));
  EXPECT_EQ(window->table()->item(1, 0)->text(), QStringLiteral("PC2"));
  EXPECT_EQ(window->table()->item(1, 8)->text(), QStringLiteral("online"));
  EXPECT_EQ(window->table()->item(1, 7)->background().color(), QColor(Qt::red));
  EXPECT_EQ(window->info()->text(), QStringLiteral("Team OE3ABC-2026"));

  // A text from PC2 shows in the window and, for a while, in the status line.
  pc2->sync->sendChat(QStringLiteral("QSY 40 m"));
  ASSERT_TRUE(WaitFor([&] { return window->chatView()->toPlainText().contains(QStringLiteral("PC2: QSY 40 m")); }));
  EXPECT_EQ(form->statusLine()->text(), QStringLiteral("PC2: QSY 40 m"));
  // And one from here reaches PC2.
  QString heard;
  QObject::connect(pc2->sync.get(), &TeamSync::chatReceived,
                   [&](const QString& st, const QString& text) { heard = st + QLatin1Char('>') + text; });
  window->chatLine()->setText(QStringLiteral("OK"));
  QTest::keyClick(window->chatLine(), Qt::Key_Return);
  ASSERT_TRUE(WaitFor([&] { return !heard.isEmpty(); }));
  EXPECT_EQ(heard, QStringLiteral("PC1>OK"));

  // With the band window open, its frequency for the entry line's band is in
  // this station's row and reaches PC2 with the next status (here: a band
  // chosen in the main window).
  form->toggleWindow(WindowId::FrequenzForm);
  ASSERT_NE(rig.frequenz(), nullptr);
  const std::optional<float> khz = rig.frequenz()->qsoKhz(1);
  ASSERT_TRUE(khz.has_value());
  auto* band = qobject_cast<QComboBox*>(form->field(EntryField::Band));
  band->setCurrentIndex(1);
  emit band->activated(1);
  const QString shown = QString::number(double(*khz), 'f', 1);
  ASSERT_TRUE(WaitFor([&] { return window->table()->item(0, 4)->text() == shown; }))
      << window->table()->item(0, 4)->text().toStdString();
  ASSERT_TRUE(WaitFor([&] {
    const TeamStation* row = pc2->sync->stationNamed(QStringLiteral("PC1"));
    return row && QString::number(row->status.khz, 'f', 1) == shown &&
           row->status.band == QStringLiteral("80m");
  }));

  // PC2 ends: offline in the window.
  pc2->sync->stop();
  ASSERT_TRUE(WaitFor([&] {
    return window->table()->rowCount() == 2 && window->table()->item(1, 8)->text() == QStringLiteral("offline");
  }));

  // The broker goes: the status row says so in a few words, the reason is in
  // its tooltip and in the window, and the status line keeps its room.
  broker->stop();
  ASSERT_TRUE(WaitFor([&] { return team.statusLabel()->text() == QStringLiteral("Netzwerk: nicht verbunden"); }))
      << team.statusLabel()->text().toStdString();
  EXPECT_EQ(team.statusLabel()->toolTip(), QStringLiteral("Team OE3ABC-2026, Station PC1\nVerbindung verloren"));
  EXPECT_TRUE(WaitFor([&] {
    return window->info()->text() == QStringLiteral("Team OE3ABC-2026, nicht verbunden: Verbindung verloren");
  })) << window->info()->text().toStdString();
  EXPECT_EQ(window->table()->item(0, 8)->text(), QStringLiteral("offline"));
}

TEST_F(TeamWindowTest, TheSettingsDialogAndItsConnectionTest) {
  startShared();
  NetzwerkDialog dialog(s, form.get());
  auto* broker2 = dialog.findChild<QLineEdit*>(QStringLiteral("broker"));
  ASSERT_NE(broker2, nullptr);
  EXPECT_EQ(broker2->text(), broker->address());
  EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("team"))->placeholderText(),
            QStringLiteral("OE3ABC-2026 (Vorgabe)"));
  dialog.testConnection();
  EXPECT_EQ(dialog.testResult()->text(), QStringLiteral("Verbindung zum Broker hergestellt."));
  broker2->setText(QStringLiteral("127.0.0.1:%1").arg(FreeTcpPort()));
  dialog.testConnection();
  EXPECT_EQ(dialog.testResult()->text(), QStringLiteral("Keine Verbindung: Broker nicht erreichbar"));

  // A broker that is no host name is refused by OK; a good one is written.
  broker2->setText(QStringLiteral("pc1:x"));
  prompter.expect(QStringLiteral("Der Broker \"pc1:x\" ist ungültig: bitte Rechnername oder Rechnername:Port (Port 1 bis "
                                 "65535) angeben."),
                  Answer::Ok);
  dialog.accept();
  EXPECT_EQ(dialog.result(), 0);
  broker2->setText(QStringLiteral("pc1:1884"));
  dialog.findChild<QLineEdit*>(QStringLiteral("station"))->setText(QStringLiteral("PC7"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
  const TeamSettings written = ReadTeamSettings(s.settings);
  EXPECT_EQ(written.broker, QStringLiteral("pc1:1884"));
  EXPECT_EQ(written.station, QStringLiteral("PC7"));
  EXPECT_TRUE(written.active);
}

TEST_F(TeamWindowTest, WithoutAktivNothingChanges) {
  startWith({&team});
  type(QStringLiteral("OE3XYZ"));
  qobject_cast<QComboBox*>(form->field(EntryField::District))->setCurrentText(QStringLiteral("ES"));
  QTest::keyClick(form->field(EntryField::Call), Qt::Key_Return);
  ASSERT_EQ(s.store.Records.size(), 2u) << form->statusLine()->text().toStdString();
  EXPECT_EQ(team.sync(), nullptr);
  EXPECT_EQ(team.statusLabel(), nullptr);
  for (const QsoRecord& r : s.store.Records)
    EXPECT_TRUE(QString(r.Extra16).isEmpty() && QString(r.Extra17).isEmpty());
  EXPECT_FALSE(QFile::exists(TeamLog::DeletionsPath(s.store.FilePath)));
  EXPECT_FALSE(ReadBytes(s.settings.path()).contains("NETZWERK"));
}
