/*
 * Keeps the cell texts and band colours of the multiplier window's district, state and prefix
 * tables. The constructor fixes the texts once. GridCellColor paints only the cells touched by one
 * QSO, and repaint rebuilds every colour from the district table and a ScoreTally. District and
 * state colours both go through ColourRule, so they depend only on the 40 m and 80 m counts, while
 * prefix cells always get the 80 m colour. Because district i maps to cell i - 1, the district
 * table passed later should list the same districts as the one the constructor saw.
 */
#include "scoring/multipliertable.h"

namespace vk {

// When both counts are above 0, the combined colour wins over either band alone; negative counts
// act like 0.
std::optional<BandColourKey> ColourRule(int count40, int count80) {
  if (count40 > 0 && count80 > 0)
    return BandColourKey::Band4080;
  if (count40 > 0)
    return BandColourKey::Band40;
  if (count80 > 0)
    return BandColourKey::Band80;
  return std::nullopt;
}

MultiplierTable::MultiplierTable(const DistrictTable& districts) {
  // DistrictTable is indexed from 1, so district i goes to slot i - 1; a negative count gives an
  // empty table.
  m_districts.resize(size_t(std::max(0, districts.count())));
  for (int i = 1; i <= districts.count(); ++i)
    m_districts[size_t(i - 1)].text = districts[i].Code;
  for (int s = 0; s < kStateCells; ++s)
    m_states[size_t(s)].text = QStringLiteral("OE") + QString::number(s + 1);
}

const MultiplierCell* MultiplierTable::districtCell(int row, int column) const {
  if (row < 0 || column < 0 || column >= kMultiplierColumns)
    return nullptr;
  // Example: row 2, column 3 gives index 23, which is the cell of district 24. Indexes past the
  // last district give null.
  const size_t i = size_t(row * kMultiplierColumns + column);
  return i < m_districts.size() ? &m_districts[i] : nullptr;
}

void MultiplierTable::paintState(const ScoreTally& tally, int state) {
  if (state < 1 || state > kStateCells)
    return;
  const auto& counts = tally.StateCounts[size_t(state - 1)];
  if (const auto c = ColourRule(counts[0], counts[1]))
    m_states[size_t(state - 1)].paint = c;
}

void MultiplierTable::addPrefix(const QString& prefix) {
  // Cells fill from the front, so the first empty cell ends the search. A prefix already shown
  // returns early, and when all nine cells are taken the prefix is dropped.
  for (MultiplierCell& cell : m_prefixes) {
    if (cell.text == prefix)
      return;
    if (cell.text.isEmpty()) {
      cell.text = prefix;
      cell.paint = BandColourKey::Band80;
      return;
    }
  }
}

void MultiplierTable::GridCellColor(const DistrictTable& districts, const ScoreTally& tally, const QString& code,
                                    int state, const QString& prefix) {
  const int i = districts.DistrictIndex(code);
  if (i <= 0 || size_t(i) > m_districts.size())
    return;
  const DistrictEntry& d = districts[i];
  if (const auto c = ColourRule(d.Count40, d.Count80))
    m_districts[size_t(i - 1)].paint = c;
  // State and prefix cells only gain colour here; nothing is cleared until repaint.
  if (state > 0)
    paintState(tally, state);
  if (!prefix.isEmpty())
    addPrefix(prefix);
}

void MultiplierTable::repaint(const DistrictTable& districts, const ScoreTally& tally) {
  for (int i = 1; i <= districts.count() && size_t(i) <= m_districts.size(); ++i) {
    MultiplierCell& cell = m_districts[size_t(i - 1)];
    cell.paint.reset();
    cell.paint = ColourRule(districts[i].Count40, districts[i].Count80);
  }
  for (int s = 1; s <= kStateCells; ++s) {
    m_states[size_t(s - 1)].paint.reset();
    paintState(tally, s);
  }
  for (MultiplierCell& cell : m_prefixes)
    cell = MultiplierCell{};
  // Prefixes are added back in the tally's order, cut to three characters, so the first nine
  // distinct ones fill the table.
  for (const StationPrefixEntry& e : tally.StationPrefixes)
    addPrefix(e.Prefix.left(3));
}

QString DistrictTooltip(const DistrictEntry& district) {
  return district.Name + QStringLiteral("  OE") + QString::number(district.State) + QStringLiteral("  (") +
         QString::number(district.QsoCount) + QLatin1Char(')');
}

} // namespace vk
