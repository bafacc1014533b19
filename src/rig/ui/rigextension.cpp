/*
 * Wires rig control into the main window by registering the transceiver window and the band window
 * as secondary windows, both on one engine that is built lazily on first use. Band and mode travel
 * both ways: the host's bandChosen and modeChosen go to the band window, and the band window's rig
 * readings move the host through followRigBand and followRigMode. The flags m_bandEcho and
 * m_modeEcho are set only while the host is being moved from the rig, so its own reaction is not
 * sent back. The QSO frequency is asked of the band window while one exists.
 */
#include "rig/ui/rigextension.h"

#include "rig/hamlibengine.h"
#include "rig/ui/frequenz.h"
#include "rig/ui/rigsettingsdialog.h"
#include "rig/ui/transceiver.h"

#include <QLabel>
#include <QTimer>

namespace vk {

RigExtension::RigExtension() : m_timing(std::make_unique<RigTiming>()) {}

RigExtension::~RigExtension() = default;

void RigExtension::setTiming(const RigTiming& timing) { *m_timing = timing; }

// Both windows' create lambdas call this, so whichever opens first builds the engine from the
// stored settings of rig 1 and rig 2, and the other reuses it.
HamlibEngine& RigExtension::engine() {
  if (!m_engine) {
    Session& s = m_host->session();
    m_engine = std::make_unique<HamlibEngine>(ReadRigConfig(s.settings, 1), ReadRigConfig(s.settings, 2), *m_timing);
    connect(m_engine.get(), &RigEngine::settingsDialogRequested, this,
            [this] { RunRigSettings(m_host->session(), *m_engine, m_host->mainWidget()); });
    connect(m_engine.get(), &RigEngine::StatusChange, this, &RigExtension::showTransmitting);
  }
  return *m_engine;
}

void RigExtension::showTransmitting() {
  // Before attach there is no label, and before any window has asked for the engine there is
  // nothing to show.
  if (!m_engine || !m_transmitting)
    return;
  const bool on = m_engine->FirstRig()->Transmitting() || m_engine->SecondRig()->Transmitting();
  m_transmitting->setVisible(on);
}

// Band index by the prefix of the trimmed band text: "80…" gives 1, "30…" gives 2, and anything
// else, including an empty field, gives 0.
int RigExtension::mainBand() const {
  const QString band = m_host->entryText(EntryField::Band).trimmed();
  if (band.startsWith(QStringLiteral("80")))
    return 1;
  if (band.startsWith(QStringLiteral("30")))
    return 2;
  return 0;
}

int RigExtension::mainMode() const {
  // Only the exact trimmed text "CW" counts as 1; every other mode text, or none, gives 0.
  return m_host->entryText(EntryField::Mode).trimmed() == QStringLiteral("CW") ? 1 : 0;
}

void RigExtension::followRigBand(int band) {
  if (band == mainBand())
    return;
  // The main window follows the rig; its band reaction must not write the band
  // back to the rig, which may have moved on meanwhile. What the operator is
  // typing keeps its field: the rig never moves the focus.
  m_bandEcho = true;
  m_host->followBand(band);
  m_bandEcho = false;
}

void RigExtension::followRigMode(int mode) {
  if (mode == mainMode())
    return;
  // Same guard as for the band: the modeChosen handler in attach sees the flag and does not pass
  // the mode on to the band window.
  m_modeEcho = true;
  m_host->followMode(mode);
  m_modeEcho = false;
}

void RigExtension::attach(MainWindowHost& host) {
  m_host = &host;
  Session& s = host.session();
  m_transmitting = new QLabel(QStringLiteral("sendet"));
  m_transmitting->setObjectName(QStringLiteral("rigTransmitting"));
  m_transmitting->setToolTip(QStringLiteral("Der Transceiver sendet!"));
  m_transmitting->setStyleSheet(QStringLiteral("background-color: red; color: black; padding: 0 6px;"));
  host.addStatusWidget(m_transmitting);
  m_transmitting->hide();

  SecondaryWindow transceiver;
  transceiver.id = WindowId::TransceiverForm;
  transceiver.create = [this, &s]() -> QWidget* {
    m_transceiver = new Transceiver(s, engine(), m_host->mainWidget());
    return m_transceiver;
  };
  host.addWindow(transceiver);

  SecondaryWindow frequenz;
  frequenz.id = WindowId::FrequenzForm;
  frequenz.create = [this, &s]() -> QWidget* {
    auto* w = new Frequenz(s, engine(), m_host->mainWidget());
    m_frequenz = w;
    connect(w, &Frequenz::bandSelected, this, &RigExtension::followRigBand);
    // A band chosen in this window is chosen as in the main window.
    connect(w, &Frequenz::bandChosen, this, [this](int band) { m_host->chooseBand(band); });
    connect(w, &Frequenz::mainModeFromRig, this, &RigExtension::followRigMode);
    // The main window's band reaction once, as after a band change.
    QTimer::singleShot(0, w, [this, w] { w->followMainBand(mainBand(), mainMode()); });
    return w;
  };
  frequenz.closingWithMain = [](QWidget* w) {
    if (auto* f = qobject_cast<Frequenz*>(w))
      f->markClosingWithMain();
  };
  host.addWindow(frequenz);

  // Without a loaded band window the QSO gets no rig frequency; the QPointer turns null once that
  // window is deleted.
  host.setFrequencySource([this](int band) -> std::optional<float> {
    if (!m_frequenz)
      return std::nullopt;
    return m_frequenz->qsoKhz(band);
  });
  connect(&host, &MainWindowHost::bandChosen, this, [this](int band) {
    if (!m_bandEcho && m_frequenz)
      m_frequenz->followMainBand(band, mainMode());
  });
  connect(&host, &MainWindowHost::modeChosen, this, [this](int mode) {
    if (!m_modeEcho && m_frequenz)
      m_frequenz->SetMode(mode);
  });
}

} // namespace vk
