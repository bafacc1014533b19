#pragma once

#include "session/ui/mainwindowhost.h"
#include "team/teamsync.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class QLabel;

namespace vk {

// The team in the main window: while "Aktiv" is set in "NETZWERK", the open
// log is shared through the broker (TeamSync), changes of other stations
// appear in the grid, the tallies and the open windows, the status row shows
// the connection and the changes the broker has not confirmed, and chat texts
// and clock warnings appear in the status line. "&Netzwerk..." sets it up and
// "&Netzwerk" in "&Fenster" shows the stations. With "Aktiv" 0 nothing of it
// runs and the broker library is never called.
class TeamExtension : public QObject, public MainWindowExtension {
  Q_OBJECT
public:
  TeamExtension();
  ~TeamExtension() override;
  void attach(MainWindowHost& host) override;

  // The team connection of the open log, or null while off.
  TeamSync* sync() const { return m_sync.get(); }
  QLabel* statusLabel() const { return m_status; }
  // The chat texts of this run, oldest first ("PC2: text").
  const QStringList& chat() const { return m_chat; }
  // Sends a text to every station and keeps it in the chat.
  void sendChat(const QString& text);
  // Shares the open log anew from the settings (start, another log, after the dialog).
  void rebuild();

signals:
  void chatChanged();

private:
  void showState();
  void showInStatusLine(const QString& text);

  MainWindowHost* m_host = nullptr;
  std::unique_ptr<TeamSync> m_sync;
  QString m_logPath;
  QPointer<QLabel> m_status;
  QStringList m_chat;
  QString m_statusShown; // the chat text the status line shows for 10 s
  QTimer m_statusTimer;
};

} // namespace vk
