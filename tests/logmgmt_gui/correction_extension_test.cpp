// Editing, deleting and the bulk change from the main window's grid and menus.
#include "entry/loggrid.h"
#include "logmgmt/ui/bearbeiten.h"
#include "logmgmt/ui/correctionextension.h"
#include "logmgmt/ui/zeitaendern.h"
#include "support/fixtures.h"
#include "support/mainwindowfixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace vk;
using namespace vk::test;

namespace {

// Runs `f` on the next modal window as soon as it is shown.
template <typename W> void WhenModal(std::function<void(W*)> f) {
  // Polls every 5 ms because the modal window's own event loop blocks the caller. Stopping the
  // timer before calling f keeps dialogs opened by f from triggering it again, and deleteLater
  // frees the heap timer.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, f] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      f(w);
    }
  });
  timer->start();
}

// The third QSO repeats OE1BBB with the dupe flag set, giving the tests one original and one dupe
// of the same call.
struct CorrectionExtensionTest : MainWindowFixture {
  CorrectionExtension ext;

  CorrectionExtensionTest() {
    writeLog({Qso("OE1BBB", 80, "WI", "05:10:00"), Qso("OE1AAA", 80, "WI", "05:20:00"),
              Qso("OE1BBB", 80, "WI", "05:30:00", "CW", 1), Qso("OE1CCC", 40, "ES", "05:40:00"),
              Qso("OE1DDD", 40, "ES", "05:50:00")});
  }

  void start() { startWith({&ext}); }
  // Matches the call in grid column 4 together with the dupe flag, so the original and its dupe
  // can be told apart. Returns -1 if no row matches.
  int rowOf(const QString& call, bool dupe = false) {
    const auto& rows = form->grid().rows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].cells[4] == call && rows[i].dupeRed == dupe)
        return int(i);
    return -1;
  }
  void select(int row) { form->gridView()->setCurrentIndex(form->gridView()->model()->index(row, 0)); }
  // Dupe rows get a "*", so one list checks both the order and the dupe marks.
  QStringList gridCalls() {
    QStringList calls;
    for (const GridRow& r : form->grid().rows())
      calls << r.cells[4] + (r.dupeRed ? "*" : "");
    return calls;
  }
  // Reads the file again from disk, so tests compare against what was written, not against memory.
  std::vector<QsoRecord> fileRecords() {
    LogStore back;
    EXPECT_EQ(ReadLogFile(back, s.store.FilePath, prompter, s.seps), ReadResult::Loaded);
    return back.Records;
  }
};

} // namespace

// Editing in a call-sorted grid keeps the sort and the row's position. The file is read in its own
// order, where OE1CCC is record 3.
TEST_F(CorrectionExtensionTest, DoubleClickOpensTheRowAndTheSavedCallShowsInGridAndFile) {
  start();
  form->grid().sort(kCallAsc);
  const int row = rowOf(QStringLiteral("OE1CCC"));
  select(row);
  WhenModal<Bearbeiten>([](Bearbeiten* w) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->field(EditField::Call))->text(), QStringLiteral("OE1CCC"));
    qobject_cast<QLineEdit*>(w->field(EditField::Call))->setText(QStringLiteral("OE1CCX"));
    QTest::mouseClick(w->okButton(), Qt::LeftButton);
  });
  QTableView* view = form->gridView();
  emit view->doubleClicked(view->model()->index(row, 4));
  // The sort stays, the edited row is rewritten in place and stays current.
  EXPECT_EQ(gridCalls(), QStringList({"OE1AAA", "OE1BBB", "OE1BBB*", "OE1CCX", "OE1DDD"}));
  EXPECT_EQ(form->gridView()->currentIndex().row(), row);
  EXPECT_EQ(fileRecords()[3].Call, QStringLiteral("OE1CCX"));
  EXPECT_EQ(form->focusWidget(), form->field(EntryField::Call));

  // A dupe row does not open.
  prompter.expectContaining(QStringLiteral("Als 'Dupe' geloggte QSO können nicht bearbeitet werden!"), Answer::Ok);
  const int dupeRow = rowOf(QStringLiteral("OE1BBB"), true);
  select(dupeRow);
  emit view->doubleClicked(view->model()->index(dupeRow, 4));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Deleting the 05:10 original of OE1BBB turns its 05:30 dupe into a normal QSO, with the dupe
// count at 0 and four valid QSOs.
TEST_F(CorrectionExtensionTest, DeletingTheOriginalInASortedGridPromotesTheDupe) {
  start();
  form->grid().sort(kTimeDesc);
  select(rowOf(QStringLiteral("OE1BBB")));
  prompter.expect(QStringLiteral("Soll dieser Eintrag wirklich gelöscht werden?"), Answer::Yes);
  form->menuAction(QStringLiteral("&Löschen"))->trigger();
  EXPECT_EQ(gridCalls(), QStringList({"OE1DDD", "OE1CCC", "OE1BBB", "OE1AAA"}));
  EXPECT_EQ(form->grid().sortMode(), kTimeDesc);
  const auto file = fileRecords();
  ASSERT_EQ(file.size(), 4u);
  EXPECT_EQ(file[1].QsoTime, QStringLiteral("05:30:00"));
  EXPECT_EQ(file[1].Status, kStatusNormal);
  EXPECT_EQ(s.tally.DupeCount, 0);
  EXPECT_EQ(s.tally.ValidQsoCount, 4);

  // No keeps everything.
  select(0);
  // Answering No leaves all four rows.
  prompter.expect(QStringLiteral("Soll dieser Eintrag wirklich gelöscht werden?"), Answer::No);
  form->menuAction(QStringLiteral("&Löschen"))->trigger();
  EXPECT_EQ(form->grid().rowCount(), 4);
}

// A range from row 1 to row 3 with one hour shifts 05:20, 05:30 and 05:40 to 06:20, 06:30 and
// 06:40, and rows 0 and 4 keep their times. Each message is scripted inside the modal window,
// before the click that shows it.
TEST_F(CorrectionExtensionTest, BulkShiftOfThreeQsosMovesExactlyThose) {
  start();
  WhenModal<ZeitAendern>([this](ZeitAendern* w) {
    w->option(BulkUnit::Hours)->click();
    prompter.expect(ChooseStartText(), Answer::Ok).expect(ChooseEndNowText(), Answer::Ok);
    w->rangeCheck()->setChecked(true);
    w->onRowClicked(1);
    w->onRowClicked(3);
    w->valueCombo()->setEditText(QStringLiteral("1"));
    prompter.expect(ApplyQuestionText(), Answer::Yes).expect(AppliedText(), Answer::Ok);
    QTest::mouseClick(w->applyButton(), Qt::LeftButton);
    prompter.expect(SaveQuestionText(), Answer::Yes);
    QTest::mouseClick(w->saveButton(), Qt::LeftButton);
  });
  form->menuAction(QStringLiteral("Log nachträglich &ändern"))->trigger();
  const auto file = fileRecords();
  const char* times[] = {"05:10:00", "06:20:00", "06:30:00", "06:40:00", "05:50:00"};
  for (size_t i = 0; i < 5; ++i)
    EXPECT_EQ(file[i].QsoTime, QString::fromLatin1(times[i])) << i;
  EXPECT_EQ(s.store.Records[2].QsoTime, QStringLiteral("06:30:00"));
  // The grid shows the shifted time in the system's short time format.
  EXPECT_EQ(form->grid().rows()[3].cells[1], ShortDateTimeFormat::FromSystem().time(QTime(6, 40)));
  EXPECT_TRUE(form->windowTitle().contains(QStringLiteral("t.VKDRZ")));
}
