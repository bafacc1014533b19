#pragma once

#include "scoring/calllookup.h"
#include "session/session.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QMenu;
class QTableWidget;

namespace vk {

// What the lookup reads from the main window's entry line.
struct LookupInput {
  QString call; // the callsign field as typed
  QString band; // "40m"
  QString mode; // "SSB"
  QString time; // the time field
};

// The partial-callsign window "Teilrufzeichen": every logged callsign that
// contains the fragment typed into the callsign field, with its district, in
// the worked colour when a QSO now would be a dupe and in the not-worked colour
// otherwise. A double click on a cell hands its callsign and district to
// `pick`. The pop-up menu "Farbe" of the grid changes the three colours.
//
// While shown, the window is registered as WindowId::DBLog:
// Session::windows.requestRefresh() asks it for one search. It never takes the
// keyboard from the entry line when it is shown or refreshed; a click into it
// does. Geometry keys "DBLogTop", "DBLogLeft", "DBLogHeight" (section
// "FensterPos").
class DBLog : public QWidget {
  Q_OBJECT

public:
  DBLog(Session& session, std::function<LookupInput()> input, std::function<void(const LookupPick&)> pick,
        QWidget* parent = nullptr);
  ~DBLog() override;

  void requestRefresh();
  bool refreshPending() const { return m_timer.isActive(); }
  // Empties the grid (when it has rows).
  void clearGrid();

  // The commands of the pop-up menu "Farbe".
  void chooseBackground();
  void chooseWorkedColour();
  void chooseNotWorkedColour();
  QMenu* colourMenu() const { return m_menu; }

  const LookupColours& colours() const { return m_colours; }
  QTableWidget* grid() const { return m_grid; }

  // Height of the window as designed (the least height it takes from the settings).
  static constexpr int kDesignHeight = 2000 / 15;

signals:
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Search();
  void fill(const std::vector<LookupHit>& hits);
  void applyBackground();
  void cellPicked(int row, int column);
  void unload();

  Session& m_s;
  std::function<LookupInput()> m_input;
  std::function<void(const LookupPick&)> m_pick;
  LookupColours m_colours;
  QTimer m_timer;
  QTableWidget* m_grid = nullptr;
  QMenu* m_menu = nullptr;
  bool m_registered = false;
  bool m_unloaded = false;
};

} // namespace vk
