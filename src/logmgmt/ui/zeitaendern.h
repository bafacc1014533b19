/*
 * Declares the bulk-change dialog. Its BulkChange holds the working copy, Choice tracks whether a
 * start or end QSO is being picked, and Outcome is what the caller reads after the dialog closes.
 * The public handlers and control getters let code outside the class press buttons, pick rows and
 * read the controls without going through the mouse.
 */
#pragma once

#include "logmgmt/bulkchange.h"

#include <QDialog>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace vk {

class ClickLabel;
struct Session;

// The window "Log nachträglich ändern": one property of many QSOs at once,
// applied to a working copy shown in a preview grid and saved on request. The
// rules live in logmgmt/bulkchange.h.
class ZeitAendern : public QDialog {
  Q_OBJECT
public:
  // None in normal mode; Start or End while the grid waits for a row click.
  enum class Choice { None, Start, End };
  // Closed is the default, set for every close other than Save's.
  enum class Outcome { Closed, Saved, EndProgram };

  explicit ZeitAendern(Session& session, QWidget* parent = nullptr);

  // Valid after the dialog has closed: onSave sets Saved or EndProgram.
  Outcome outcome() const { return m_outcome; }
  const BulkChange& change() const { return m_change; }
  Choice choice() const { return m_choice; }

  // The controls, for the main window's wiring and for tests.
  QAbstractButton* option(BulkUnit unit) const;
  QCheckBox* rangeCheck() const { return m_rangeCheck; }
  QComboBox* valueCombo() const { return m_combo; }
  QLabel* valueCaption() const { return m_valueCaption; }
  QLabel* unitLabel() const { return m_unitLabel; }
  ClickLabel* startLabel() const { return m_startLabel; }
  ClickLabel* endLabel() const { return m_endLabel; }
  QPushButton* applyButton() const { return m_apply; }
  QPushButton* saveButton() const { return m_save; }
  QPushButton* cancelButton() const { return m_cancel; }
  QPushButton* choiceCancelButton() const { return m_choiceCancel; }
  QToolButton* previewToggle() const { return m_toggle; }
  QTableWidget* preview() const { return m_grid; }
  bool previewShown() const { return m_previewShown; }

  void chooseOption(BulkUnit unit);
  void onApply();
  void onSave();
  void onCancel();
  void enterChoice(Choice c);
  // A click on a preview row (as in the grid).
  void onRowClicked(int row);

protected:
  void keyPressEvent(QKeyEvent* e) override;

private:
  void build();
  void fillPreview();
  void showPreview(bool on);
  void leaveChoice();
  void onRangeToggled(bool on);
  void onComboEdited(const QString& text);
  BulkUnit unit() const;

  Session& m_s;
  BulkChange m_change;
  Outcome m_outcome = Outcome::Closed;
  Choice m_choice = Choice::None;
  // Set only by ticking the range box, so that the start pick leads on to the end pick; cleared
  // when the chain ends or is cancelled.
  bool m_followOn = false;
  // Mirrors the preview's visibility outside choice mode; enterChoice shows the panel without
  // changing it.
  bool m_previewShown = true;
  // Saved by the first enterChoice and restored by leaveChoice.
  bool m_previewBeforeChoice = true;
  // Same for the Save button.
  bool m_saveBeforeChoice = false;
  // Same for the window title, which choice mode replaces with the pick prompt.
  QString m_captionBeforeChoice;

  QWidget* m_left = nullptr;
  QGroupBox* m_frame = nullptr;
  QButtonGroup* m_options = nullptr;
  QCheckBox* m_rangeCheck = nullptr;
  QWidget* m_rangePanel = nullptr;
  ClickLabel* m_startLabel = nullptr;
  ClickLabel* m_endLabel = nullptr;
  QLabel* m_valueCaption = nullptr;
  QComboBox* m_combo = nullptr;
  QLabel* m_unitLabel = nullptr;
  QPushButton* m_cancel = nullptr;
  QPushButton* m_apply = nullptr;
  QPushButton* m_save = nullptr;
  QToolButton* m_toggle = nullptr;
  QWidget* m_previewPanel = nullptr;
  QTableWidget* m_grid = nullptr;
  QPushButton* m_choiceCancel = nullptr;
};

} // namespace vk
