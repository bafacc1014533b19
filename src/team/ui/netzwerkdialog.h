#pragma once

#include "session/session.h"
#include "team/teamsettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

// "&Netzwerk...": the team settings (section "NETZWERK") with a connection test.
// OK checks the values and writes them; the caller then shares the log anew.
class NetzwerkDialog : public QDialog {
  Q_OBJECT
public:
  NetzwerkDialog(Session& session, QWidget* parent = nullptr);

  // The values as the dialog shows them.
  TeamSettings values() const;
  QLabel* testResult() const { return m_result; }

  void accept() override;
  // The connection test: connects once and shows how it went.
  void testConnection();

private:
  Session& m_s;
  QCheckBox* m_active;
  QLineEdit* m_broker;
  QLineEdit* m_station;
  QLineEdit* m_team;
  QLineEdit* m_user;
  QLineEdit* m_password;
  QCheckBox* m_tls;
  QLineEdit* m_caFile;
  QLabel* m_result;
};

} // namespace vk
