#pragma once

// How a subsystem plugs into the main window.
//
// The main window holds the entry line, the log grid and the menu frame: every
// menu entry of the program exists there from the start, with its caption, its
// shortcut and its place, disabled until a subsystem binds a command to it.
// A subsystem's ui/ folder provides one `MainWindowExtension`; src/app/main.cpp
// hands all of them to the main window, which calls attach() once before its
// start-up. In attach() the extension binds its menu commands (`MenuCommand`),
// registers its secondary windows (`SecondaryWindow`) and connects to the
// host's signals. The main window includes no other subsystem's ui/ header.

#include "core/windowregistry.h"
#include "session/entryfield.h"
#include "session/session.h"

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vk {

// A command bound to a menu entry of the frame, found by its caption in the
// menu bar or in the grid's pop-up menu ("&Bearbeiten", "&Löschen"). The state
// functions are asked each time the menu opens and after every command.
struct MenuCommand {
  QString caption; // the entry's caption, "&" included
  std::function<void()> run;
  std::function<bool()> isEnabled; // empty: enabled
  std::function<bool()> isVisible; // empty: visible
  std::function<bool()> isChecked; // empty: not checkable
  QKeySequence shortcut;           // empty: the frame's shortcut for the entry
};

// A secondary window toggled from "&Fenster": the frame owns the toggle (its
// caption and shortcut come from the frame's table for the id), the check mark,
// the reopen at start (key WindowSettingsKey(id) of "Einstellungen"), the close
// at exit, hiding while the main window is minimised and "Reset Fenster
// Pos+Größe". The window itself registers with Session::windows (open flag and
// one-shot refresh) while it is loaded and stores its own position keys.
struct SecondaryWindow {
  WindowId id;
  // Makes the loaded window (a top-level widget that deletes itself when it is
  // closed: Qt::WA_DeleteOnClose). The frame shows it without taking the focus.
  std::function<QWidget*()> create;
  // Told before the window is closed together with the main window (optional).
  std::function<void(QWidget*)> closingWithMain;
};

// A key pressed in a field of the entry line, as a hook sees it before the
// field does.
struct EntryKeyPress {
  int key = 0; // a Qt::Key
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat = false;
  EntryField field = EntryField::None;
};

// What the main window offers to the subsystems.
class MainWindowHost : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;
  ~MainWindowHost() override = default;

  virtual Session& session() = 0;
  // The main window, as the parent of dialogs and windows.
  virtual QWidget* mainWidget() = 0;

  // --- menus and windows ------------------------------------------------------
  virtual void addCommand(MenuCommand command) = 0;
  virtual void addWindow(SecondaryWindow window) = 0;
  // The loaded window of that id, or null.
  virtual QWidget* window(WindowId id) const = 0;
  // The toggle of "&Fenster", as the menu entry does it.
  virtual void toggleWindow(WindowId id) = 0;
  // Re-reads every command's enabled, visible and checked state.
  virtual void updateCommandStates() = 0;

  // --- the log grid -----------------------------------------------------------
  // Record indices (into session().store.Records) in the order the grid shows them.
  virtual std::vector<int> displayOrder() const = 0;
  // The record index of the grid's current row, or -1.
  virtual int currentRecord() const = 0;
  // After the store was replaced or changed in place: refills the grid from the
  // store, recounts the tallies, asks the open windows for a refresh, shows the
  // own station of the log and keeps the last row in view.
  virtual void logReloaded() = 0;
  // After records were changed in place or marked deleted (edit, delete; the
  // tallies are already counted): rewrites the rows from their records in the
  // order the grid shows them, drops the rows of deleted records, keeps the
  // sort and the current record and asks the open windows for a refresh.
  virtual void recordsChanged() = 0;
  // After records another program made were merged into the store (added,
  // changed, deleted): refills the grid from the store and recounts the
  // tallies like logReloaded(), but keeps what the operator looks at: the
  // sort, the current record and the scrolling (a grid scrolled to its end
  // follows the new rows), and asks the open windows for a refresh.
  virtual void recordsMerged() = 0;
  // After the open log was changed (edit, delete, import): the one-second
  // backup and the additional backup, as after an accepted QSO.
  virtual void scheduleBackups() = 0;

  // --- the entry line ---------------------------------------------------------
  virtual QString entryText(EntryField field) const = 0;
  // Sets a field's text without running its reactions (band and mode: the
  // list entry of that text).
  virtual void setEntryText(EntryField field, const QString& text) = 0;
  // Chooses band or mode as the operator does (runs the band or mode reaction,
  // which emits bandChosen/modeChosen).
  virtual void chooseBand(int index) = 0;
  virtual void chooseMode(int index) = 0;
  // The rig moved to this band or mode: the entry line shows it and the
  // bandChosen/modeChosen listeners hear of it, but the focus and every text
  // the operator typed stay (reports still at the old mode's default take the
  // new one); the dupe warning follows the new band or mode.
  virtual void followBand(int index) = 0;
  virtual void followMode(int index) = 0;
  // Puts the keyboard into a field of the entry line.
  virtual void focusEntryField(EntryField field) = 0;
  // Whether the operator typed into the field since the entry line was last
  // emptied (a district the dupe check filled in was not typed).
  virtual bool fieldTyped(EntryField field) const = 0;
  // Gives the keyboard back to the callsign field, cursor at the end.
  virtual void focusCallField() = 0;
  // Empties callsign, note and district, restores the reports, restarts the
  // clock (as after an accepted QSO).
  virtual void resetEntryLine() = 0;
  // Runs the acceptance as Enter does; true when a QSO was logged.
  virtual bool acceptEntryLine() = 0;
  // Shows a text in the status line below the entry line.
  virtual void showStatus(const QString& text) = 0;
  // Puts a small widget at the end of the status row (the main window takes it).
  virtual void addStatusWidget(QWidget* widget) = 0;
  // Puts a row right under the entry line (the main window takes it).
  virtual void addEntryBar(QWidget* widget) = 0;
  // After the station data were saved: operator list, own-station display,
  // backups.
  virtual void stationDataChanged() = 0;

  // --- hooks of acceptance and the timers --------------------------------------
  // kHz from the frequency window for the band's list index (when it has one).
  virtual void setFrequencySource(std::function<std::optional<float>(int bandIndex)> source) = 0;
  // The kHz a QSO logged now would get from the frequency window for the entry
  // line's band; nullopt when the window gives none (it is closed, say).
  virtual std::optional<float> entryFrequencyKhz() const = 0;
  // The map and the multiplier table at acceptance (when they are open).
  virtual void setFillDistrict(std::function<void(const QString& code)> fill) = 0;
  virtual void setGridCellColor(std::function<void(const QString& code, int state, const QString& prefix)> f) = 0;
  // Sees every key pressed in the entry line first; returning true swallows
  // it (the field and the window then do nothing with it).
  virtual void setEntryKeyHook(std::function<bool(const EntryKeyPress&)> hook) = 0;
  // The log submission of the countdown and of the exit on 1 May.
  virtual void setSubmitLog(std::function<void()> submit) = 0;
  // The message panel of the main window (shown with a text, hidden with an empty one).
  virtual void setMessagePanel(const QString& text) = 0;
  // Runs during start-up once the data folder is prepared, before the district
  // table is loaded and the main window shows (the update window). Returning
  // false ends the program there.
  virtual void setStartUpCheck(std::function<bool()> check) { (void)check; }

signals:
  // The callsign field's text changed (typing, paste, reset).
  void callTextChanged(const QString& text);
  // The band or mode reaction ran (index into the list).
  void bandChosen(int index);
  void modeChosen(int index);
  // The grid's current row changed; the record index or -1.
  void currentRecordChanged(int record);
  // A QSO was accepted and written; its record index.
  void qsoAccepted(int record);
  // The grid was refilled from the store (another log, a bulk change, ...).
  void gridRefilled();
  // The start-up has finished (log loaded, windows reopened).
  void started();
};

// One subsystem's contribution to the main window.
class MainWindowExtension {
public:
  virtual ~MainWindowExtension() = default;
  virtual void attach(MainWindowHost& host) = 0;
};

} // namespace vk
