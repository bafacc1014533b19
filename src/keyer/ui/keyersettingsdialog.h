#pragma once

#include "keyer/keyersettings.h"
#include "session/session.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vk {

// "&Keyer...": the engine (off, the rig through Hamlib, cwdaemon), cwdaemon's
// host and port, the speed, cut numbers, the pause of the automatic CQ,
// "Enter sendet und loggt" and per message its name, its CW text and what the
// rig's voice memory says in SSB, with a preview filled from the entry line
// (what cannot be keyed is named there) and "Testen"; stored in section
// "KEYER".
class KeyerSettingsDialog : public QDialog {
  Q_OBJECT
public:
  explicit KeyerSettingsDialog(Session& session, QWidget* parent = nullptr);

  // The entry line's values the previews are filled from.
  void setEntry(std::function<KeyerEntry()> entry);
  // "Testen": sends message `index` with this CW text; returns what the keyer
  // said (empty when it took it).
  void setTest(std::function<QString(int index, const QString& cwText)> test);

  KeyerSettings values() const;
  // Checks and stores the values; false (after the message) when they are not fine.
  bool save();
  void accept() override;

  QComboBox* engineBox() const { return m_engine; }
  QLineEdit* hostEdit() const { return m_host; }
  QLineEdit* portEdit() const { return m_port; }
  QLineEdit* wpmEdit() const { return m_wpm; }
  QComboBox* cutBox() const { return m_cut; }
  QLineEdit* autoCqEdit() const { return m_autoCq; }
  QCheckBox* esmBox() const { return m_esm; }
  QLineEdit* nameEdit(int index) const { return m_names[size_t(index)]; }
  QLineEdit* messageEdit(int index) const { return m_messages[size_t(index)]; }
  QLineEdit* voiceEdit(int index) const { return m_voices[size_t(index)]; }
  QLabel* previewLabel(int index) const { return m_previews[size_t(index)]; }
  QPushButton* testButton(int index) const { return m_tests[size_t(index)]; }
  // Fills the previews again (after the texts or the entry line changed).
  void updatePreviews();

private:
  void engineChanged();

  Session& m_s;
  std::function<KeyerEntry()> m_entry;
  std::function<QString(int, const QString&)> m_test;
  QComboBox* m_engine = nullptr;
  QLineEdit* m_host = nullptr;
  QLineEdit* m_port = nullptr;
  QLineEdit* m_wpm = nullptr;
  QComboBox* m_cut = nullptr;
  QLineEdit* m_autoCq = nullptr;
  QCheckBox* m_esm = nullptr;
  std::array<QLineEdit*, kKeyerMessageCount> m_names{};
  std::array<QLineEdit*, kKeyerMessageCount> m_messages{};
  std::array<QLineEdit*, kKeyerMessageCount> m_voices{};
  std::array<QLabel*, kKeyerMessageCount> m_previews{};
  std::array<QPushButton*, kKeyerMessageCount> m_tests{};
};

} // namespace vk
