/*
 * Declares the MainWindowHost that the subsystems see. Through it they reach the session, commands
 * and secondary windows, grid refreshes after record changes, the entry-line fields, and slots for
 * callbacks the form calls later. The host owns nothing itself: each member works on the HauptForm
 * it refers to.
 */
#pragma once

#include "session/ui/mainwindowhost.h"

namespace vk {

class HauptForm;

// The main window as the subsystems see it.
class HauptFormHost : public MainWindowHost {
  Q_OBJECT
public:
  // The form is held by reference and must outlive the host.
  explicit HauptFormHost(HauptForm& form);

  Session& session() override;
  QWidget* mainWidget() override;

  void addCommand(MenuCommand command) override;
  void addWindow(SecondaryWindow window) override;
  QWidget* window(WindowId id) const override;
  void toggleWindow(WindowId id) override;
  void updateCommandStates() override;

  std::vector<int> displayOrder() const override;
  int currentRecord() const override;
  void logReloaded() override;
  void recordsChanged() override;
  void recordsMerged() override;
  void scheduleBackups() override;

  QString entryText(EntryField field) const override;
  void setEntryText(EntryField field, const QString& text) override;
  void chooseBand(int index) override;
  void chooseMode(int index) override;
  void followBand(int index) override;
  void followMode(int index) override;
  void focusEntryField(EntryField field) override;
  bool fieldTyped(EntryField field) const override;
  void focusCallField() override;
  void resetEntryLine() override;
  bool acceptEntryLine() override;
  void showStatus(const QString& text) override;
  void addStatusWidget(QWidget* widget) override;
  void addEntryBar(QWidget* widget) override;
  void stationDataChanged() override;

  // Setters from here on replace one callback slot in the form; bandIndex is the band combo's
  // current index, and the result is in kilohertz or nullopt.
  void setFrequencySource(std::function<std::optional<float>(int bandIndex)> source) override;
  std::optional<float> entryFrequencyKhz() const override;
  void setFillDistrict(std::function<void(const QString& code)> fill) override;
  void setGridCellColor(std::function<void(const QString& code, int state, const QString& prefix)> f) override;
  void setEntryKeyHook(std::function<bool(const EntryKeyPress&)> hook) override;
  void setSubmitLog(std::function<void()> submit) override;
  void setMessagePanel(const QString& text) override;
  void setStartUpCheck(std::function<bool()> check) override;

private:
  // Not owned; every member reads or changes this form.
  HauptForm& m_form;
};

} // namespace vk
