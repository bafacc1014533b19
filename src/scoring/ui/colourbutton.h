#pragma once

#include "scoring/mapcolours.h"

#include <QColor>
#include <QPushButton>

namespace vk {

// A band button of the map and the multiplier table: its background shows the
// band's colour; a colour that is not set (0) shows the button-face colour.
class ColourButton : public QPushButton {
  Q_OBJECT
public:
  ColourButton(BandColourKey key, QWidget* parent = nullptr);

  BandColourKey key() const { return m_key; }
  // The stored value (0: not set).
  int colourValue() const { return m_value; }
  void setColourValue(int value);
  // The colour shown.
  QColor colour() const;

private:
  void applyStyle(int value);

  BandColourKey m_key;
  int m_value = 0;
};

// After a band colour was chosen and stored: the open windows take it over as
// the windows' rules say (the buttons of the map and of the multiplier table,
// their repaints, the result window's colours).
void BandColourChanged(BandColourKey key);

} // namespace vk
