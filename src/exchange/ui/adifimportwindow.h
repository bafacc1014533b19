#pragma once

#include "exchange/adifimportflow.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vk {

struct Session;

// The window "ADIF-Import": the file, the fourteen mapping lists, templates 1
// to 4, the preview of the records that failed and "Import &STARTEN". It asks
// for a file when it is shown. `logChanged` runs after records were taken into
// the log (the grid, the windows and the backups follow).
class ADIFImport : public QDialog {
  Q_OBJECT
public:
  ADIFImport(Session& session, std::function<void()> logChanged, QWidget* parent = nullptr);

  AdifImportFlow& flow() { return m_flow; }
  QComboBox* mappingCombo(int index) const { return m_combos[size_t(index)]; }
  QTableWidget* preview() const { return m_preview; }

  // The buttons, as a click runs them.
  void loadFile();
  void startImport();
  void viewFile();
  void saveTemplate(int n);
  void loadTemplate(int n);

protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

private:
  void build();
  void readCombos();
  void showMapping();
  void showPreview();

  Session& m_s;
  AdifImportFlow m_flow;
  std::function<void()> m_logChanged;
  QLineEdit* m_file = nullptr;
  QPushButton* m_view = nullptr;
  std::array<QComboBox*, kAdifMappingCount> m_combos{};
  QTableWidget* m_preview = nullptr;
  bool m_askedOnShow = false;
};

// "AD&IF-Datei importieren": shows the window modally.
void RunAdifImport(Session& session, QWidget* parent, const std::function<void()>& logChanged);

} // namespace vk
