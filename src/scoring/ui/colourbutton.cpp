/*
 * A push button that shows a band colour from its stored value, plus the function that passes a
 * changed band colour on to the open windows. setColourValue stores the value, restyles the button
 * and pins its minimum width, and colour() turns value 0 into the button-face colour and any other
 * value into its pixel. BandColourChanged walks the top-level widgets, and the band key decides
 * which windows reload their buttons and which also repaint.
 */
#include "scoring/ui/colourbutton.h"

#include "scoring/ui/bzkarte.h"
#include "scoring/ui/districtmap.h"
#include "scoring/ui/gridkarte.h"
#include "scoring/ui/resultwindow.h"

#include <QApplication>

namespace vk {

ColourButton::ColourButton(BandColourKey key, QWidget* parent)
    : QPushButton(BandColourCaption(key), parent), m_key(key) {
  setObjectName(QStringLiteral("colour") + BandColourSettingsKey(key));
  setToolTip(BandColourTooltip(key));
  setFocusPolicy(Qt::NoFocus);
  // A new button starts unset, so it has no style sheet and shows the plain button face.
  setColourValue(0);
}

void ColourButton::setColourValue(int value) {
  m_value = value;
  applyStyle(value);
  // However narrow its window gets, the button keeps room for its caption
  // ("80m" clipped at the left reads "30m").
  setMinimumWidth(0);
  // The width is measured after applyStyle, because the style sheet's padding and border change
  // the size hint.
  setMinimumWidth(sizeHint().width());
}

void ColourButton::applyStyle(int value) {
  if (value == 0) {
    setStyleSheet(QString());
    return;
  }
  const QColor c = colour();
  // Dark colours get white text so the caption stays readable.
  const QColor text = qGray(c.rgb()) < 110 ? QColor(Qt::white) : QColor(Qt::black);
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid #777; padding: 3px "
                               "8px; }")
                    .arg(c.name(), text.name()));
}

QColor ColourButton::colour() const {
  return m_value == 0 ? palette().color(QPalette::Button) : QColor(ColourValuePixel(m_value));
}

void BandColourChanged(BandColourKey key) {
  // These are the three keys the multiplier table has buttons for, so only they concern GridKarte.
  const bool shared = key == BandColourKey::Band40 || key == BandColourKey::Band80 || key == BandColourKey::Band4080;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* grid = qobject_cast<GridKarte*>(w); grid && shared) {
      grid->reloadColours();
      grid->requestRefresh();
    } else if (auto* map = qobject_cast<BZKarte*>(w)) {
      // The map reloads its buttons for any key but repaints only for the three shared keys.
      map->reloadColours();
      if (shared)
        map->requestRefresh();
    } else if (auto* result = qobject_cast<Statistik*>(w); result && key != BandColourKey::Band3080) {
      result->reloadColours();
    }
  }
}

} // namespace vk
