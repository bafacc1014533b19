/*
 * Tests the log chooser LogNewOpen in its StartUp and Open modes, the backup settings window
 * SichernEinstellungen, and the OpenBackupFolder command. LogSession supplies a session on a
 * temporary folder, with its settings, clock and a scripted prompter that answers message boxes
 * and counts beeps. The fixture writes three logs (a, b and c), builds the dialog with a callback
 * that counts its runs and forwards to the replaceable stationLog, and finds child widgets by
 * object name. Tests click, double-click or press keys and then check result(), chosen(), the
 * listing and the stored settings.
 */
#include "logmgmt/lognewopen_logic.h"
#include "logmgmt/ui/logcommands_ui.h"
#include "logmgmt/ui/lognewopen.h"
#include "logmgmt/ui/sicherneinstellungen.h"
#include "support/logsession.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// A double click as the window system delivers it: press, release, then the
// double-click event.
void DoubleClick(QListWidget* files, int row) {
  // visualItemRect is in viewport coordinates, so the clicks go to the viewport at the item's
  // centre.
  const QPoint at = files->visualItemRect(files->item(row)).center();
  QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

struct LogDialogWindowTest : ::testing::Test {
  LogSession t;
  std::unique_ptr<LogNewOpen> d;
  // stationLogRuns counts the calls of the callback given to the dialog; the default stationLog
  // returns no log, and NewLogClosesOnlyWhenTheLogWasSaved shows that the dialog then stays open.
  int stationLogRuns = 0;
  std::function<std::optional<QString>()> stationLog = [] { return std::optional<QString>(); };

  void SetUp() override {
    for (const char* name : {"a.VKDRZ", "b.VKDRZ", "c.VKDRZ"})
      t.writeLog(QString::fromLatin1(name));
  }
  // Replacing d destroys any earlier dialog, so a test can reopen in a loop; the callback captures
  // this, so a stationLog assigned later still takes effect.
  void open(LogDialogMode mode) {
    d = std::make_unique<LogNewOpen>(t.session, mode, nullptr, [this] {
      ++stationLogRuns;
      return stationLog();
    });
    d->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.get()));
    QCoreApplication::processEvents();
  }
  // A missing name is reported through EXPECT, and null is still returned to the caller.
  template <typename T> T* child(const char* name) const {
    T* c = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  void click(const char* name) {
    QCoreApplication::processEvents();
    QTest::mouseClick(child<QWidget>(name), Qt::LeftButton);
  }
  QListWidget* list() const { return child<QListWidget>("File1"); }
  QStringList listed() const {
    QStringList names;
    for (int i = 0; i < list()->count(); ++i)
      names << list()->item(i)->text();
    return names;
  }
  // The selection is cleared first, so exactly the given rows end up selected.
  void select(std::initializer_list<int> rows) {
    list()->clearSelection();
    for (int r : rows)
      list()->item(r)->setSelected(true);
  }
};

} // namespace

// The stored last log "b.VKDRZ" shows in Label2; Command5 shows Frame1 and widens the dialog, and
// a second click restores the exact collapsed width.
TEST_F(LogDialogWindowTest, StartUpModeOffersEverythingAndTheExtendedFrame) {
  WriteLastLogName(t.session, "b.VKDRZ");
  open(LogDialogMode::StartUp);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("VelkaKDRW"));
  EXPECT_EQ(listed(), QStringList({"a.VKDRZ", "b.VKDRZ", "c.VKDRZ"}));
  EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("b.VKDRZ"));
  EXPECT_TRUE(child<QLabel>("Label1")->text().startsWith("Bestehende Kontest-Logs in\n"));
  EXPECT_EQ(list()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_TRUE(child<QPushButton>("Command4")->isEnabled());

  auto* toggle = child<QPushButton>("Command5");
  EXPECT_EQ(toggle->text(), QStringLiteral(">>"));
  EXPECT_FALSE(child<QGroupBox>("Frame1")->isVisible());
  const int collapsed = d->width();
  click("Command5");
  QCoreApplication::processEvents();
  EXPECT_EQ(toggle->text(), QStringLiteral("<<"));
  EXPECT_TRUE(child<QGroupBox>("Frame1")->isVisible());
  EXPECT_GT(d->width(), collapsed);
  click("Command5");
  QCoreApplication::processEvents();
  EXPECT_FALSE(child<QGroupBox>("Frame1")->isVisible());
  EXPECT_EQ(d->width(), collapsed);
}

// Open mode disables Command4 and hides the frame toggle Command5.
TEST_F(LogDialogWindowTest, OpenModeOnlyOpens) {
  open(LogDialogMode::Open);
  EXPECT_FALSE(child<QPushButton>("Command4")->isEnabled());
  EXPECT_FALSE(child<QPushButton>("Command5")->isVisible());
}

// A double click on row 2 accepts with c.VKDRZ and stores that name as LastLogFile under "Pathe".
TEST_F(LogDialogWindowTest, DoubleClickOpensTheEntry) {
  open(LogDialogMode::Open);
  DoubleClick(list(), 2);
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(d->chosen(), std::optional<QString>("c.VKDRZ"));
  EXPECT_EQ(t.setting("Pathe", "LastLogFile"), QStringLiteral("c.VKDRZ"));
}

TEST_F(LogDialogWindowTest, EnterOpensTheSelectedEntryAsTheDoubleClickDoes) {
  // Both Return and Enter must behave like the double click; the dialog is reopened for each key
  // because the first key closes it.
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    open(LogDialogMode::Open);
    list()->setCurrentRow(1);
    QTest::keyClick(list(), key);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->chosen(), std::optional<QString>("b.VKDRZ"));
  }
  // Nothing selected yet: Enter opens nothing.
  open(LogDialogMode::Open);
  // Row -1 leaves no current item, so Enter has nothing to open and the dialog stays.
  list()->setCurrentRow(-1);
  QTest::keyClick(list(), Qt::Key_Return);
  EXPECT_TRUE(d->isVisible());
  EXPECT_FALSE(d->chosen());
}

// With no last log, clicking Label2 adds exactly one beep and keeps the dialog; once a last log is
// written, the same click opens it.
TEST_F(LogDialogWindowTest, LastUsedFieldOpensOrBeeps) {
  open(LogDialogMode::StartUp);
  const int beeps = t.prompter.beeps; // the settings reads beep while no settings file exists
  click("Label2");
  EXPECT_EQ(t.prompter.beeps, beeps + 1);
  EXPECT_TRUE(d->isVisible());

  WriteLastLogName(t.session, "a.VKDRZ");
  open(LogDialogMode::StartUp);
  click("Label2");
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->chosen(), std::optional<QString>("a.VKDRZ"));
}

// LastLogOpen set to "-1" makes the dialog choose the last log as soon as it is shown; the short
// wait lets that happen.
TEST_F(LogDialogWindowTest, LastLogOpenChoosesAtOnceWhenShown) {
  WriteLastLogName(t.session, "b.VKDRZ");
  t.setSetting("Einstellungen", "LastLogOpen", "-1");
  d = std::make_unique<LogNewOpen>(t.session, LogDialogMode::Open);
  d->show();
  QTest::qWait(20);
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->chosen(), std::optional<QString>("b.VKDRZ"));
}

// With LastLogOpen on and no last log, the dialog beeps once on show and once after the callback
// returns no log; a later WindowActivate event adds no beep.
TEST_F(LogDialogWindowTest, LastLogOpenWithAnEmptyFieldBeepsOnShowAndAfterTheSettingsWindow) {
  t.setSetting("Einstellungen", "LastLogOpen", "-1");
  t.clock.set(QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
  open(LogDialogMode::StartUp);
  QTest::qWait(20);
  EXPECT_EQ(t.prompter.beeps, 1);
  EXPECT_TRUE(d->isVisible());
  click("Command4");
  EXPECT_EQ(stationLogRuns, 1);
  EXPECT_EQ(t.prompter.beeps, 2);
  // Message boxes do not count as leaving the window.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(d.get(), &activate);
  QTest::qWait(20);
  EXPECT_EQ(t.prompter.beeps, 2);
}

// Renaming a.VKDRZ to "umbenannt" adds the .VKDRZ ending and re-sorts the list; deleting three
// rows stops at the first Cancel, so b is deleted, c is kept and umbenannt is never asked about.
TEST_F(LogDialogWindowTest, RenameAndDeleteThroughTheFrame) {
  open(LogDialogMode::StartUp);
  click("Command5");
  select({0});
  t.prompter.expectInput(QStringLiteral("umbenannt"), "Namen für das Log eingeben/ändern");
  click("Command1");
  EXPECT_EQ(listed(), QStringList({"b.VKDRZ", "c.VKDRZ", "umbenannt.VKDRZ"}));

  select({0, 1, 2});
  t.prompter.expect("Möchtest du das Log\nb.VKDRZ\nwirklich löschen?", Answer::Yes);
  t.prompter.expect("Möchtest du das Log\nc.VKDRZ\nwirklich löschen?", Answer::Cancel);
  click("Command2");
  EXPECT_EQ(listed(), QStringList({"c.VKDRZ", "umbenannt.VKDRZ"}));
}

// a.VKDRZ already exists on the stick; answering No keeps its content "older", so only c.VKDRZ is
// copied and the count message reports 1.
TEST_F(LogDialogWindowTest, CopyThroughTheFrame) {
  const QString target = t.dir.path("stick");
  ASSERT_TRUE(QDir().mkpath(target));
  t.dir.write("stick/a.VKDRZ", "older");
  open(LogDialogMode::StartUp);
  click("Command5");
  select({0, 2});
  t.prompter.expectFolder(target);
  t.prompter.expect("Datei existiert bereits. Überschreiben?", Answer::No);
  t.prompter.expect("Es wurde(n) '1' Datei(en) Kopiert", Answer::Ok);
  click("Command3");
  EXPECT_TRUE(QFileInfo::exists(target + "/c.VKDRZ"));
  EXPECT_EQ(ReadBytes(target + "/a.VKDRZ"), QByteArray("older"));
}

// The first callback run returns no log and the dialog stays; the second writes neu.VKDRZ and
// returns it, so the dialog closes with that choice and Label2 shows the new name.
TEST_F(LogDialogWindowTest, NewLogClosesOnlyWhenTheLogWasSaved) {
  t.clock.set(QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
  open(LogDialogMode::StartUp);
  click("Command4");
  EXPECT_EQ(stationLogRuns, 1);
  EXPECT_TRUE(d->isVisible());

  stationLog = [this] {
    t.writeLog("neu.VKDRZ");
    return std::optional<QString>("neu.VKDRZ");
  };
  click("Command4");
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(d->chosen(), std::optional<QString>("neu.VKDRZ"));
  EXPECT_EQ(child<QLabel>("Label2")->text(), QStringLiteral("neu.VKDRZ"));
}

// The last log already holds a QSO, so Command4 asks whether to continue it; Yes opens it without
// running the callback.
TEST_F(LogDialogWindowTest, SameDayQuestionYesOpensTheLastLogWithoutASettingsWindow) {
  t.writeLog("heute.VKDRZ", Header(), {Qso("OE3ABC", 80, "WI", "06:00:00")});
  WriteLastLogName(t.session, "heute.VKDRZ");
  open(LogDialogMode::StartUp);
  t.prompter.expect(SameDayQuestionText("heute.VKDRZ"), Answer::Yes, Icon::Information, Buttons::YesNoCancel);
  click("Command4");
  EXPECT_EQ(stationLogRuns, 0);
  EXPECT_EQ(d->chosen(), std::optional<QString>("heute.VKDRZ"));
}

// The timer fires inside MnOpenLog's modal loop; the dialog is found as the active modal widget or
// else among the visible top-level windows.
TEST_F(LogDialogWindowTest, OpenCommandWithTheRealDialog) {
  ASSERT_TRUE(ReloadLog(t.session, "a.VKDRZ"));
  // Double-click "b.VKDRZ" in the modal dialog once it is up.
  QTimer::singleShot(50, [] {
    auto* dialog = qobject_cast<LogNewOpen*>(QApplication::activeModalWidget());
    if (!dialog) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<LogNewOpen*>(w); candidate && candidate->isVisible())
          dialog = candidate;
    }
    // A failed ASSERT inside the lambda only returns from the lambda, not from the test.
    ASSERT_NE(dialog, nullptr);
    DoubleClick(dialog->findChild<QListWidget*>("File1"), 1);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "the double click did not close the dialog";
      // Rejecting ends the modal loop, so MnOpenLog returns and the test does not hang.
      dialog->reject();
    }
  });
  EXPECT_EQ(MnOpenLog(t.session, static_cast<QWidget*>(nullptr)), LogCommandResult::Reloaded);
  EXPECT_EQ(t.session.CurrentLogName, QStringLiteral("b.VKDRZ"));
}

// --- SichernEinstellungen -------------------------------------------------------------------

TEST(BackupSettingsWindow, TheLogsFolderIsRefusedAndTheTreeReturnsToTheDataFolder) {
  // Opening the logs folder is refused, the tree goes back to the normalised data folder, and
  // Text1 mirrors the current folder.
  LogSession t;
  SichernEinstellungen w(t.session);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  t.prompter.expect("Dieser Ordner ist nicht erlaubt!", Answer::Ok, Icon::Information);
  w.openFolder(t.session.folders.logsFolder);
  EXPECT_EQ(w.currentFolder(), BackupSettingsLogic::Normalised(t.session.folders.dataFolder));
  EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->text(), w.currentFolder());
}

// A click on the refused logs folder must leave the data folder as the single selected row, not
// the clicked one.
TEST(BackupSettingsWindow, AClickedRefusedFolderDoesNotStayHighlighted) {
  LogSession t;
  SichernEinstellungen w(t.session);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  auto* tree = w.findChild<QTreeView*>("Dir1");
  auto* model = qobject_cast<QFileSystemModel*>(tree->model());
  ASSERT_NE(model, nullptr);
  const QString data = BackupSettingsLogic::Normalised(t.session.folders.dataFolder);
  w.openFolder(data);
  const QModelIndex logs = model->index(BackupSettingsLogic::Normalised(t.session.folders.logsFolder));
  // The folder model reads the folders in the background.
  QTRY_VERIFY(tree->visualRect(logs).isValid() && !tree->visualRect(logs).isEmpty());

  t.prompter.expect("Dieser Ordner ist nicht erlaubt!", Answer::Ok, Icon::Information);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(logs).center());
  QCoreApplication::processEvents();
  EXPECT_EQ(w.currentFolder(), data);
  const QModelIndexList selected = tree->selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(model->filePath(selected[0]), data);
  EXPECT_EQ(w.findChild<QLineEdit*>("Text1")->text(), w.currentFolder());
}

// The new folder "Mai" is created and becomes current; OK then stores it with a trailing '/', both
// in the session and under "PATHE"/"SicherungsPath".
TEST(BackupSettingsWindow, NewFolderThenOkStoresIt) {
  LogSession t;
  const QString usb = t.dir.path("usb");
  ASSERT_TRUE(QDir().mkpath(usb));
  SichernEinstellungen w(t.session);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.openFolder(usb);
  t.prompter.expectInput(QStringLiteral("Mai"), "Bitte den Namen für den neuen Ordner eingeben");
  QTest::mouseClick(w.findChild<QPushButton*>("NewFolder"), Qt::LeftButton);
  EXPECT_TRUE(QFileInfo(usb + "/Mai").isDir());
  EXPECT_EQ(w.currentFolder(), BackupSettingsLogic::Normalised(usb + "/Mai"));
  // The point (6, 8) lies near the left edge of the check box, where its indicator is drawn.
  QTest::mouseClick(w.findChild<QCheckBox*>("Check1"), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
  QTest::mouseClick(w.findChild<QPushButton*>("Ok"), Qt::LeftButton);
  EXPECT_EQ(w.result(), QDialog::Accepted);
  EXPECT_TRUE(t.session.additionalBackupOn);
  EXPECT_EQ(t.session.additionalBackupFolder, w.currentFolder() + '/');
  EXPECT_EQ(t.setting("PATHE", "SicherungsPath"), w.currentFolder() + '/');
}

// An opener that succeeds is called once, with the backup folder; a failing one is retried after
// Retry, and Cancel then stops after two tries.
TEST(OpenBackupFolderCommand, OpensSicherungOrShowsTheErrorBox) {
  LogSession t;
  QStringList opened;
  OpenBackupFolder(t.session, [&](const QString& folder) {
    opened << folder;
    return true;
  });
  EXPECT_EQ(opened, QStringList{t.session.folders.backupFolder});

  t.prompter.expectErrorBox(Answer::Retry);
  t.prompter.expectErrorBox(Answer::Cancel);
  int tries = 0;
  OpenBackupFolder(t.session, [&](const QString&) {
    ++tries;
    return false;
  });
  EXPECT_EQ(tries, 2);
}
