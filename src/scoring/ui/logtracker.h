#pragma once

#include "scoring/calllookup.h"
#include "session/session.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QTableWidget;

namespace vk {

// The call check window "Check   <call>": on which band, in which mode and in
// which half of the contest day the callsign of the log grid's current row was
// worked, as check marks in a grid of 3 bands by SSB/CW in the morning and in
// the afternoon.
//
// `currentRecord` gives the record index of the log grid's current row, or -1.
// While shown, the window is registered as WindowId::LogTracker:
// Session::windows.requestRefresh() asks it for one refresh. It never takes the
// keyboard: it is shown without activation and holds no focusable widget.
// Position keys "LogTrackerTop"/"LogTrackerLeft" (section "FensterPos").
class LogTracker : public QWidget {
  Q_OBJECT

public:
  LogTracker(Session& session, std::function<int()> currentRecord, QWidget* parent = nullptr);
  ~LogTracker() override;

  void requestRefresh();
  bool refreshPending() const { return m_timer.isActive(); }
  // The marks the grid shows now.
  CallCheckCells shownCells() const;

signals:
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Refresh();
  void unload();

  Session& m_s;
  std::function<int()> m_currentRecord;
  QTimer m_timer;
  QTableWidget* m_grid = nullptr;
  bool m_registered = false;
  bool m_unloaded = false;
};

} // namespace vk
