#pragma once

#include "scoring/mapcolours.h"
#include "scoring/multipliertable.h"
#include "session/session.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QTableWidget;

namespace vk {

class ColourButton;

// The multiplier table "Multiplikatoren-Tabelle": every district as a cell of
// a ten-column table, the nine federal states and the worked state-station
// prefixes, painted in the colour of the band or bands they were worked on.
//
// While shown, the window is registered as WindowId::GridKarte: a refresh
// request repaints it whole on the next turn of the event loop. Position keys
// "BZGridTop"/"BZGridLeft" (section "FensterPos").
class GridKarte : public QWidget {
  Q_OBJECT

public:
  explicit GridKarte(Session& session, QWidget* parent = nullptr);
  ~GridKarte() override;

  // Paints the cells of one accepted QSO (see MultiplierTable::GridCellColor).
  void GridCellColor(const QString& code, int state, const QString& prefix);
  void requestRefresh();
  bool refreshPending() const { return m_timer.isActive(); }
  // Takes the band colours from the settings again (the buttons and the cells).
  void reloadColours();
  // A band button's command: the colour dialog, then the colour everywhere.
  void chooseColour(BandColourKey key);

  const MultiplierTable& table() const { return m_table; }
  // The colour a painted cell shows.
  QColor bandColour(BandColourKey key) const;

signals:
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void repaintAll();
  void showCells();
  void unload();

  Session& m_s;
  MultiplierTable m_table;
  QTimer m_timer;
  bool m_registered = false;
  bool m_unloaded = false;
  QTableWidget* m_districtGrid = nullptr;
  QTableWidget* m_stateGrid = nullptr;
  QTableWidget* m_prefixGrid = nullptr;
  std::array<ColourButton*, 3> m_buttons{};
};

} // namespace vk
