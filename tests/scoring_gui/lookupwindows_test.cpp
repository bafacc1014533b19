/*
 * Tests the call check and the partial-callsign lookup windows on their own, each built directly
 * over a Session that has a scripted prompter, a fake clock and a settings file in a temporary
 * folder. The fixture takes the main window's place. One lambda hands the call check the index of
 * the current record, another hands the lookup its LookupInput, and a third collects the call and
 * district that a double click picks. Each test changes those inputs, asks the session's window
 * registry for a refresh and waits until the window has run it. Window positions and colours are
 * written to the settings file and read back by a window opened later.
 */
#include "core/settingsfile.h"
#include "scoring/ui/dblog.h"
#include "scoring/ui/logtracker.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

struct LookupWindowsTest : ::testing::Test {
  ScriptedPrompter prompter;
  FakeClock clock;
  // Members are built in declaration order, so the prompter and clock exist before the session
  // that is given them.
  Session s{prompter, clock};
  TempFolder dir;
  // -1 stands for no current record; the call check then shows no cells.
  int current = -1;
  // Call OE on 40m SSB at 09:00, so the window's first refresh searches with OE alone.
  LookupInput input{QStringLiteral("OE"), QStringLiteral("40m"), QStringLiteral("SSB"), QStringLiteral("09:00")};
  std::vector<LookupPick> picks;

  // Each test gets a new fixture and temporary folder, so stored positions and colours never carry
  // over from one test to the next.
  void SetUp() override { s.settings = SettingsFile(dir.path(QStringLiteral("VelkaKDRZ.INI")), prompter); }

  // The call is copied before the record is moved into Append, because the order in which the two
  // arguments are evaluated is unspecified.
  void add(QsoRecord r) {
    const QString call = r.Call;
    s.store.Append(std::move(r), call);
  }
  QString setting(const char* key) const {
    return s.settings.ReadText(QStringLiteral("FensterPos"), QLatin1String(key));
  }

  // The window has no parent, and closing it deletes it, which the QPointer then reports as null.
  // The lambda is read on each refresh, so changing current and requesting a refresh shows another
  // record.
  QPointer<LogTracker> openTracker() {
    auto* w = new LogTracker(s, [this] { return current; });
    w->show();
    settle(w);
    return w;
  }
  QPointer<DBLog> openLookup() {
    auto* w = new DBLog(
        s, [this] { return input; }, [this](const LookupPick& p) { picks.push_back(p); });
    w->show();
    settle(w);
    return w;
  }
  // Fails the test if a refresh is still pending after about 100 ms of polling.
  template <typename W> static void settle(W* w) {
    for (int i = 0; i < 50 && w->refreshPending(); ++i)
      QTest::qWait(2);
    EXPECT_FALSE(w->refreshPending());
  }
  // The lookup's cells, row by row, with "=w" for the worked and "=n" for the
  // not-worked colour.
  std::string cells(DBLog* w) const {
    QStringList out;
    const LookupColours& c = w->colours();
    for (int r = 0; r < w->grid()->rowCount(); ++r)
      for (int col = 0; col < w->grid()->columnCount(); ++col)
        if (QTableWidgetItem* item = w->grid()->item(r, col)) {
          const QColor fg = item->foreground().color();
          // Colour values keep red in the lowest byte; the shifts and masks turn the worked value
          // back into a QColor.
          const QString mark = fg == QColor(c.worked & 0xFF, (c.worked >> 8) & 0xFF, (c.worked >> 16) & 0xFF)
                                   ? QStringLiteral("=w")
                                   : QStringLiteral("=n");
          out << item->text() + mark;
        }
    return out.join(QLatin1Char('|')).toStdString();
  }
  void search(DBLog* w, const char* call, const char* time = "09:00") {
    input.call = QString::fromLatin1(call);
    input.time = QString::fromLatin1(time);
    // The refresh goes through the session's registry, as the main window's requests do, and
    // settle waits for it to run.
    s.windows.requestRefresh(WindowId::DBLog);
    settle(w);
  }
};

// Builds call-check cells from (band row, column) pairs; every other cell stays false.
CallCheckCells Cells(std::initializer_list<std::pair<int, int>> marks) {
  CallCheckCells c{};
  for (auto [r, col] : marks)
    c[size_t(r)][size_t(col)] = true;
  return c;
}

} // namespace

TEST_F(LookupWindowsTest, CallCheckFollowsTheCurrentRow) {
  add(Qso("OE1ABC", 40, "AA", "09:15:00", "SSB")); // 0
  add(Qso("OE1ABC", 80, "AA", "14:02:00", "CW"));  // 1
  add(Qso("OE1ABCD", 30, "BB", "09:00:00", "CW")); // 2
  add(Qso("OE2XYZ", 40, "CC", "12:00:00", "SSB")); // 3
  current = 0;
  QPointer<LogTracker> w = openTracker();
  EXPECT_TRUE(s.windows.isOpen(WindowId::LogTracker));
  auto* grid = w->findChild<QTableWidget*>(QStringLiteral("checkGrid"));
  ASSERT_NE(grid, nullptr);
  // Columns are SSB and CW in the morning, then SSB and CW in the afternoon; rows are 40 m, 80 m
  // and 30 m.
  EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), QStringLiteral("SSB"));
  EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), QStringLiteral("CW"));
  EXPECT_EQ(grid->verticalHeaderItem(2)->text(), QStringLiteral("30m"));

  const struct {
    int record;
    const char* caption;
    CallCheckCells cells;
  } cases[] = {
      {1, "Check   OE1ABC", Cells({{0, 0}, {1, 3}})},
      {2, "Check   OE1ABCD", Cells({{2, 1}})}, // 30 m CW in the morning; not the QSOs of OE1ABC
      {3, "Check   OE2XYZ", Cells({{0, 2}})},  // 12:00 is afternoon
      {-1, "Check   OE2XYZ", Cells({})},       // no row: cleared, caption kept
  };
  for (const auto& c : cases) {
    current = c.record;
    s.windows.requestRefresh(WindowId::LogTracker);
    settle(w.data());
    EXPECT_EQ(w->windowTitle().toStdString(), c.caption) << c.record;
    EXPECT_EQ(w->shownCells(), c.cells) << c.record;
  }
  current = 0;
  s.windows.requestRefresh(WindowId::LogTracker);
  settle(w.data());
  // Record 0 (40 m SSB at 09:15) marks only row 0, column 0, with a bold check mark.
  EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("\u2713"));
  EXPECT_TRUE(grid->item(0, 0)->font().bold());
  EXPECT_TRUE(grid->item(0, 1)->text().isEmpty());

  w->move(30, 40);
  w->close();
  // The brief wait lets the deletion after close happen before the QPointer is checked.
  QTest::qWait(1);
  EXPECT_TRUE(w.isNull());
  EXPECT_FALSE(s.windows.isOpen(WindowId::LogTracker));
  // Positions are stored as fifteen times the pixel value: 30 becomes 450 and 40 becomes 600.
  EXPECT_EQ(setting("LogTrackerLeft"), QStringLiteral("450"));
  EXPECT_EQ(setting("LogTrackerTop"), QStringLiteral("600"));
  QPointer<LogTracker> again = openTracker();
  EXPECT_EQ(again->pos(), QPoint(30, 40));
  again->close();
}

TEST_F(LookupWindowsTest, LookupShowsMatchingCallsInTheirColours) {
  add(Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"));
  add(Qso("OE3KLM", 40, "ME", "08:40:00", "CW"));
  add(Qso("OE1XYZ", 80, "WI", "08:50:00", "CW"));
  QPointer<DBLog> w = openLookup();
  EXPECT_TRUE(s.windows.isOpen(WindowId::DBLog));
  // The first search ran with "OE" only: nothing, but the caption is the working one.
  EXPECT_EQ(w->grid()->rowCount(), 0);
  EXPECT_EQ(w->windowTitle(), LookupCaption(LookupColours{}, u"40m", u"SSB"));
  EXPECT_EQ(w->grid()->columnCount(), 5);
  // The width is in pixels: a width of 1900 in the fifteen-per-pixel unit gives 126.
  EXPECT_EQ(w->grid()->columnWidth(0), 1900 / 15);

  const struct {
    const char* call;
    const char* time;
    const char* cells;
  } cases[] = {
      {"OE3KL", "09:00", "OE3KLM  (KR)=w|OE3KLM  (ME)=n"}, // same call, two districts
      {"OE3KL", "13:00", "OE3KLM  (KR)=n|OE3KLM  (ME)=n"}, // afternoon
      {"3KL", "09:00", "OE3KLM  (KR)=w|OE3KLM  (ME)=n"},   //
      {"OE", "09:00", ""},                                 // OE alone
      {"OE3", "09:00", ""},                                // one character after OE
      {"XYZ", "09:00", "OE1XYZ  (WI)=n"},                  //
      {"QQQ", "09:00", ""},                                //
  };
  // A match is worked when there is a QSO on the input's band and mode in the same part of the
  // day. The KR QSO is 40 m SSB in the morning, the ME one was CW, and 13:00 falls in the
  // afternoon. The 3KL case shows that a call matches anywhere, not only at its start.
  for (const auto& c : cases) {
    search(w, c.call, c.time);
    EXPECT_EQ(cells(w), c.cells) << c.call << " " << c.time;
  }
  // 255 is pure red, because red sits in the lowest byte.
  EXPECT_EQ(w->colours().worked, 255);
  w->close();
}

TEST_F(LookupWindowsTest, ElevenPairsFillThreeRowsFromTheTopLeft) {
  // Eleven calls from OE1KABA to OE2KABK, whose digit runs 1 to 9 and then starts again, all match
  // KAB.
  for (int i = 0; i < 11; ++i)
    add(Qso(QStringLiteral("OE%1KAB").arg(i % 9 + 1) + QChar(u'A' + i), 80, "WI", "08:00:00", "CW"));
  QPointer<DBLog> w = openLookup();
  search(w, "KAB");
  // Five pairs fill each row from left to right: 5 + 5 + 1 gives three rows, and the sixth pair,
  // OE6KABF, opens row 1.
  ASSERT_EQ(w->grid()->rowCount(), 3);
  EXPECT_EQ(w->grid()->item(0, 0)->text(), QStringLiteral("OE1KABA  (WI)"));
  EXPECT_EQ(w->grid()->item(1, 0)->text(), QStringLiteral("OE6KABF  (WI)"));
  EXPECT_EQ(w->grid()->item(2, 0)->text(), QStringLiteral("OE2KABK  (WI)"));
  EXPECT_EQ(w->grid()->item(2, 1), nullptr);
  // The main window empties the grid for three characters or fewer.
  w->clearGrid();
  EXPECT_EQ(w->grid()->rowCount(), 0);
  w->close();
}

TEST_F(LookupWindowsTest, DoubleClickHandsCallAndDistrictOn) {
  add(Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"));
  QPointer<DBLog> w = openLookup();
  search(w, "OE3KL");
  QTableWidget* g = w->grid();
  const QRect cell = g->visualRect(g->model()->index(0, 0));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].call, QStringLiteral("OE3KLM"));
  EXPECT_EQ(picks[0].district, QStringLiteral("KR"));
  // An empty cell hands nothing on.
  const QRect empty = g->visualRect(g->model()->index(0, 3));
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, empty.center());
  QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, empty.center());
  EXPECT_EQ(picks.size(), 1u);
  w->close();
}

TEST_F(LookupWindowsTest, ColourMenuChangesAndStoresTheColours) {
  add(Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"));
  QPointer<DBLog> w = openLookup();
  search(w, "OE3KL");
  QMenu* menu = w->colourMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), QStringLiteral("Farbe"));
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 3);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Hintergrundfarbe"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Farbe gearbeitetes Call"));
  EXPECT_EQ(actions[2]->text(), QStringLiteral("Farbe nicht gearbeitetes Call"));

  // The dialog works in RGB, but the stored value read back below has its bytes swapped, so yellow
  // 0xFFFF00 is kept as 0x00FFFF.
  prompter.expectColour(0xFFFF00); // yellow
  actions[0]->trigger();
  EXPECT_TRUE(w->grid()->styleSheet().contains(QStringLiteral("#ffff00"))) << w->grid()->styleSheet().toStdString();

  // The worked colour also takes a name, which the caption shows in upper case.
  prompter.expectColour(0x0000FF).expectInput(QStringLiteral("blau"));
  actions[1]->trigger();
  settle(w.data());
  EXPECT_EQ(w->grid()->item(0, 0)->foreground().color(), QColor(0, 0, 255));
  EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("BLAU=gearbeitet")));
  // -1 cancels the dialog, so the not-worked colour stays at the 65280 read back below.
  prompter.expectColour(-1);
  actions[2]->trigger();
  w->close();

  // A window opened later reads them back.
  QPointer<DBLog> again = openLookup();
  // Blue 0x0000FF, chosen in the dialog, is stored as 0xFF0000.
  EXPECT_EQ(again->colours().worked, 0xFF0000);
  EXPECT_EQ(again->colours().workedName, QStringLiteral("BLAU"));
  EXPECT_EQ(again->colours().background, 0x00FFFF);
  EXPECT_EQ(again->colours().notWorked, 65280);
  again->close();
}

TEST_F(LookupWindowsTest, LookupGeometryKeys) {
  QPointer<DBLog> w = openLookup();
  const int width = w->width();
  w->move(60, 75);
  w->resize(width + 200, 300);
  EXPECT_EQ(w->width(), width); // the width stays fitted to the grid
  w->close();
  // 60, 75 and 300 pixels are stored as 900, 1125 and 4500.
  EXPECT_EQ(setting("DBLogLeft"), QStringLiteral("900"));
  EXPECT_EQ(setting("DBLogTop"), QStringLiteral("1125"));
  EXPECT_EQ(setting("DBLogHeight"), QStringLiteral("4500"));
  EXPECT_FALSE(s.windows.isOpen(WindowId::DBLog));

  QPointer<DBLog> again = openLookup();
  EXPECT_EQ(again->pos(), QPoint(60, 75));
  EXPECT_EQ(again->height(), 300);
  again->close();

  // A height below the designed one, or beyond the screen, is not taken.
  for (const char* stored : {"150", "9999999"}) {
    s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("DBLogHeight"), QLatin1String(stored));
    QPointer<DBLog> w2 = openLookup();
    EXPECT_EQ(w2->height(), DBLog::kDesignHeight) << stored;
    w2->close();
  }
}

// Opening, refreshing and resizing either window leaves the keyboard in the
// field that has it; a click into the lookup grid takes it.
TEST_F(LookupWindowsTest, WindowsNeverTakeTheKeyboard) {
  add(Qso("OE3KLM", 40, "KR", "08:30:00", "SSB"));
  // A plain window with one line edit takes the place of the main window's entry line.
  QWidget main;
  auto* field = new QLineEdit(&main);
  (new QVBoxLayout(&main))->addWidget(field);
  main.show();
  main.activateWindow();
  field->setFocus();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  ASSERT_EQ(QApplication::focusWidget(), field);
  auto keyboardInField = [&] {
    QTest::qWait(20);
    return QApplication::activeWindow() == &main && QApplication::focusWidget() == field;
  };

  current = 0;
  QPointer<LogTracker> tracker = openTracker();
  EXPECT_TRUE(keyboardInField()) << "opening the call check";
  QPointer<DBLog> lookup = openLookup();
  EXPECT_TRUE(keyboardInField()) << "opening the lookup";

  // Typing goes to the field that has the keyboard, and the lookup follows.
  for (const char* text : {"OE3", "K", "L"}) {
    QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(text));
    // The field's text is copied into the lookup input by hand before each refresh.
    input.call = field->text();
    s.windows.requestRefresh(WindowId::DBLog);
    s.windows.requestRefresh(WindowId::LogTracker);
    settle(lookup.data());
    settle(tracker.data());
    EXPECT_TRUE(keyboardInField()) << "typing " << text;
  }
  EXPECT_EQ(field->text(), QStringLiteral("OE3KL"));
  // At 09:00 on 40 m SSB the OE3KLM QSO counts as worked.
  EXPECT_EQ(cells(lookup), "OE3KLM  (KR)=w");
  lookup->resize(lookup->width(), 400);
  EXPECT_TRUE(keyboardInField()) << "resizing";

  // Hidden and shown again (as with the main window minimised and restored).
  lookup->hide();
  lookup->show();
  EXPECT_TRUE(keyboardInField()) << "showing again";

  // A click into the lookup grid takes the keyboard.
  QTest::qWait(1100);
  lookup->activateWindow();
  // After a click near the grid's top-left corner, the lookup window is active and its grid has
  // the keyboard.
  QTest::mouseClick(lookup->grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  QTest::qWait(20);
  EXPECT_EQ(QApplication::activeWindow(), lookup.data());
  EXPECT_EQ(QApplication::focusWidget(), lookup->grid());
  tracker->close();
  lookup->close();
}
