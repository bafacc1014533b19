/*
 * Builds the menu bar and the grid's pop-up menu, binds the commands and windows that other
 * subsystems register, and manages the secondary windows and the main window's geometry. Most
 * entries start disabled. addCommand finds an entry by its caption and keeps it in m_commands.
 * updateCommandStates then refreshes its enabled, visible and checked state from the command's
 * callbacks whenever a menu is about to show, a command has run or the grid menu opens. Each
 * window has a slot in m_windows holding its menu toggle, its registration from addWindow and,
 * once created, its widget. buildMenus must run before addWindow, which uses the toggle it
 * creates.
 */
#include "entry/ui/hauptform.h"

#include "core/contest.h"
#include "core/ui/desktop.h"
#include "entry/ui/hauptform_p.h"
#include "entry/ui/hauptformhost.h"
#include "entry/ui/loggridmodel.h"

#include <QApplication>
#include <QEvent>
#include <QMenuBar>
#include <QPointer>

namespace vk {

using namespace hauptform;

namespace {

// The secondary windows of "&Fenster": caption, shortcut, and the position
// that "Reset Fenster Pos+Größe" gives them (twips) with its keys.
struct WindowFrameEntry {
  WindowId id;
  const char* caption;
  int shortcut; // a Qt::Key, 0 for none
  const char* topKey;
  const char* leftKey;
  // Default position in twips, written under topKey and leftKey by resetWindowPositions.
  int top;
  int left;
};

const std::array<WindowFrameEntry, kWindowCount>& WindowFrame() {
  // One entry per WindowId, in the order of the Fenster menu. The table is built once, on first
  // use, and shared by buildMenus and resetWindowPositions.
  static const std::array<WindowFrameEntry, kWindowCount> frame = {{
      {WindowId::BZKarte, "Bezirke &Karte", Qt::Key_F5, "BZKarteTop", "BZKarteLeft", 0, 10},
      {WindowId::GridKarte, "Multiplikatoren &Tabelle", Qt::Key_F6, "BZGridTop", "BZGridLeft", 6409, 78},
      {WindowId::FrequenzForm, "&Frequenz Einstellung", Qt::Key_F7, "FrequenzTop", "FrequenzLeft", 2561, 5200},
      {WindowId::StatistikForm, "Ergebni&s", Qt::Key_F8, "StatistikTop", "StatistikLeft", 2327, 7436},
      {WindowId::LogTracker, "Rufzeichen &Check", Qt::Key_F9, "LogTrackerTop", "LogTrackerLeft", 2639, 2301},
      {WindowId::DBLog, "&Teilrufzeichen", Qt::Key_F12, "DBLogTop", "DBLogLeft", 468, 4446},
      {WindowId::TransceiverForm, "T&ransceiver Steuerung", 0, "TransceiverTop", "TransceiverLeft", 0, 0},
      {WindowId::Netzwerk, "&Netzwerk", 0, "NetzwerkTop", "NetzwerkLeft", 0, 7436},
  }};
  return frame;
}

} // namespace

// ---------------------------------------------------------------------------
// Menus

QAction* HauptForm::menuAction(const QString& caption) const {
  // Returns the first action whose text equals the caption, mnemonic ampersand included, or null;
  // actions that head a submenu count too.
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == caption)
      return a;
  return nullptr;
}

void HauptForm::buildMenus() {
  QMenuBar* bar = menuBar();
  // Entries whose command comes from another subsystem stay disabled until it
  // is bound (addCommand).
  auto unbound = [](QAction* a) {
    a->setEnabled(false);
    return a;
  };

  QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
  unbound(file->addAction(QStringLiteral("&Neues Log")));
  unbound(file->addAction(QStringLiteral("Log &Öffnen")));
  unbound(file->addAction(QStringLiteral("Log &Drucken")));
  unbound(file->addAction(QStringLiteral("&Ordner 'Sicherung' Öffnen")));
  file->addSeparator();
  // Beenden closes the window, which goes through closeEvent and unload.
  connect(file->addAction(QStringLiteral("B&eenden")), &QAction::triggered, this, &QWidget::close);

  QMenu* settings = bar->addMenu(QStringLiteral("&Einstellungen"));
  unbound(settings->addAction(QStringLiteral("&Operator-Einstellungen")));
  unbound(settings->addAction(QStringLiteral("&Keyer...")));
  unbound(settings->addAction(QStringLiteral("&Netzwerk...")));
  QMenu* time = settings->addMenu(QStringLiteral("Ze&it"));
  QMenu* offsets = time->addMenu(QStringLiteral("&Zeit +/-"));
  // The offset actions work as a radio group by hand: chooseClockOffset checks the chosen one and
  // unchecks the rest.
  for (int i = 0; i < kClockOffsetEntries; ++i) {
    m_offset[size_t(i)] = offsets->addAction(ClockOffsetCaption(i));
    m_offset[size_t(i)]->setCheckable(true);
    connect(m_offset[size_t(i)], &QAction::triggered, this, [this, i] { chooseClockOffset(i); });
  }
  m_lockAction = time->addAction(QStringLiteral("&Datum/Zeit editierbar"));
  m_lockAction->setCheckable(true);
  connect(m_lockAction, &QAction::triggered, this, [this] {
    // The action's check state flipped already; act on the state before.
    const bool wasLocked = !m_lockAction->isChecked();
    setDateTimeLocked(!wasLocked);
  });
  m_manualAction = time->addAction(QStringLiteral("Datum/Zeit &manuell"));
  m_manualAction->setCheckable(true);
  connect(m_manualAction, &QAction::triggered, this, [this] {
    const bool wasManual = !m_manualAction->isChecked();
    setManualDateTime(!wasManual);
  });
  m_callPrefill = settings->addAction(QStringLiteral("&Callfeld 'OE' als Vorgabe"));
  m_callPrefill->setCheckable(true);
  // Switching the prefill off clears the callsign only while it still holds just the prefill.
  // Switching it on fills only an empty callsign, so a typed callsign is never overwritten.
  connect(m_callPrefill, &QAction::triggered, this, [this](bool on) {
    if (!on) {
      if (m_call->text() == kCallPrefill)
        m_call->clear();
    } else if (m_call->text().isEmpty()) {
      m_call->setText(kCallPrefill);
      m_call->setCursorPosition(m_call->text().size());
    }
    m_s.settings.WriteText(kSettings, QStringLiteral("CallVorgabe"), on ? QStringLiteral("-1") : QStringLiteral("0"));
  });
  m_extended = settings->addAction(QStringLiteral("Erweiterte &Eingabe"));
  m_extended->setCheckable(true);
  connect(m_extended, &QAction::triggered, this, [this] {
    // The row's current visibility, not the action's check state, decides the toggle. When the row
    // is hidden, the focus moves to the callsign in case the focused field was in it.
    setExtendedEntry(!m_secondRow->isVisibleTo(m_entryPanel));
    if (!m_secondRow->isVisibleTo(m_entryPanel))
      m_call->setFocus();
  });
  m_lastLogOpen = settings->addAction(QStringLiteral("Zuletzt geöffnetes Log beim Start &öffnen"));
  m_lastLogOpen->setCheckable(true);
  connect(m_lastLogOpen, &QAction::triggered, this, [this](bool on) {
    m_s.settings.WriteText(kSettings, QStringLiteral("LastLogOpen"), on ? QStringLiteral("-1") : QStringLiteral("0"));
  });
  m_countdownToggle = settings->addAction(QStringLiteral("Countdown Ein/Aus"));
  m_countdownToggle->setCheckable(true);
  connect(m_countdownToggle, &QAction::triggered, this, [this](bool on) {
    // The countdown shows or hides at once, and the choice is stored as -1 or 0.
    m_countdown->setVisible(on);
    m_s.settings.WriteText(kSettings, QStringLiteral("Countdown"), on ? QStringLiteral("-1") : QStringLiteral("0"));
  });
  unbound(settings->addAction(QStringLiteral("Zusätzliches &Sichern")));
  connect(settings->addAction(QStringLiteral("Reset Fenster Pos+Größe")), &QAction::triggered, this,
          &HauptForm::resetWindowPositions);

  QMenu* extras = bar->addMenu(QStringLiteral("E&xtras"));
  unbound(extras->addAction(QStringLiteral("Log nachträglich &ändern")));
  unbound(extras->addAction(QStringLiteral("&ADIF-Datei erzeugen")));
  unbound(extras->addAction(QStringLiteral("&Cabrillo-Datei erzeugen")));
  unbound(extras->addAction(QStringLiteral("Ca&brillo-Datei einsenden")));
  // Hidden until a subsystem binds it.
  unbound(extras->addAction(QStringLiteral("AD&IF-Datei importieren")))->setVisible(false);

  // The toggles of the secondary windows, in the menu's order, with the plain
  // command "&Bezirke Liste" after the map.
  QMenu* windows = bar->addMenu(QStringLiteral("&Fenster"));
  for (const WindowFrameEntry& w : WindowFrame()) {
    QAction* toggle = unbound(windows->addAction(QString::fromUtf8(w.caption)));
    if (w.shortcut)
      toggle->setShortcut(QKeySequence(w.shortcut));
    toggle->setCheckable(true);
    m_windows[size_t(w.id)].toggle = toggle;
    connect(toggle, &QAction::triggered, this, [this, toggle, id = w.id] {
      // Work from the state before the click.
      toggle->setChecked(!toggle->isChecked());
      // toggleWindow sets the final check state itself, depending on whether the window opened or
      // closed.
      toggleWindow(id);
    });
    // The plain "Bezirke Liste" entry comes straight after the map and has no slot in m_windows.
    if (w.id == WindowId::BZKarte)
      unbound(windows->addAction(QStringLiteral("&Bezirke Liste")));
  }

  QMenu* submit = bar->addMenu(QStringLiteral("Ein&reichen"));
  unbound(submit->addAction(QStringLiteral("Aktuelles Log ein&senden")));
  unbound(submit->addAction(QStringLiteral("Verbindungs&test zum Log-Server")));

  QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
  m_helpPdf = help->addAction(QStringLiteral("&Anleitung als pdf"));
  m_helpPdf->setShortcut(Qt::Key_F1);
  m_helpPdf->setVisible(false);
  connect(m_helpPdf, &QAction::triggered, this, [this] {
    // Without a PDF viewer the desktop would show nothing: say where the file is.
    if (m_services.hasPdfViewer && !m_services.hasPdfViewer()) {
      m_s.prompter->message(HelpWithoutPdfViewerText(m_s.folders.helpFile()), Icon::Information, Buttons::Ok);
      return;
    }
    if (m_services.openUrl)
      m_services.openUrl(m_s.folders.helpFile());
  });
  unbound(help->addAction(QStringLiteral("&Regeln")));
  unbound(help->addAction(QStringLiteral("Eingesendete Logs Anzeigen")));
  unbound(help->addAction(QStringLiteral("Auf &Updates prüfen")));
  unbound(help->addAction(QStringLiteral("&Info")));

  // Each top-level menu refreshes the bound commands' states just before it opens.
  for (QMenu* m : {file, settings, extras, windows, submit, help})
    connect(m, &QMenu::aboutToShow, this, &HauptForm::updateCommandStates);

  // The countdown lives in the menu bar as an action; its twenty spaces give it a width before
  // countdownTick writes any text, and it stays hidden until the Countdown option is on.
  m_countdown = bar->addAction(QString(20, QLatin1Char(' ')));
  m_countdown->setObjectName(QStringLiteral("MnZeitTimer"));
  m_countdown->setVisible(false);

  // The hidden pop-up of the grid.
  m_gridMenu = new QMenu(QStringLiteral("MnVersteckt"), this);
  unbound(m_gridMenu->addAction(QStringLiteral("&Löschen")));
  unbound(m_gridMenu->addAction(QStringLiteral("&Bearbeiten")));
  QMenu* sort = m_gridMenu->addMenu(QStringLiteral("Sortieren"));
  const std::pair<const char*, int> sorts[] = {
      {"nach Zeit aufsteigend", kTimeAsc},       {"nach Zeit absteigend", kTimeDesc},
      {"nach Rufzeichen aufsteigend", kCallAsc}, {"nach Rufzeichen absteigend", kCallDesc},
      {"nach Bezirk aufsteigend", kDistrictAsc}, {"nach Bezirk absteigend", kDistrictDesc},
  };
  for (const auto& [caption, mode] : sorts)
    connect(sort->addAction(QString::fromUtf8(caption)), &QAction::triggered, this, [this, m = mode] { sortGrid(m); });
}

void HauptForm::showGridMenu(const QPoint& pos) {
  const QModelIndex index = m_view->indexAt(pos);
  // A click beside the rows, or on an empty grid, shows no menu.
  if (!index.isValid() || m_grid.rowCount() == 0)
    return;
  m_view->setFocus();
  m_view->selectRow(index.row());
  // States are refreshed after the row is selected, so bound commands see the new selection.
  updateCommandStates();
  m_gridMenu->popup(m_view->viewport()->mapToGlobal(pos));
}

void HauptForm::sortGrid(int mode) {
  // After sorting, the view goes to the last row, as after a refill.
  m_grid.sort(mode);
  scrollToLastRow();
}

void HauptForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // The open secondary windows go and come back with the main window.
    for (WindowSlot& slot : m_windows)
      if (slot.widget)
        slot.widget->setVisible(!isMinimized());
    // The window keeps its size: a maximise (or full screen) from outside is undone.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
      QTimer::singleShot(0, this, [this] {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        keepLastRowInView();
      });
  }
  QMainWindow::changeEvent(event);
}

void HauptForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  placeMessagePanel();
  // In its normal state the window is as wide as the grid, whoever resized it
  // (without a window manager nothing else holds the size hints).
  if (windowState() == Qt::WindowNoState && width() != minimumWidth())
    QTimer::singleShot(0, this, [this] {
      // The state is checked again inside the deferred call, since it may change before the call
      // runs.
      if (windowState() == Qt::WindowNoState && width() != minimumWidth())
        resize(minimumWidth(), height());
    });
  // The newest QSOs stay in view whatever the new height; the grid lays out
  // its rows again after this event, so once more when it has.
  keepLastRowInView();
  QTimer::singleShot(0, this, &HauptForm::keepLastRowInView);
}

void HauptForm::keepLastRowInView() {
  // EnsureVisible scrolls only as far as needed; unlike scrollToLastRow, it leaves the current
  // index alone.
  if (m_grid.rowCount() > 0)
    m_view->scrollTo(m_model->index(m_grid.rowCount() - 1, 0), QAbstractItemView::EnsureVisible);
}

// ---------------------------------------------------------------------------
// Menu toggles

void HauptForm::chooseClockOffset(int index) {
  for (int i = 0; i < kClockOffsetEntries; ++i)
    m_offset[size_t(i)]->setChecked(i == index);
  // The offset goes to the contest clock and the settings, and clockTick shows the shifted time at
  // once.
  m_s.contestClock.setOffsetIndex(index);
  m_s.settings.WriteText(kSettings, QStringLiteral("ZeitPM"), QString::number(index));
  clockTick();
}

void HauptForm::setDateTimeLocked(bool locked) {
  // Locking always clears manual mode, and setManualDateTime unlocks before switching manual mode
  // on, so these two methods never leave lock and manual checked together.
  if (locked)
    m_manualAction->setChecked(false);
  m_lockAction->setChecked(locked);
  m_lockAction->setText(locked ? QStringLiteral("&Datum/Zeit gesperrt") : QStringLiteral("&Datum/Zeit editierbar"));
  applyDateTimeColours();
}

void HauptForm::setManualDateTime(bool manual) {
  // Leaving manual mode locks date and time again.
  if (!manual) {
    m_manualAction->setChecked(false);
    setDateTimeLocked(true);
  } else {
    if (m_lockAction->isChecked())
      setDateTimeLocked(false);
    m_manualAction->setChecked(true);
    applyDateTimeColours();
  }
}

void HauptForm::setExtendedEntry(bool on) {
  m_secondRow->setVisible(on);
  m_extended->setChecked(on);
  // The panel's height is fixed in twips: tall with the second row, short without it.
  m_entryPanel->setFixedHeight(FromTwips(on ? kEntryPanelTall : kEntryPanelShort));
}

void HauptForm::resetWindowPositions() {
  if (m_s.prompter->message(
          QStringLiteral(
              "Soll die Position und Größe aller Fenster wirklich auf die Grundeinstellung zurückgesetzt werden?"),
          Icon::Question, Buttons::YesNo) != Answer::Yes)
    return;
  // Nothing changes unless the answer is Yes. The main window then returns to a fixed default
  // place and height, and the last row is brought back into view.
  move(FromTwips(5226), FromTwips(6292));
  resize(FromTwips(10543), FromTwips(5000)); // the width stays the grid's
  keepLastRowInView();
  // Every window's keys are written, loaded or not; loaded windows move.
  for (const WindowFrameEntry& w : WindowFrame()) {
    m_s.settings.WriteText(kPositions, QString::fromLatin1(w.topKey), QString::number(w.top));
    m_s.settings.WriteText(kPositions, QString::fromLatin1(w.leftKey), QString::number(w.left));
    if (QWidget* loaded = m_windows[size_t(w.id)].widget)
      loaded->move(FromTwips(w.left), FromTwips(w.top));
  }
}

// ---------------------------------------------------------------------------
// Commands and windows of the subsystems

void HauptForm::addCommand(MenuCommand command) {
  QAction* action = nullptr;
  // Entries that head a submenu are skipped, so a command cannot bind to a menu heading with the
  // same caption. In debug builds a caption with no entry stops at the assertion; otherwise the
  // command is dropped.
  for (QAction* a : findChildren<QAction*>())
    if (a->text() == command.caption && !a->menu()) {
      action = a;
      break;
    }
  Q_ASSERT_X(action, "HauptForm::addCommand", "no menu entry of that caption");
  if (!action)
    return;
  if (!command.shortcut.isEmpty())
    action->setShortcut(command.shortcut);
  // The action is checkable only when the command reports a check state.
  action->setCheckable(bool(command.isChecked));
  // The lambda captures the position in m_commands, not a reference, so it stays valid when later
  // push_backs reallocate the vector.
  const size_t index = m_commands.size();
  m_commands.push_back({std::move(command), action});
  connect(action, &QAction::triggered, this, [this, index] {
    const MenuCommand& c = m_commands[index].command;
    // The enable test is repeated at trigger time, since the state may have changed since the last
    // refresh.
    if (c.isEnabled && !c.isEnabled())
      return;
    c.run();
    updateCommandStates();
  });
  updateCommandStates();
}

void HauptForm::updateCommandStates() {
  for (const BoundCommand& b : m_commands) {
    // A missing isEnabled or isVisible callback counts as true; the check state is set only for
    // commands that have a callback for it.
    b.action->setEnabled(!b.command.isEnabled || b.command.isEnabled());
    b.action->setVisible(!b.command.isVisible || b.command.isVisible());
    if (b.command.isChecked)
      b.action->setChecked(b.command.isChecked());
  }
}

void HauptForm::addWindow(SecondaryWindow window) {
  WindowSlot& slot = m_windows[size_t(window.id)];
  // A later registration for the same id replaces the earlier one.
  slot.registered = std::move(window);
  slot.toggle->setEnabled(true);
}

QWidget* HauptForm::secondaryWindow(WindowId id) const { return m_windows[size_t(id)].widget.data(); }

void HauptForm::toggleWindow(WindowId id) {
  WindowSlot& slot = m_windows[size_t(id)];
  // A window that was never registered ignores its toggle.
  if (!slot.registered)
    return;
  // The check state is still the one before the click, so checked means the window is to close.
  if (slot.toggle->isChecked()) {
    // A marked entry whose window is not loaded stays marked.
    if (slot.widget) {
      slot.widget->close();
      slot.toggle->setChecked(false);
    }
    return;
  }
  // The keyboard goes back to the field it was in (a window opened with its
  // key while the district is typed must not send the rest into the call).
  QPointer<QWidget> had = QApplication::focusWidget();
  // A focus widget in another top-level window is not restored, and the callsign gets the focus
  // instead. The QPointer turns null if the widget is destroyed while the window opens.
  if (had && had->window() != this)
    had = nullptr;
  slot.toggle->setChecked(true);
  showSecondaryWindow(id);
  activateWindow();
  // The focus comes back with ActiveWindowFocusReason, which the entry filter treats as not
  // entering the field, so a half-typed district is not selected and replaced.
  if (had) {
    if (QApplication::focusWidget() != had)
      had->setFocus(Qt::ActiveWindowFocusReason);
  } else {
    m_call->setFocus();
  }
}

void HauptForm::showSecondaryWindow(WindowId id) {
  WindowSlot& slot = m_windows[size_t(id)];
  // A window already shown, or one not registered, is left alone; if create returns null, nothing
  // is shown.
  if (slot.widget || !slot.registered)
    return;
  QWidget* w = slot.registered->create();
  if (!w)
    return;
  // The window is reparented to the form but keeps its own frame through Qt::Window, so Qt deletes
  // it with the form, and changeEvent hides and shows it with the form.
  if (w->parentWidget() != this)
    w->setParent(this, w->windowFlags() | Qt::Window);
  w->setWindowFlag(Qt::Window);
  // Closing destroys the widget; the destroyed connection then unchecks the menu toggle.
  w->setAttribute(Qt::WA_DeleteOnClose);
  // Showing a window never takes the keyboard from the entry line.
  w->setAttribute(Qt::WA_ShowWithoutActivating);
  slot.widget = w;
  QAction* toggle = slot.toggle;
  connect(w, &QObject::destroyed, this, [toggle] { toggle->setChecked(false); });
  w->show();
}

void HauptForm::reopenWindows() {
  // In the order the windows come back at start.
  for (WindowId id : {WindowId::BZKarte, WindowId::GridKarte, WindowId::FrequenzForm, WindowId::StatistikForm,
                      WindowId::TransceiverForm, WindowId::LogTracker, WindowId::DBLog, WindowId::Netzwerk}) {
    WindowSlot& slot = m_windows[size_t(id)];
    // A stored non-zero value means the window was open at the last exit; unregistered windows are
    // skipped even then.
    const bool open = m_s.settings.ReadNumber(kSettings, WindowSettingsKey(id)) != 0;
    if (!slot.registered || !open)
      continue;
    slot.toggle->setChecked(true);
    showSecondaryWindow(id);
  }
}

void HauptForm::closeWindowsAtExit() {
  // Each window's open state is written for reopenWindows. A window counts as open when it is
  // loaded here or when m_s.windows reports it open.
  for (WindowId id : {WindowId::GridKarte, WindowId::BZKarte, WindowId::FrequenzForm, WindowId::StatistikForm,
                      WindowId::TransceiverForm, WindowId::LogTracker, WindowId::DBLog, WindowId::Netzwerk}) {
    WindowSlot& slot = m_windows[size_t(id)];
    const bool open = slot.widget || m_s.windows.isOpen(id);
    m_s.settings.WriteText(kSettings, WindowSettingsKey(id), open ? QStringLiteral("-1") : QStringLiteral("0"));
    if (!slot.widget)
      continue;
    // The registration can act on its window before that window closes along with the main window.
    if (slot.registered && slot.registered->closingWithMain)
      slot.registered->closingWithMain(slot.widget);
    slot.widget->close();
  }
}

void HauptForm::emitCurrentRecord() { emit m_host->currentRecordChanged(m_host->currentRecord()); }

void HauptForm::afterStationDataChanged() {
  // The header and the operator list may have changed; the file was written.
  QStringList ops = m_s.settings.ReadSection(QStringLiteral("OPCALLs"));
  if (!ops.isEmpty())
    ops.removeLast();
  const QString current = m_operator->currentText();
  m_operator->clear();
  m_operator->addItems(ops);
  m_operator->setEditText(current);
  showLogIdentity();
  // The backup timer restarts, and the additional backup service runs if present, without the on
  // and folder checks that the acceptance hook makes.
  m_timer3.start();
  if (m_services.additionalBackup)
    m_services.additionalBackup(m_s);
}

} // namespace vk
