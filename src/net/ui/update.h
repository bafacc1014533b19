#pragma once

#include "net/updater.h"
#include "session/session.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace vk {

// The window `Update`: checks the update list when it is first shown, offers
// every newer file as a ticked check box and installs the ticked ones. In
// splash mode (during start-up) it shows the splash panel while it checks and
// closes silently when there is nothing to do.
class Update : public QDialog {
  Q_OBJECT
public:
  Update(Session& session, bool splash, UpdateNet net = {}, QWidget* parent = nullptr);
  ~Update() override;

  // What the window leaves for its caller once it has closed.
  UpdateOutcome outcome() const;
  Updater& updater() { return *m_updater; }

  // Widgets, for tests.
  QPushButton* checkButton() const { return m_check; }
  QPushButton* installButton() const { return m_install; }
  QPushButton* allButton() const { return m_all; }
  QPushButton* noneButton() const { return m_none; }
  QLabel* banner() const { return m_banner; }
  QWidget* splashPanel() const { return m_splash; }
  QPushButton* splashCancelButton() const { return m_splashCancel; }
  QWidget* listPanel() const { return m_list; }
  const std::vector<QCheckBox*>& boxes() const { return m_boxes; }

  // "Erneut auf Updates Prüfen" and "Updates installieren".
  void runCheck();
  void runInstall();

protected:
  void showEvent(QShowEvent* e) override;

private:
  void buildSplash();
  void buildList();
  void setBanner(const QString& text);
  void showList();
  void rebuildBoxes();
  void pause(int ms);
  void tickAll(bool on);
  // The width a check box's caption may take in the list.
  int captionWidth(QCheckBox* box) const;

  Session& m_s;
  std::unique_ptr<Updater> m_updater;
  bool m_activated = false;
  bool m_endProgram = false;

  QWidget* m_splash = nullptr;
  QPushButton* m_splashCancel = nullptr;
  QWidget* m_list = nullptr;
  QScrollArea* m_scroll = nullptr;
  QWidget* m_area = nullptr;
  QVBoxLayout* m_areaLayout = nullptr;
  QPushButton* m_check = nullptr;
  QPushButton* m_install = nullptr;
  QPushButton* m_all = nullptr;
  QPushButton* m_none = nullptr;
  QLabel* m_banner = nullptr;
  std::vector<QCheckBox*> m_boxes;
};

// Opens the window modally and returns what it left.
UpdateOutcome RunUpdateWindow(Session& session, bool splash, QWidget* parent, UpdateNet net = {});

} // namespace vk
