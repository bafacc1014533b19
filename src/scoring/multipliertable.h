#pragma once

#include "core/districts.h"
#include "scoring/mapcolours.h"
#include "scoring/tally.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vk {

// The colour of a district or state cell from its 40 m and 80 m counts:
// 40 m only, 80 m only, both; nullopt when both are 0 (the cell keeps its
// current background). 30 m plays no part.
std::optional<BandColourKey> ColourRule(int count40, int count80);

inline constexpr int kMultiplierColumns = 10;
inline constexpr int kStateCells = 9;
inline constexpr int kPrefixCells = 9;

// One cell of the multiplier table: its text and the band colour it is
// painted in (nullopt: the table's background).
struct MultiplierCell {
  QString text;
  std::optional<BandColourKey> paint;
};

// The three tables of the multiplier window: districts in ten columns (district
// i at row (i - 1) / 10, column (i - 1) % 10), the nine federal states and up
// to nine state-station prefixes.
class MultiplierTable {
public:
  explicit MultiplierTable(const DistrictTable& districts);

  int districtRows() const { return (int(m_districts.size()) + kMultiplierColumns - 1) / kMultiplierColumns; }
  // The cell at row, column of the district table; null beyond the last district.
  const MultiplierCell* districtCell(int row, int column) const;
  const std::vector<MultiplierCell>& districts() const { return m_districts; }
  const std::array<MultiplierCell, kStateCells>& states() const { return m_states; }
  const std::array<MultiplierCell, kPrefixCells>& prefixes() const { return m_prefixes; }

  // Paints the cells of one QSO: the district (unknown code: nothing at all),
  // the state when state > 0, and the prefix when one is given (into the first
  // free cell, unless it is shown already or all nine are taken).
  void GridCellColor(const DistrictTable& districts, const ScoreTally& tally, const QString& code, int state,
                     const QString& prefix);
  // Every cell anew from the tallies.
  void repaint(const DistrictTable& districts, const ScoreTally& tally);

private:
  void paintState(const ScoreTally& tally, int state);
  void addPrefix(const QString& prefix);

  std::vector<MultiplierCell> m_districts;
  std::array<MultiplierCell, kStateCells> m_states;
  std::array<MultiplierCell, kPrefixCells> m_prefixes;
};

// The tooltip of a district cell: name, "  OE", state, "  (", QSO count, ")".
QString DistrictTooltip(const DistrictEntry& district);

} // namespace vk
