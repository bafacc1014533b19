#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace vk {

// Keeps the keyboard in the window that has it while another window is shown.
// The watched window is shown without activation; where the platform activates
// every window it shows all the same, the activation that follows the showing
// is handed back at once to the window that had it, with its focus widget. A
// click into the watched window later activates it as usual.
class KeepFocusOnShow : public QObject {
public:
  explicit KeepFocusOnShow(QWidget* window);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* m_window;
  QPointer<QWidget> m_previousWindow;
  QPointer<QWidget> m_previousFocus;
  QTimer m_guard; // running while an activation counts as caused by the showing
};

} // namespace vk
