#pragma once

#include "logmgmt/editentry.h"

#include <QDialog>
#include <QHash>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vk {

struct Session;

// The window "Logeintrag Bearbeiten...": the fields of one QSO, "&OK" runs the
// save procedure (SaveEdit), "&Abbrechen" closes without a change. The rules
// live in logmgmt/editentry.h; the window binds them to widgets.
class Bearbeiten : public QDialog {
  Q_OBJECT
public:
  Bearbeiten(Session& session, int recordIndex, const EditValues& values, const QStringList& operators,
             QWidget* parent = nullptr);

  // The widget of a field (for the kHz part: its editable text; for the two
  // combo boxes with text: the combo box).
  QWidget* field(EditField f) const { return m_fields.value(int(f)); }
  QLineEdit* mhzField() const { return m_mhz; }
  QPushButton* okButton() const { return m_ok; }
  QPushButton* cancelButton() const { return m_cancel; }
  EditValues values() const;

  // "&OK".
  void onOk();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void build(const QStringList& operators);
  void fill(const EditValues& v);
  void setQsl(bool on);
  void onBandChosen();
  void addField(EditField f, QWidget* w, QWidget* keyTarget = nullptr);
  EditField fieldOf(QObject* o) const;
  void focusField(EditField f);

  Session& m_s;
  int m_seqNo; // the sequence number of the QSO edited
  QHash<int, QWidget*> m_fields;     // EditField -> widget
  QHash<QObject*, int> m_keyTargets; // the widget that gets the keys -> EditField
  QLineEdit* m_time = nullptr;
  QComboBox* m_band = nullptr;
  QComboBox* m_mode = nullptr;
  QLineEdit* m_call = nullptr;
  QLineEdit* m_rstSent = nullptr;
  QLineEdit* m_rstRcvd = nullptr;
  QComboBox* m_district = nullptr;
  QLineEdit* m_date = nullptr;
  QPushButton* m_qsl = nullptr;
  QLineEdit* m_note = nullptr;
  QComboBox* m_operator = nullptr;
  QLineEdit* m_mhz = nullptr;
  QLineEdit* m_khz = nullptr;
  QPushButton* m_ok = nullptr;
  QPushButton* m_cancel = nullptr;
  bool m_shift = false;
  EditValues m_opened; // the fields as shown when the window opened
};

// The edit command for a record: refuses a dupe, fills and shows the window
// modally. True when the QSO was saved. The follow-up work after the window
// closes (backups, refreshes, focus) is the caller's.
bool RunBearbeiten(Session& session, int recordIndex, QWidget* parent);

} // namespace vk
