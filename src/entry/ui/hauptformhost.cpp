/*
 * Implements the host that subsystems use to reach the main window, by calling into the HauptForm
 * it wraps and reading that form's session, grid, view, entry widgets and callback slots directly.
 * Most calls pass straight through to a form method. The larger ones rebuild the grid after
 * records change or are merged, keeping the operator's current record, sort and scroll position,
 * and write text into whichever widget type backs an entry field. The setters store callbacks in
 * the form for it to call later, and an empty function clears the slot.
 */
#include "entry/ui/hauptformhost.h"

#include "entry/ui/hauptform.h"
#include "entry/ui/loggridmodel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

namespace vk {

// The form is also handed to MainWindowHost, and only a reference is kept, so the form must
// outlive this host.
HauptFormHost::HauptFormHost(HauptForm& form) : MainWindowHost(&form), m_form(form) {}

Session& HauptFormHost::session() { return m_form.m_s; }
QWidget* HauptFormHost::mainWidget() { return &m_form; }

void HauptFormHost::addCommand(MenuCommand command) { m_form.addCommand(std::move(command)); }
void HauptFormHost::addWindow(SecondaryWindow window) { m_form.addWindow(std::move(window)); }
QWidget* HauptFormHost::window(WindowId id) const { return m_form.secondaryWindow(id); }
void HauptFormHost::toggleWindow(WindowId id) { m_form.toggleWindow(id); }
void HauptFormHost::updateCommandStates() { m_form.updateCommandStates(); }

std::vector<int> HauptFormHost::displayOrder() const { return m_form.displayOrder(); }

// The view's current row is turned back into an index into the store's records through the grid's
// order; -1 when no row is current.
int HauptFormHost::currentRecord() const {
  const QModelIndex current = m_form.m_view->currentIndex();
  if (!current.isValid())
    return -1;
  return m_form.m_grid.recordIndex(m_form.m_s.store, current.row());
}

void HauptFormHost::logReloaded() {
  m_form.refillGrid();
  m_form.showLogIdentity();
}

// Rebuilds every row from the store in display order, marks dupes red with "Dupe" in the dupe
// column, and puts the cursor back on the record that was current. For example, if record 7 was
// current and is the fourth in display order, currentRow becomes 3.
void HauptFormHost::recordsChanged() {
  Session& s = m_form.m_s;
  LogGrid& grid = m_form.m_grid;
  // This must be read before grid.clear(), because currentRecord maps the view's row through the
  // grid.
  const int current = currentRecord();
  std::vector<GridRow> rows;
  int currentRow = -1;
  const ShortDateTimeFormat format = ShortDateTimeFormat::FromSystem();
  for (const int i : grid.displayOrder(s.store)) {
    const QsoRecord& r = s.store.Records[size_t(i)];
    GridRow row = RowFromRecord(r, format);
    row.dupeRed = r.Status == kStatusDupe;
    if (row.dupeRed)
      row.cells[kDupeColumn] = QStringLiteral("Dupe");
    if (i == current)
      currentRow = int(rows.size());
    rows.push_back(std::move(row));
  }
  grid.clear();
  for (GridRow& row : rows)
    grid.addRow(std::move(row));
  // When the former record is not listed, or nothing was current, the view scrolls to the last row
  // instead.
  if (currentRow >= 0)
    m_form.m_view->setCurrentIndex(m_form.m_model->index(currentRow, 0));
  else
    m_form.scrollToLastRow();
  // Every secondary window id from 0 to kWindowCount - 1 gets a refresh request.
  for (int id = 0; id < kWindowCount; ++id)
    s.windows.requestRefresh(WindowId(id));
}

// Before the refill, the current row is remembered by its sequence number rather than its row
// index, because the refill and the sort can reorder rows. lastIsCurrent is true when nothing is
// current or the last row is. In that case the cursor moves to the new last row, so with 10 rows
// and row 9 current, a merge to 12 rows puts it on row 11.
void HauptFormHost::recordsMerged() {
  LogGrid& grid = m_form.m_grid;
  QTableView* view = m_form.m_view;
  QScrollBar* bar = view->verticalScrollBar();
  const QModelIndex currentIndex = view->currentIndex();
  const bool lastIsCurrent = !currentIndex.isValid() || currentIndex.row() == grid.rowCount() - 1;
  const int currentSeqNo = currentIndex.isValid() ? grid.seqNo(currentIndex.row()) : -1;
  const bool atEnd = bar->value() == bar->maximum();
  const int scrolled = bar->value();
  const int sortMode = grid.sortMode();

  // Rows, tallies and the open windows' refresh as at any refill; then the
  // sort, the current row and the scrolling the operator had.
  m_form.refillGrid();
  // The refill does not keep the sort, so the mode read before it is applied again.
  if (sortMode != kUnsorted)
    grid.sort(sortMode);
  // The items are laid out now so the scroll bar's range covers the new rows before the old
  // position is set back.
  view->doItemsLayout();

  int currentRow = -1;
  if (!lastIsCurrent)
    for (int row = 0; row < grid.rowCount() && currentRow < 0; ++row)
      if (grid.seqNo(row) == currentSeqNo)
        currentRow = row;
  // If the sequence number is not found, the last row is used. On an empty grid this gives -1, and
  // no row is made current.
  if (currentRow < 0)
    currentRow = grid.rowCount() - 1;
  if (currentRow >= 0)
    view->setCurrentIndex(m_form.m_model->index(currentRow, 0));
  if (atEnd)
    view->scrollToBottom();
  else
    bar->setValue(scrolled);
}

// The timer is restarted on every call. The additional backup runs only when it is switched on,
// has a folder and a service has been provided.
void HauptFormHost::scheduleBackups() {
  m_form.m_timer3.start();
  Session& s = m_form.m_s;
  if (s.additionalBackupOn && !s.additionalBackupFolder.isEmpty() && m_form.m_services.additionalBackup)
    m_form.m_services.additionalBackup(s);
}

QString HauptFormHost::entryText(EntryField field) const { return m_form.fieldText(field); }

// A line edit takes the text. An editable combo takes it as edit text, while a fixed combo changes
// only if the text matches one of its items. A push button is checked exactly when the text is
// "1". Any other widget is left unchanged.
void HauptFormHost::setEntryText(EntryField field, const QString& text) {
  QWidget* w = m_form.field(field);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable())
      c->setEditText(text);
    else if (const int i = c->findText(text); i >= 0)
      c->setCurrentIndex(i);
  } else if (auto* b = qobject_cast<QPushButton*>(w)) {
    b->setChecked(text == QLatin1String("1"));
  }
}

// An index outside the combo's items is ignored. onBandChosen is called after the index is set.
void HauptFormHost::chooseBand(int index) {
  if (index < 0 || index >= m_form.m_band->count())
    return;
  m_form.m_band->setCurrentIndex(index);
  m_form.onBandChosen();
}

void HauptFormHost::chooseMode(int index) {
  if (index < 0 || index >= m_form.m_mode->count())
    return;
  m_form.m_mode->setCurrentIndex(index);
  m_form.onModeChosen();
}

// Out-of-range indexes are ignored here, as in chooseBand, but no choice handler is run.
void HauptFormHost::followBand(int index) {
  if (index >= 0 && index < m_form.m_band->count())
    m_form.followBand(index);
}

void HauptFormHost::followMode(int index) {
  if (index >= 0 && index < m_form.m_mode->count())
    m_form.followMode(index);
}

void HauptFormHost::focusEntryField(EntryField field) { m_form.focusField(field); }

// For District the form's typed flag decides, not the text; any other field counts as typed once
// its text is non-empty.
bool HauptFormHost::fieldTyped(EntryField field) const {
  return field == EntryField::District ? m_form.m_districtTyped : !m_form.fieldText(field).isEmpty();
}

// The window is brought to the front first, and the cursor is placed after the last character of
// the call.
void HauptFormHost::focusCallField() {
  m_form.activateWindow();
  m_form.m_call->setFocus(Qt::OtherFocusReason);
  m_form.m_call->setCursorPosition(int(m_form.m_call->text().size()));
}

void HauptFormHost::resetEntryLine() { m_form.resetEntryLine(); }
bool HauptFormHost::acceptEntryLine() { return m_form.uebernehmen(); }
void HauptFormHost::showStatus(const QString& text) { m_form.setStatus(text); }
void HauptFormHost::addStatusWidget(QWidget* widget) { m_form.m_statusLayout->addWidget(widget); }
// The bar goes directly after the entry panel in the box layout of the panel's parent.
void HauptFormHost::addEntryBar(QWidget* widget) {
  auto* layout = qobject_cast<QBoxLayout*>(m_form.m_entryPanel->parentWidget()->layout());
  layout->insertWidget(layout->indexOf(m_form.m_entryPanel) + 1, widget);
}
void HauptFormHost::setEntryKeyHook(std::function<bool(const EntryKeyPress&)> hook) {
  m_form.m_entryKeyHook = std::move(hook);
}
void HauptFormHost::stationDataChanged() { m_form.afterStationDataChanged(); }

void HauptFormHost::setFrequencySource(std::function<std::optional<float>(int)> source) {
  m_form.m_frequencySource = std::move(source);
}
// nullopt when no source has been set; otherwise the source is asked for the band combo's current
// index.
std::optional<float> HauptFormHost::entryFrequencyKhz() const {
  if (!m_form.m_frequencySource)
    return std::nullopt;
  return m_form.m_frequencySource(m_form.m_band->currentIndex());
}
void HauptFormHost::setFillDistrict(std::function<void(const QString&)> fill) {
  m_form.m_fillDistrict = std::move(fill);
}
void HauptFormHost::setGridCellColor(std::function<void(const QString&, int, const QString&)> f) {
  m_form.m_gridCellColor = std::move(f);
}
// The form's slot takes a HauptForm&, so the callable is wrapped in a lambda that ignores it; an
// empty callable clears the slot.
void HauptFormHost::setSubmitLog(std::function<void()> submit) {
  if (submit)
    m_form.m_services.submitLog = [submit = std::move(submit)](HauptForm&) { submit(); };
  else
    m_form.m_services.submitLog = nullptr;
}

void HauptFormHost::setStartUpCheck(std::function<bool()> check) { m_form.m_startUpCheck = std::move(check); }

void HauptFormHost::setMessagePanel(const QString& text) {
  m_form.m_messageLabel->setText(text);
  m_form.placeMessagePanel();
  m_form.m_messagePanel->setVisible(!text.isEmpty());
  // The panel is shown while a blocking call runs: paint it now.
  m_form.m_messagePanel->repaint();
}

} // namespace vk
