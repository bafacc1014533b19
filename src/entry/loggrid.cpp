/*
 * Keeps the rows of the main window's log grid and the rules behind them: the column table, the
 * row built from a QsoRecord, sorting, and finding a row's record again through the SeqNo text in
 * hidden column 16. Each change of the rows is bracketed by the observer's before/after calls or
 * followed by cellChanged, so an attached table model sees row counts that match the rows.
 */
#include "entry/loggrid.h"

#include "core/logstore.h"
#include "core/numbers.h"
#include "session/session.h"
#include "scoring/tally.h"

#include <algorithm>

namespace vk {

// Columns 12 to 16 have neither caption nor width, so the window hides them; RowFromRecord fills
// them, column 16 with the SeqNo text that seqNo reads back.
const std::array<GridColumn, kGridColumns>& GridColumns() {
  static const std::array<GridColumn, kGridColumns> columns = {{
      {"Datum", 900, true, true},
      {"Zeit", 550, true, true},
      {"Band", 500, true, true},
      {"Mode", 520, true, true},
      {"Rufzeichen", 1750, false, false},
      {"RSTs", 580, true, true},
      {"RSTe", 580, true, true},
      {"BZ", 450, true, true},
      {"QSL", 450, true, true},
      {"Notiz", 1750, false, false},
      {"OpCall", 1300, false, false},
      {"Dupe", 650, true, true},
      {"", 0, false, false},
      {"", 0, false, false},
      {"", 0, false, false},
      {"", 0, false, false},
      {"", 0, false, false},
  }};
  return columns;
}

void LogGrid::clear() {
  if (m_observer)
    m_observer->beforeReset();
  m_rows.clear();
  if (m_observer)
    m_observer->afterReset();
}

// beforeInsert gets the row count before the push, which is the index the new row takes.
void LogGrid::addRow(GridRow row) {
  if (m_observer)
    m_observer->beforeInsert(rowCount());
  m_rows.push_back(std::move(row));
  if (m_observer)
    m_observer->afterInsert();
}

void LogGrid::removeLastRow() {
  if (m_rows.empty())
    return;
  if (m_observer)
    m_observer->beforeRemove(rowCount() - 1);
  m_rows.pop_back();
  if (m_observer)
    m_observer->afterRemove();
}

// A row out of range is ignored; after a replacement every column of the row is reported as
// changed.
void LogGrid::setRow(int row, GridRow data) {
  if (row < 0 || row >= rowCount())
    return;
  m_rows[size_t(row)] = std::move(data);
  if (m_observer)
    for (int c = 0; c < kGridColumns; ++c)
      m_observer->cellChanged(row, c);
}

void LogGrid::setDupe(int row, bool dupe) {
  if (row < 0 || row >= rowCount())
    return;
  m_rows[size_t(row)].dupeRed = dupe;
  m_rows[size_t(row)].cells[kDupeColumn] = dupe ? QStringLiteral("Dupe") : QString();
  if (m_observer)
    m_observer->cellChanged(row, kDupeColumn);
}

namespace {

// A time that does not parse counts as 0 ms, so it sorts with midnight, first in ascending order.
int TimeValue(const QString& text) {
  const auto t = ParseTimeOfDay(text);
  return t ? t->msecsSinceStartOfDay() : 0;
}

} // namespace

void LogGrid::sort(int mode) {
  if (m_observer)
    m_observer->beforeReset();
  sortRows(mode);
  if (m_observer)
    m_observer->afterReset();
}

// The mode is stored even when it is unknown, and such a mode leaves the rows as they are. The
// stable sorts keep rows with equal keys in their present order.
void LogGrid::sortRows(int mode) {
  m_sortMode = mode;
  auto byText = [](int column, bool ascending) {
    return [column, ascending](const GridRow& a, const GridRow& b) {
      const int c = a.cells[size_t(column)].compare(b.cells[size_t(column)], Qt::CaseInsensitive);
      return ascending ? c < 0 : c > 0;
    };
  };
  switch (mode) {
  case kTimeAsc:
  case kTimeDesc: {
    // Parse each time once; only the time of day counts, not the date.
    std::vector<std::pair<int, size_t>> keys;
    keys.reserve(m_rows.size());
    // "09:30" in row 0 and "08:00" in row 1 give keys (34200000, 0) and (28800000, 1); ascending
    // puts row 1 first, and the rows are then moved over in key order.
    for (size_t i = 0; i < m_rows.size(); ++i)
      keys.emplace_back(TimeValue(m_rows[i].cells[1]), i);
    std::stable_sort(keys.begin(), keys.end(), [mode](const auto& a, const auto& b) {
      return mode == kTimeAsc ? a.first < b.first : a.first > b.first;
    });
    std::vector<GridRow> sorted;
    sorted.reserve(m_rows.size());
    for (const auto& k : keys)
      sorted.push_back(std::move(m_rows[k.second]));
    m_rows = std::move(sorted);
    break;
  }
  case kCallAsc:
  case kCallDesc:
    std::stable_sort(m_rows.begin(), m_rows.end(), byText(4, mode == kCallAsc));
    break;
  case kDistrictAsc:
  case kDistrictDesc:
    std::stable_sort(m_rows.begin(), m_rows.end(), byText(7, mode == kDistrictAsc));
    break;
  default:
    break;
  }
}

int LogGrid::seqNo(int row) const {
  if (row < 0 || row >= rowCount())
    return -1;
  return int(LeadingNumber(m_rows[size_t(row)].cells[kSeqNoColumn]));
}

int RecordBySeqNo(const LogStore& store, int seq) { return store.IndexOfSeqNo(seq); }

int LogGrid::recordIndex(const LogStore& store, int row) const { return RecordBySeqNo(store, seqNo(row)); }

// Rows whose record is not found or is deleted are left out, so the list can be shorter than the
// row count.
std::vector<int> LogGrid::displayOrder(const LogStore& store) const {
  std::vector<int> order;
  order.reserve(m_rows.size());
  for (int row = 0; row < rowCount(); ++row) {
    const int i = recordIndex(store, row);
    if (i >= 0 && store.Records[size_t(i)].Status != kStatusDeleted)
      order.push_back(i);
  }
  return order;
}

// The dupe column 11 stays empty here; the caller fills it. A date or time that does not parse is
// shown as stored, and band 80 gives "80m".
GridRow RowFromRecord(const QsoRecord& r, const ShortDateTimeFormat& format) {
  GridRow row;
  const auto date = ParseDate(r.QsoDate);
  const auto time = ParseTimeOfDay(r.QsoTime);
  row.cells[0] = date ? format.date(*date) : r.QsoDate;
  row.cells[1] = time ? format.time(*time) : r.QsoTime;
  row.cells[2] = QString::number(r.Band) + QLatin1Char('m');
  row.cells[3] = r.Mode;
  row.cells[4] = r.Call;
  row.cells[5] = r.RstSent;
  row.cells[6] = r.RstRcvd;
  row.cells[7] = r.District;
  row.cells[8] = QString::number(r.Qsl);
  row.cells[9] = r.Note;
  row.cells[10] = r.OpCall;
  row.cells[12] = r.Mode2;
  row.cells[13] = r.Reserved13;
  row.cells[14] = FormatSingle(r.FreqKhz);
  row.cells[15] = FormatSingle(r.Reserved15);
  row.cells[16] = FormatSingle(r.SeqNo);
  return row;
}

bool DatenInGrid1Neu(Session& s, LogGrid& grid) {
  std::vector<bool> dupeRows;
  // Recount gives one flag per counted record in store order, so flag i belongs to record i. Rows
  // are appended to what the grid holds; the grid is not cleared here.
  const bool complete = Recount(s.store, s.tally, s.districts, *s.prompter, &dupeRows);
  const ShortDateTimeFormat format = ShortDateTimeFormat::FromSystem();
  // After a cancelled error box only the records counted so far get a row.
  for (size_t i = 0; i < dupeRows.size(); ++i) {
    const QsoRecord& r = s.store.Records[i];
    if (r.Status == kStatusDeleted)
      continue;
    GridRow row = RowFromRecord(r, format);
    row.dupeRed = dupeRows[i];
    if (row.dupeRed)
      row.cells[kDupeColumn] = QStringLiteral("Dupe");
    grid.addRow(std::move(row));
  }
  return complete;
}

} // namespace vk
