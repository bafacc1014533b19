/*
 * Watches one window's events. On each Show it notes the active window and its focus widget, then
 * starts a one-second guard. An activation that arrives while the guard runs sends activation and
 * focus back to them.
 */
#include "scoring/ui/keepfocusonshow.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace vk {

namespace {
// How long after the showing an activation is taken as caused by it.
constexpr int kGuardMs = 1000;
} // namespace

KeepFocusOnShow::KeepFocusOnShow(QWidget* window) : QObject(window), m_window(window) {
  m_window->setAttribute(Qt::WA_ShowWithoutActivating);
  m_guard.setSingleShot(true);
  m_guard.setInterval(kGuardMs);
  m_window->installEventFilter(this);
}

bool KeepFocusOnShow::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_window)
    return false;
  switch (event->type()) {
  case QEvent::Show: {
    QWidget* active = QApplication::activeWindow();
    // With no other active window there is nothing to hand back, so the guard stays off.
    if (active && active != m_window) {
      m_previousWindow = active;
      m_previousFocus = QApplication::focusWidget();
      m_guard.start();
    }
    break;
  }
  case QEvent::WindowActivate:
    if (m_guard.isActive()) {
      m_guard.stop();
      if (m_previousWindow && m_previousWindow->isVisible()) {
        m_previousWindow->activateWindow();
        if (m_previousFocus)
          m_previousFocus->setFocus(Qt::ActiveWindowFocusReason);
      }
    }
    break;
  default:
    break;
  }
  // Returns false so the window still receives every event.
  return false;
}

} // namespace vk
