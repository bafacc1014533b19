/*
 * Shows the district map window: a colour bar, a view chooser and the painted map in a scroll
 * area, optionally at half size. Painting goes through m_map, which loads the map file and fills
 * districts. Every change ends in mapChanged, which rebuilds the half-size copy when needed and
 * resizes the canvas. Full repaints are deferred through a single-shot timer, so requests made in
 * quick succession end in one repaintAll. The window registers with the session's window list on
 * its first show. Through unload, it unregisters and saves its position in twips on close or
 * destruction.
 */
#include "scoring/ui/bzkarte.h"

#include "core/errorbox.h"
#include "core/ui/desktop.h"
#include "core/ui/printing.h"
#include "scoring/mapviews.h"
#include "scoring/multipliertable.h"
#include "scoring/resultview.h"
#include "scoring/ui/colourbutton.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vk {

namespace {

// Shows the map picture at its own size.
class MapCanvas : public QWidget {
public:
  // The image comes through a function, so the canvas always shows whichever of the full or half
  // image is current.
  explicit MapCanvas(std::function<const QImage&()> image) : m_image(std::move(image)) {
    setObjectName(QStringLiteral("mapCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void imageChanged() {
    // With no image, the canvas keeps 480 by 300 pixels and paints white.
    const QSize size = m_image().isNull() ? QSize(480, 300) : m_image().size();
    if (this->size() != size)
      setFixedSize(size);
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QImage& image = m_image();
    if (image.isNull())
      p.fillRect(rect(), Qt::white);
    else
      p.drawImage(0, 0, image);
  }

private:
  std::function<const QImage&()> m_image;
};

// bandColour and chooseColour index m_buttons by the key's numeric value, so each key must sit at
// its own position in this array.
const BandColourKey kButtonKeys[kBandColourKeyCount] = {BandColourKey::Band40, BandColourKey::Band80,
                                                        BandColourKey::Band4080, BandColourKey::Band30,
                                                        BandColourKey::Band3080};

} // namespace

QString MapMissingText(const QString& path) {
  return QStringLiteral("Die Bezirkskarte ") + QDir::toNativeSeparators(path) +
         QStringLiteral(" fehlt oder kann nicht gelesen werden.\n\nDie Karte bleibt leer.");
}

BZKarte::BZKarte(Session& session, QWidget* parent) : QWidget(parent), m_s(session) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Bezirke Karte"));

  // The colour, view and print panel.
  m_panel = new QWidget(this);
  m_panel->setObjectName(QStringLiteral("panel"));
  auto* colours = new QGroupBox(QStringLiteral("Farbauswahl"), m_panel);
  auto* colourRow = new QHBoxLayout(colours);
  colourRow->setContentsMargins(4, 2, 4, 4);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    m_buttons[i] = new ColourButton(kButtonKeys[i], colours);
    connect(m_buttons[i], &QPushButton::clicked, this, [this, key = kButtonKeys[i]] { chooseColour(key); });
    colourRow->addWidget(m_buttons[i]);
  }
  m_views = new QComboBox(m_panel);
  m_views->setObjectName(QStringLiteral("views"));
  m_views->addItems(MapViewNames());
  m_views->setToolTip(MapViewsTooltip());
  // No view is selected at first. activated fires only on a user's choice, so setting the index
  // from code never calls showView.
  m_views->setCurrentIndex(-1);
  connect(m_views, &QComboBox::activated, this, [this](int view) { showView(view); });
  auto* back = new QPushButton(QStringLiteral("Karte in den Hintergrund"), m_panel);
  back->setObjectName(QStringLiteral("backButton"));
  connect(back, &QPushButton::clicked, this, &BZKarte::sendToBack);
  auto* print = new QPushButton(QStringLiteral("Karte drucken"), m_panel);
  print->setObjectName(QStringLiteral("printButton"));
  print->setToolTip(QStringLiteral("Karte Drucken"));
  connect(print, &QPushButton::clicked, this, &BZKarte::printMap);
  auto* panelRow = new QHBoxLayout(m_panel);
  panelRow->setContentsMargins(0, 0, 0, 0);
  panelRow->addWidget(colours);
  auto* viewColumn = new QVBoxLayout;
  viewColumn->addWidget(m_views);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(back);
  buttonRow->addWidget(print);
  viewColumn->addLayout(buttonRow);
  panelRow->addLayout(viewColumn);

  m_halfBox = new QCheckBox(QStringLiteral("Karte halbe Größe"), this);
  m_halfBox->setObjectName(QStringLiteral("halfSize"));
  connect(m_halfBox, &QCheckBox::toggled, this, [this](bool on) { setHalfSize(on); });
  m_fullButton = new QPushButton(QStringLiteral("&Volle Größe"), this);
  m_fullButton->setObjectName(QStringLiteral("fullSizeButton"));
  // The full-size button appears only in half-size mode, where it takes the panel's place.
  m_fullButton->hide();
  connect(m_fullButton, &QPushButton::clicked, this, &BZKarte::fullSize);

  m_bar = new QWidget(this);
  m_bar->setObjectName(QStringLiteral("bar"));
  auto* bar = new QHBoxLayout(m_bar);
  bar->setContentsMargins(6, 4, 6, 4);
  bar->addWidget(m_panel);
  bar->addWidget(m_halfBox);
  bar->addWidget(m_fullButton);
  bar->addStretch();

  auto* canvas = new MapCanvas([this]() -> const QImage& { return shownImage(); });
  m_canvas = canvas;
  m_scroll = new QScrollArea(this);
  m_scroll->setObjectName(QStringLiteral("mapScroll"));
  m_scroll->setWidget(canvas);
  // Not resizable, because the canvas sets its own fixed size; the scroll area shows scrollbars
  // when the canvas is larger.
  m_scroll->setWidgetResizable(false);
  m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  v->addWidget(m_bar);
  v->addWidget(m_scroll, 1);

  // Colours are loaded before the first paint, so mapPalette reads the stored values.
  reloadColours();
  canvas->imageChanged();

  const QSize screen = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y = StoredPositionPixels(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("BZKarteTop")), screen.height());
  const auto x = StoredPositionPixels(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("BZKarteLeft")), screen.width());
  // A coordinate for which StoredPositionPixels gives no value keeps the current one; unload
  // writes these settings in twips.
  move(x.value_or(pos().x()), y.value_or(pos().y()));

  m_sendToBack = [this] { lower(); };

  m_timer.setSingleShot(true);
  m_timer.setInterval(1);
  connect(&m_timer, &QTimer::timeout, this, &BZKarte::repaintAll);
  // The first full repaint runs from the event loop once construction is done.
  m_timer.start();
}

BZKarte::~BZKarte() { unload(); }

// Restarting the single-shot timer makes repeated requests before it fires end in a single
// repaintAll.
void BZKarte::requestRefresh() { m_timer.start(); }

QColor BZKarte::bandColour(BandColourKey key) const { return m_buttons[size_t(key)]->colour(); }

MapPalette BZKarte::mapPalette() const {
  MapColours c;
  for (ColourButton* b : m_buttons)
    c.set(b->key(), b->colourValue());
  // The window's button colour is passed to ResolveMapPalette together with the colours of the
  // five buttons.
  return ResolveMapPalette(c, palette().color(QPalette::Button).rgb());
}

void BZKarte::reloadColours() {
  const MapColours c = ReadMapColours(m_s.settings);
  for (ColourButton* b : m_buttons)
    b->setColourValue(c.value(b->key()));
  keepBarWhole();
}

void BZKarte::keepBarWhole() {
  // A window narrowed below the bar (a window manager may do so) cuts the bar
  // at its edge instead of squeezing the buttons over each other.
  m_bar->setMinimumWidth(0);
  m_bar->setMinimumWidth(m_bar->minimumSizeHint().width());
}

void BZKarte::chooseColour(BandColourKey key) {
  const std::optional<int> chosen = ChooseBandColour(*m_s.prompter, m_buttons[size_t(key)]->colourValue());
  // A cancelled colour dialog stores nothing.
  if (!chosen)
    return;
  StoreBandColour(m_s.settings, key, *chosen);
  BandColourChanged(key);
}

int BZKarte::selectedView() const { return m_views->currentIndex(); }

void BZKarte::selectView(int view) {
  if (view < 0 || view >= kMapViewCount)
    return;
  // Setting the index from code does not emit activated, so the view is shown explicitly here.
  m_views->setCurrentIndex(view);
  showView(view);
}

void BZKarte::showView(int view) {
  // The normal view goes through the deferred full repaint, which also clears the selection.
  if (view == kNormalMapView) {
    requestRefresh();
    return;
  }
  loadAndPaint(view);
}

bool BZKarte::loadAndPaint(int view) {
  const QString path = MapFilePath(m_s.folders);
  const bool ok = m_map.paintView(path, m_s.districts, view, mapPalette());
  // The missing-map warning appears only once per window; later failures stay silent.
  if (!ok && !m_missingReported) {
    m_missingReported = true;
    m_s.prompter->message(MapMissingText(path), Icon::Warning, Buttons::Ok);
  }
  // Called even on failure, so the canvas takes the size of whatever image m_map now holds.
  mapChanged();
  return ok;
}

void BZKarte::repaintAll() {
  RunStep(*m_s.prompter, [this] {
    m_views->setCurrentIndex(-1);
    loadAndPaint(kNormalMapView);
    if (!m_half)
      fitWindow();
  });
  // Stopping the timer here drops any refresh requested while the step ran, since everything was
  // just painted.
  m_timer.stop();
}

void BZKarte::Fuellen(const QString& code) {
  // While a special view is shown, a single district is not filled into it; the whole map is
  // repainted instead.
  if (selectedView() > kNormalMapView) {
    requestRefresh();
    return;
  }
  const int i = m_s.districts.DistrictIndex(code);
  if (i <= 0)
    return;
  const DistrictEntry& d = m_s.districts[i];
  const auto colour = ColourRule(d.Count40, d.Count80);
  // Only the 40 m and 80 m counts decide the colour; a district with neither stays unfilled.
  if (!colour)
    return;
  m_map.fillDistrict(d, mapPalette().colour(*colour));
  mapChanged();
}

void BZKarte::Fuellen2(const QString& code, int view) {
  const auto colour = MapViewColour(view);
  const int i = m_s.districts.DistrictIndex(code);
  // A view with no colour, or an unknown code, leaves the map untouched.
  if (!colour || i <= 0)
    return;
  m_map.fillDistrict(m_s.districts[i], mapPalette().colour(*colour));
  mapChanged();
}

void BZKarte::mapChanged() {
  if (m_half) {
    const QImage& full = m_map.image();
    // Integer halving: an 801 by 601 map becomes 400 by 300.
    m_halfImage = full.isNull() ? QImage()
                                : full.scaled(full.width() / 2, full.height() / 2, Qt::IgnoreAspectRatio,
                                              Qt::SmoothTransformation);
  }
  static_cast<MapCanvas*>(m_canvas)->imageChanged();
}

void BZKarte::fitWindow() {
  const QSize image = m_canvas->size();
  const int frame = 2 * m_scroll->frameWidth();
  // The width is at least the bar's width, and the height adds the bar's height to the image and
  // frame.
  QSize wanted(std::max(image.width() + frame, layout()->itemAt(0)->sizeHint().width()),
               image.height() + frame + layout()->itemAt(0)->sizeHint().height());
  if (QScreen* s = screen())
    wanted = wanted.boundedTo(s->availableGeometry().size() - QSize(8, 30));
  resize(wanted);
}

void BZKarte::setHalfSize(bool half) {
  if (half == m_half) {
    // Unchecking the box while already at full size still runs fullSize, which brings the panel
    // back.
    if (!half)
      fullSize();
    return;
  }
  m_half = half;
  {
    // Blocks toggled, so setting the box from code does not call setHalfSize again.
    const QSignalBlocker block(m_halfBox);
    m_halfBox->setChecked(half);
  }
  if (half) {
    m_panel->hide();
    m_fullButton->show();
  } else {
    // Back to full size, with the panel: unchecking the box does what
    // "Volle Größe" does, so the panel never stays hidden.
    m_panel->show();
    m_fullButton->hide();
  }
  keepBarWhole();
  mapChanged();
  // The layout is applied first, so fitWindow reads the bar's height with the panel shown or
  // hidden.
  layout()->activate();
  fitWindow();
}

void BZKarte::fullSize() {
  if (m_half) {
    // Leaving half mode is handed to setHalfSize, which also shows the panel and refits the
    // window.
    setHalfSize(false);
    return;
  }
  m_panel->show();
  m_fullButton->hide();
  keepBarWhole();
}

void BZKarte::sendToBack() {
  if (m_sendToBack)
    m_sendToBack();
}

void PaintMapPage(QPainter& p, const QImage& map, const QString& caption, double screenDpi) {
  const double mm = DotsPerMm(p);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(15);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(QPointF(50 * mm, 10 * mm + p.fontMetrics().ascent()), caption);
  if (map.isNull())
    return;
  // This is the width of one screen pixel in millimetres; the map prints at 90% of its screen
  // size. Example: 800 pixels at 96 dpi print about 190.5 mm wide, starting 20 mm down the page.
  const double pixelMm = 25.4 / screenDpi;
  const QRectF target(0, 20 * mm, map.width() * pixelMm * 0.9 * mm, map.height() * pixelMm * 0.9 * mm);
  p.drawImage(target, map);
}

void BZKarte::printMap() {
  const Answer a =
      m_s.prompter->message(QStringLiteral("Soll die aktuelle Karte auf dem Standarddrucker ausgegeben werden?"),
                            Icon::Question, Buttons::OkCancel);
  if (a != Answer::Ok)
    return;
  const int view = selectedView();
  // With no view selected, the caption is the first view name.
  const QString caption = MapViewNames().value(view < 0 ? 0 : view);
  // The image is taken before printing, so the page shows the map as it is at this moment.
  const QImage map = m_map.image();
  const double dpi = logicalDpiX();
  PrintSetup setup;
  setup.name = QStringLiteral("Bezirkskarte");
  setup.orientation = QPageLayout::Landscape;
  PrintPages(
      *m_s.prompter, m_s.folders.tmpFolder, setup, [&](QPainter& p, QPrinter&) { PaintMapPage(p, map, caption, dpi); },
      m_open ? m_open : DesktopPdfViewer());
}

void BZKarte::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Registers only on the first show; the callback handed to the window list requests a refresh.
  if (!m_registered) {
    m_registered = true;
    m_s.windows.setOpen(WindowId::BZKarte, true, [this] { requestRefresh(); });
    requestRefresh();
  }
}

void BZKarte::closeEvent(QCloseEvent* event) {
  unload();
  QWidget::closeEvent(event);
  // closed is emitted after unload, so receivers find the window already unregistered.
  emit closed();
}

void BZKarte::unload() {
  // Runs only once, although both closeEvent and the destructor call it.
  if (m_unloaded)
    return;
  m_unloaded = true;
  m_timer.stop();
  // A window that was never shown is neither unregistered nor has its position saved.
  if (m_registered) {
    m_s.windows.setOpen(WindowId::BZKarte, false);
    m_registered = false;
    // Pixels are multiplied by kTwipsPerPixel, the unit the constructor reads back.
    m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("BZKarteTop"),
                           QString::number(pos().y() * kTwipsPerPixel));
    m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("BZKarteLeft"),
                           QString::number(pos().x() * kTwipsPerPixel));
  }
}

} // namespace vk
