#pragma once

#include "core/textfile.h"
#include "scoring/mapcolours.h"
#include "scoring/ui/districtmap.h"
#include "session/session.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;
class QScrollArea;

namespace vk {

class ColourButton;

// The district map "Bezirke Karte": the map picture of the data folder with
// every worked district filled in the colour of its band or bands, a selector
// that recolours it for one band view, a half-size view and printing.
//
// While shown, the window is registered as WindowId::BZKarte: a refresh
// request reloads the map and fills it anew on the next turn of the event
// loop. Position keys "BZKarteTop"/"BZKarteLeft" (section "FensterPos").
class BZKarte : public QWidget {
  Q_OBJECT

public:
  explicit BZKarte(Session& session, QWidget* parent = nullptr);
  ~BZKarte() override;

  // Fills one district in the normal view (after an accepted QSO). With a band
  // view selected it asks for a full repaint instead.
  void Fuellen(const QString& code);
  // Fills one district in the colour of view 1 to 8.
  void Fuellen2(const QString& code, int view);

  void requestRefresh();
  bool refreshPending() const { return m_timer.isActive(); }
  // Takes the band colours from the settings again (the five buttons).
  void reloadColours();
  // A band button's command: the colour dialog, then the colour everywhere.
  void chooseColour(BandColourKey key);

  // The selector: -1 (nothing selected) or the view shown.
  int selectedView() const;
  // Chooses a view as the operator does in the selector.
  void selectView(int view);
  // The check box "Karte halbe Größe" and the button "&Volle Größe".
  void setHalfSize(bool half);
  void fullSize();
  bool halfSize() const { return m_half; }

  // The map as filled now (full size) and as shown (half size or full).
  const QImage& mapImage() const { return m_map.image(); }
  const QImage& shownImage() const { return m_half ? m_halfImage : m_map.image(); }
  QColor bandColour(BandColourKey key) const;

  // "Karte drucken": asks, then prints the map (or writes it as a PDF).
  void printMap();
  // "Karte in den Hintergrund".
  void sendToBack();

  // How a PDF written for want of a printer is opened (the desktop's viewer
  // by default).
  void setOpenFile(OpenFileFn open) { m_open = std::move(open); }
  // What "Karte in den Hintergrund" does (by default the map goes behind the
  // other windows).
  void setSendToBack(std::function<void()> f) { m_sendToBack = std::move(f); }

signals:
  void closed();

protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void repaintAll();
  void showView(int view);
  bool loadAndPaint(int view);
  void mapChanged();
  void fitWindow();
  void keepBarWhole();
  void unload();
  MapPalette mapPalette() const;

  Session& m_s;
  DistrictMap m_map;
  QImage m_halfImage;
  QTimer m_timer;
  OpenFileFn m_open;
  std::function<void()> m_sendToBack;
  bool m_half = false;
  bool m_missingReported = false;
  bool m_registered = false;
  bool m_unloaded = false;

  QWidget* m_bar = nullptr; // the panel, the half-size box and "Volle Größe"
  QWidget* m_panel = nullptr;
  QWidget* m_canvas = nullptr;
  QScrollArea* m_scroll = nullptr;
  QComboBox* m_views = nullptr;
  QCheckBox* m_halfBox = nullptr;
  QPushButton* m_fullButton = nullptr;
  std::array<ColourButton*, kBandColourKeyCount> m_buttons{};
};

// The message for a map picture that is missing or cannot be read.
QString MapMissingText(const QString& path);

// Paints the printed map: the view's caption and the map at 90 % of its
// size on the screen.
void PaintMapPage(QPainter& painter, const QImage& map, const QString& caption, double screenDpi);

} // namespace vk
