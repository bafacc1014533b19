#pragma once

#include "keyer/keyersettings.h"
#include "session/session.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace vk {

// "&Keyer...": the engine (off, the rig through Hamlib, cwdaemon), cwdaemon's
// host and port, the speed, "Enter sendet und loggt" and the eight CW
// messages; stored in section "KEYER".
class KeyerSettingsDialog : public QDialog {
  Q_OBJECT
public:
  explicit KeyerSettingsDialog(Session& session, QWidget* parent = nullptr);

  KeyerSettings values() const;
  // Checks and stores the values; false (after the message) when they are not fine.
  bool save();
  void accept() override;

  QComboBox* engineBox() const { return m_engine; }
  QLineEdit* hostEdit() const { return m_host; }
  QLineEdit* portEdit() const { return m_port; }
  QLineEdit* wpmEdit() const { return m_wpm; }
  QCheckBox* esmBox() const { return m_esm; }
  QLineEdit* messageEdit(int index) const { return m_messages[size_t(index)]; }

private:
  void engineChanged();

  Session& m_s;
  QComboBox* m_engine = nullptr;
  QLineEdit* m_host = nullptr;
  QLineEdit* m_port = nullptr;
  QLineEdit* m_wpm = nullptr;
  QCheckBox* m_esm = nullptr;
  std::array<QLineEdit*, kKeyerMessageCount> m_messages{};
};

} // namespace vk
