#pragma once

#include "session/session.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace vk {

class TeamExtension;

// The window "Netzwerk": one row per station of the team (this one first) with
// name, operator, band, mode, frequency, time of its last QSO, its QSOs in the
// log, the offset of its clock to ours (red beyond 10 s) and online/offline
// (a name two stations use is marked); below it the QSOs one station logged
// and another deleted, with who deleted them and a button that brings them
// back, then the chat texts and a line to send one to every station.
//
// While shown, the window is registered as WindowId::Netzwerk; its refresh
// redraws the table. Position keys "NetzwerkTop", "NetzwerkLeft" (section
// "FensterPos").
class Netzwerk : public QWidget {
  Q_OBJECT
public:
  Netzwerk(Session& session, TeamExtension& team, QWidget* parent = nullptr);
  ~Netzwerk() override;

  QTableWidget* table() const { return m_table; }
  QLabel* info() const { return m_info; }
  QLineEdit* chatLine() const { return m_line; }
  QPlainTextEdit* chatView() const { return m_chat; }
  QLabel* deletions() const { return m_deletions; }
  QPushButton* restoreButton() const { return m_restore; }

  // Fills the table from the team connection.
  void fill();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void send();
  void restore();
  void showChat();
  void unload();

  Session& m_s;
  TeamExtension& m_team;
  QTableWidget* m_table = nullptr;
  QLabel* m_info = nullptr; // team name, messages ignored
  QLabel* m_deletions = nullptr; // QSOs of one station that another deleted
  QPushButton* m_restore = nullptr;
  QPlainTextEdit* m_chat = nullptr;
  QLineEdit* m_line = nullptr;
  QPushButton* m_send = nullptr;
  QTimer m_timer;
  bool m_registered = false;
  bool m_unloaded = false;
};

} // namespace vk
