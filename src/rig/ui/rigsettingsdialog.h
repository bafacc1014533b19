#pragma once

#include "rig/rigsettings.h"
#include "session/session.h"

#include <QDialog>

#include <array>
#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;

namespace vk {

class HamlibEngine;

// The rig settings: for rig 1 and rig 2 the Hamlib model (searchable), the port
// (serial device or host:port) and the speed, stored in section "HAMLIB".
class RigSettingsDialog : public QDialog {
  Q_OBJECT
public:
  explicit RigSettingsDialog(Session& session, QWidget* parent = nullptr);

  RigConfig config(int rigNumber) const;
  // Checks and stores the values; false (after the message) when they are not fine.
  bool save();

  void accept() override;

private:
  struct RigBox {
    QLineEdit* filter = nullptr;
    QListWidget* models = nullptr;
    QLineEdit* port = nullptr;
    QComboBox* speed = nullptr;
    int chosen = 0;
  };
  void fillModels(RigBox& box);

  Session& m_s;
  std::vector<RigModelInfo> m_all;
  std::array<RigBox, 2> m_rigs;
};

// Shows the dialog; after OK the engine opens the rigs with the new settings.
// Returns whether the settings were saved.
bool RunRigSettings(Session& session, HamlibEngine& engine, QWidget* parent);

} // namespace vk
