/*
 * Builds a window with three band options, each with a fixed MHz label and an editable kHz field,
 * and a panel showing the selected rig's frequency, mode and connection status. Its state lives in
 * FrequenzLogic. Rig readings arrive through the engine's ParamsChange signal, pass through
 * refresh and FrequenzLogic into applyRefresh, and come out as widget updates and as band and mode
 * signals to the main window. The main window drives the rig back through followMainBand, FreqALT
 * and SetMode, and a band change offered before the rig is online is held and replayed when it
 * comes online. Refused writes are grouped by batch, so one error box answers a whole batch.
 */
#include "rig/ui/frequenz.h"

#include "core/errorbox.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QVBoxLayout>

namespace vk {

namespace {
const char* const kOptionCaptions[FrequenzLogic::kBands] = {"40 m", "80 m", "30 m"};

// Selects its band option when the field gets the focus.
class FocusWatcher : public QObject {
public:
  FocusWatcher(QObject* parent, std::function<void()> onFocus) : QObject(parent), m_onFocus(std::move(onFocus)) {}
  bool eventFilter(QObject*, QEvent* e) override {
    // Only when the operator enters the field, not when the window gets its
    // first focus.
    if (e->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
      if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
          reason == Qt::ShortcutFocusReason)
        m_onFocus();
    }
    // Returning false lets the field handle the focus event as usual.
    return false;
  }

private:
  std::function<void()> m_onFocus;
};

QString CloseQuestion() {
  return QStringLiteral("Wenn dieses Fenster geschlossen wird, kann die aktuelle QRG nicht mehr aus dem Transceiver "
                        "ausgelesen werden.Es wird somit nur die Default-QRG ins Log geschrieben!\n"
                        "\n"
                        "Soll das Fenster trotzdem geschlossen werden?");
}
} // namespace

Frequenz::Frequenz(Session& session, RigEngine& engine, QWidget* parent)
    : QWidget(parent), m_s(session), m_engine(engine) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Frequenzen/Bänder"));

  m_logic.load(m_s.settings);

  auto* top = new QVBoxLayout(this);
  top->setSizeConstraint(QLayout::SetFixedSize);

  auto* bands = new QGroupBox(QStringLiteral("Band/Freq. Wahl"), this);
  auto* grid = new QGridLayout(bands);
  grid->setVerticalSpacing(2);
  for (int b = 0; b < FrequenzLogic::kBands; ++b) {
    auto* option = new QRadioButton(QLatin1String(kOptionCaptions[b]), bands);
    option->setObjectName(QStringLiteral("band%1").arg(b));
    option->setFocusPolicy(Qt::NoFocus);
    // toggled also fires for setChecked from selectBand, so selectedBand stays in line with the
    // checked option whoever checks it.
    connect(option, &QRadioButton::toggled, this, [this, b](bool on) {
      if (on)
        m_logic.selectedBand = b;
    });
    // Chosen here by the operator: the same as choosing the band in the main
    // window, which sets the rig to the band's frequency.
    connect(option, &QRadioButton::clicked, this, [this, b] { emit bandChosen(b); });
    auto* mhz = new QLabel(FrequenzLogic::MhzText(b), bands);
    mhz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* khz = new QLineEdit(m_logic.khz[size_t(b)], bands);
    khz->setObjectName(QStringLiteral("khz%1").arg(b));
    // The field takes three digits, matching the validator's digits-only pattern; the MHz part is
    // the fixed label beside it.
    khz->setMaxLength(3);
    khz->setFixedWidth(44);
    khz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), khz));
    // textEdited fires only for the operator's typing and not for the setText calls in
    // applyRefresh, so a refresh never counts as typing. The serial of the current reading goes
    // along with the text, or 0 when there is no rig.
    connect(khz, &QLineEdit::textEdited, this,
            [this, b](const QString& text) { m_logic.typed(b, text, m_rig ? m_rig->FrequencyReading().serial : 0); });
    khz->installEventFilter(new FocusWatcher(khz, [this, b] {
      // Entering the field of the band already selected changes nothing; entering another band's
      // field selects that band and reports it as if its option had been clicked.
      if (!m_options[size_t(b)]->isChecked()) {
        selectBand(b);
        emit bandChosen(b);
      }
    }));
    grid->addWidget(option, b, 0);
    grid->addWidget(mhz, b, 1);
    grid->addWidget(khz, b, 2);
    grid->addWidget(new QLabel(QStringLiteral("kHz"), bands), b, 3);
    m_options[size_t(b)] = option;
    m_khz[size_t(b)] = khz;
  }
  top->addWidget(bands);

  // Rig panel.
  m_panel = new QFrame(this);
  m_panel->setObjectName(QStringLiteral("rigPanel"));
  m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* panel = new QGridLayout(m_panel);
  // The placeholder is as wide as a ten-digit result of FormatRigFrequency.
  m_display = new QLabel(QStringLiteral("0000.000.000"), m_panel);
  m_display->setObjectName(QStringLiteral("display"));
  m_display->setToolTip(QStringLiteral("Aktuelle Frequenz"));
  m_display->setAlignment(Qt::AlignCenter);
  m_display->setStyleSheet(
      QStringLiteral("background-color: black; color: yellow; font: bold 14pt 'Liberation Mono';"));
  m_mode = new QLabel(QStringLiteral("RTTY"), m_panel);
  m_mode->setObjectName(QStringLiteral("mode"));
  m_mode->setAlignment(Qt::AlignCenter);
  m_status = new QLabel(m_panel);
  m_status->setObjectName(QStringLiteral("status"));
  m_status->setAlignment(Qt::AlignCenter);
  m_status->setAutoFillBackground(true);
  m_status->setMinimumWidth(70);
  for (int n = 1; n <= 2; ++n) {
    auto* r = new QRadioButton(QStringLiteral("Rig %1").arg(n), m_panel);
    r->setObjectName(QStringLiteral("rig%1").arg(n));
    r->setToolTip(QStringLiteral("T/RX %1 (Rig %1)").arg(n));
    r->setFocusPolicy(Qt::NoFocus);
    connect(r, &QRadioButton::clicked, this, [this, n] { chooseRig(n); });
    m_rigOptions[size_t(n - 1)] = r;
  }
  auto* config = new QPushButton(QStringLiteral("Hamlib"), m_panel);
  config->setObjectName(QStringLiteral("config"));
  config->setToolTip(QStringLiteral("Hamlib Konfigurieren"));
  config->setFocusPolicy(Qt::NoFocus);
  connect(config, &QPushButton::clicked, this, [this] { m_engine.SetSettingsDialogVisible(true); });
  panel->addWidget(m_display, 0, 0, 1, 3);
  panel->addWidget(m_mode, 1, 0);
  panel->addWidget(m_status, 1, 1, 1, 2);
  panel->addWidget(m_rigOptions[0], 2, 0);
  panel->addWidget(m_rigOptions[1], 2, 1);
  panel->addWidget(config, 2, 2);
  top->addWidget(m_panel);

  // Without a screen, 1024 by 768 is assumed. A stored position that falls outside the screen
  // keeps the position Qt chose.
  const QSize screenSize = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y = RigWindowPosition(m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("FrequenzTop")),
                                   screenSize.height());
  const auto x = RigWindowPosition(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("FrequenzLeft")), screenSize.width());
  move(x.value_or(pos().x()), y.value_or(pos().y()));

  // Half-second ticks drive the blinking of the status field while offline.
  m_blinkTimer.setInterval(500);
  connect(&m_blinkTimer, &QTimer::timeout, this, &Frequenz::blinkTick);
  connect(&m_engine, &RigEngine::ParamsChange, this, [this](int number, int) {
    // Only the rig shown here is refreshed; changes to any other rig number are ignored.
    if (m_rig && number == m_rig->RigNumber())
      refresh();
  });
  connect(&m_engine, &RigEngine::StatusChange, this, [this](int number) {
    if (m_logic.rigNumber != number)
      return;
    // A rig set up or taken away in the settings shows or hides the panel.
    if (!m_rig || m_engine.rig(number)->ConnectionStatus() == RigNotConfigured)
      connectRig();
    else
      showStatus();
  });

  connect(&m_engine, &RigEngine::WriteRefused, this,
          [this](int number, const RigWrite& write, const QString& description) {
            // Only refusals of writes that this window posted for its own rig reach its error box.
            if (write.origin == this && m_rig && number == m_rig->RigNumber())
              writeRefused(write, description);
          });

  // FreqALT and showStatus pass the time elapsed since this point to the start-up follow.
  m_opened.start();
  m_s.windows.setOpen(WindowId::FrequenzForm, true);
  connectRig();
}

// unload guards itself, so closing the window and then destroying it saves only once.
Frequenz::~Frequenz() { unload(); }

bool Frequenz::rigPanelVisible() const { return !m_panel->isHidden(); }

void Frequenz::setPanelVisible(bool visible) {
  if (visible == rigPanelVisible())
    return;
  m_panel->setVisible(visible);
  // The layout has a fixed size, so the window shrinks or grows as the panel is hidden or shown.
  adjustSize();
}

void Frequenz::connectRig() {
  Rig* rig = m_engine.rig(m_logic.rigNumber);
  if (!m_rig || rig->RigNumber() != m_rig->RigNumber()) {
    m_logic.forgetReadings();
    // Nothing of the rig shown before stays on display for this one.
    m_display->setText(QStringLiteral("0000.000.000"));
    m_mode->setText(QStringLiteral("RTTY"));
  }
  // The rig option follows m_logic.rigNumber even when that rig turns out not to be set up.
  m_rigOptions[size_t(m_logic.rigNumber - 1)]->setChecked(true);
  if (rig->ConnectionStatus() == RigNotConfigured) {
    m_rig = nullptr;
    m_tagged.reset();
    m_blinkTimer.stop();
    setPanelVisible(false);
    return;
  }
  // The wrapper is rebuilt only for a different rig number. m_rig points into it, so the two are
  // always cleared together.
  if (!m_tagged || m_tagged->RigNumber() != rig->RigNumber())
    m_tagged.emplace(*rig, this);
  m_rig = &*m_tagged;
  setPanelVisible(true);
  // Setting m_online opposite to the real state makes showStatus take its full transition path:
  // painting, starting or stopping the blink, and refreshing.
  m_online = rig->ConnectionStatus() != RigOnline; // force the status to be shown
  showStatus();
  refresh();
}

void Frequenz::chooseRig(int number) {
  Rig* rig = m_engine.rig(number);
  if (rig->ConnectionStatus() == RigNotConfigured) {
    // Yes opens the Hamlib settings, and the status is checked again afterwards. If the rig is
    // still not set up, the previous rig stays selected and its option is checked again.
    if (m_s.prompter->message(RigMissingText(), Icon::Information, Buttons::YesNoCancel) == Answer::Yes)
      m_engine.SetSettingsDialogVisible(true);
    if (rig->ConnectionStatus() == RigNotConfigured) {
      m_rigOptions[size_t(m_logic.rigNumber - 1)]->setChecked(true);
      return;
    }
  }
  // Only a rig number that is set up gets stored and saved.
  m_logic.rigNumber = number;
  m_logic.saveRigNumber(m_s.settings);
  connectRig();
}

void Frequenz::refresh() {
  // Nothing is read while the rig is not online; showStatus refreshes once it comes online.
  if (!m_rig || m_rig->ConnectionStatus() != RigOnline)
    return;
  applyRefresh(m_logic.refresh(ReadRigReading(*m_rig), m_rig->RigMode()));
}

void Frequenz::applyRefresh(const FrequenzLogic::Refresh& r) {
  // An empty display text means no readable frequency, so the last shown value stays.
  if (!r.display.isEmpty())
    m_display->setText(r.display);
  m_mode->setText(r.modeLabel);
  // Fields whose text already matches are left alone, so setText does not reset a field that has
  // not changed.
  for (int b = 0; b < FrequenzLogic::kBands; ++b)
    if (m_khz[size_t(b)]->text() != m_logic.khz[size_t(b)])
      m_khz[size_t(b)]->setText(m_logic.khz[size_t(b)]);
  if (r.band >= 0) {
    selectBand(r.band);
    // While followMainBand has m_echo set, bandSelected is not emitted.
    if (!m_echo)
      emit bandSelected(r.band);
  }
  if (r.mainMode)
    emit mainModeFromRig(*r.mainMode);
}

void Frequenz::selectBand(int band) {
  m_logic.selectedBand = band;
  if (!m_options[size_t(band)]->isChecked())
    m_options[size_t(band)]->setChecked(true);
}

void Frequenz::showStatus() {
  if (!m_rig)
    return;
  const bool online = m_rig->ConnectionStatus() == RigOnline;
  const bool transmitting = m_rig->Transmitting();
  // A change of the transmit state alone only repaints; when the online state changes too, the
  // transition below handles both.
  if (transmitting != m_transmitting) {
    m_transmitting = transmitting;
    if (online == m_online) {
      paintStatus();
      return;
    }
  }
  if (online == m_online)
    return;
  m_online = online;
  m_blink.setOnline(online);
  if (online) {
    // A band change offered while the rig was still connecting may come back here with its band
    // and mode, and is sent now.
    if (const auto change = m_startupFollow.online(m_opened.elapsed()))
      FreqALT(change->first, change->second);
    m_blinkTimer.stop();
  } else {
    // Going offline beeps once and starts the blinking.
    m_s.prompter->beep();
    m_blinkTimer.start();
  }
  paintStatus();
  // A change the rig reported while it counted as away was not shown (a
  // refresh waits for the rig to be online): it is now, and the main window
  // follows it.
  if (online)
    refresh();
}

void Frequenz::blinkTick() {
  // The blink state decides when the blinking stops; the last tick still repaints.
  if (!m_blink.tick())
    m_blinkTimer.stop();
  paintStatus();
}

void Frequenz::paintStatus() {
  // A rig the program keyed says so until it takes receive again.
  if (m_transmitting) {
    m_status->setText(QStringLiteral("sendet"));
    m_status->setToolTip(QStringLiteral("Der Transceiver sendet!"));
  } else {
    m_status->setText(m_online ? QStringLiteral("ONLINE") : QStringLiteral("OFFLINE"));
    m_status->setToolTip(m_online ? QStringLiteral("Verbindung zu Transceiver hergestellt!")
                                  : QStringLiteral("Verbindung zu Transceiver unterbrochen!"));
  }
  QPalette p = m_status->palette();
  // The colour is red while transmitting, green while online, and otherwise red or the button
  // colour as the blink alternates.
  QColor colour = palette().color(QPalette::Button);
  if (m_transmitting)
    colour = Qt::red;
  else if (m_online)
    colour = Qt::green;
  else if (m_blink.red())
    colour = Qt::red;
  p.setColor(QPalette::Window, colour);
  p.setColor(QPalette::WindowText, Qt::black);
  m_status->setPalette(p);
}

void Frequenz::followMainBand(int band, int mode) {
  // Only the three bands of this window are followed.
  if (band < 0 || band >= FrequenzLogic::kBands)
    return;
  m_echo = true;
  selectBand(band);
  m_echo = false;
  FreqALT(band, mode);
}

void Frequenz::FreqALT(int band, int mode) {
  if (!m_rig)
    return;
  if (m_rig->ConnectionStatus() != RigOnline) {
    // Only while the rig is still being connected at the window's start.
    m_startupFollow.offer(band, mode, m_opened.elapsed());
    return;
  }
  // A follow sent directly replaces any band change still waiting for the start-up.
  m_startupFollow.drop();
  // Every write of this band change carries one new batch number, so their refusals are answered
  // by a single error box. Setting 0 afterwards leaves later writes unbatched.
  m_tagged->setBatch(NextRigBatch());
  m_logic.FreqALT(*m_rig, band, mode);
  m_tagged->setBatch(0);
}

void Frequenz::SetMode(int mode) {
  // Mode writes go only to an online rig; while offline they are dropped.
  if (m_rig && m_rig->ConnectionStatus() == RigOnline)
    m_logic.SetMode(*m_rig, mode);
}

void Frequenz::writeRefused(const RigWrite& write, const QString& description) {
  if (write.batch != 0 && write.batch == m_answeredBatch) {
    // Refused before the box was answered: the answer counts for it too.
    if (m_retryBatch != 0) {
      // The write is reposted under the retry batch, so a further refusal opens one new box for
      // the whole retry.
      RigWrite again = write;
      again.batch = m_retryBatch;
      m_rig->post(again);
    }
    return;
  }
  // A refusal that arrives while the box for its batch is still open waits and gets the same
  // answer.
  if (write.batch != 0 && write.batch == m_askingBatch) {
    m_held.push_back(write);
    return;
  }
  // Batch 0 never matches the checks above, so each unbatched refusal gets its own box.
  m_askingBatch = write.batch;
  const bool retry = ShowErrorBox(*m_s.prompter, description);
  m_askingBatch = 0;
  std::vector<RigWrite> writes{write};
  writes.insert(writes.end(), m_held.begin(), m_held.end());
  m_held.clear();
  m_answeredBatch = write.batch;
  // A retry gets a fresh batch separate from the refused one, so refusals of the retried writes
  // are asked about anew.
  m_retryBatch = retry ? NextRigBatch() : 0;
  if (!m_rig)
    return; // closed while the box was open
  if (retry) {
    // The first refused write goes first, then those held while the box was open, in the order
    // they arrived.
    for (RigWrite w : writes) {
      w.batch = m_retryBatch;
      m_rig->post(w);
    }
    return;
  }
  // Cancel drops every collected write.
  showRigAgain();
}

void Frequenz::showRigAgain() {
  // The band change was given up: the rig's latest reading is taken as new,
  // so this window, and through it the main window, show where the rig is.
  m_logic.forgetReadings();
  refresh();
}

std::optional<float> Frequenz::qsoKhz(int band) {
  if (!m_rig || m_rig->ConnectionStatus() != RigOnline)
    return m_logic.qsoKhz(band);
  // The latest reading, even when its change has not been shown yet.
  const std::optional<float> khz = m_logic.acceptanceKhz(band, ReadRigReading(*m_rig));
  // After the reading is taken, the fields are brought in line with m_logic.khz.
  for (int b = 0; b < FrequenzLogic::kBands; ++b)
    if (m_khz[size_t(b)]->text() != m_logic.khz[size_t(b)])
      m_khz[size_t(b)]->setText(m_logic.khz[size_t(b)]);
  return khz;
}

void Frequenz::closeEvent(QCloseEvent* event) {
  // The question is asked only while the rig panel is shown and the window is not closing together
  // with the main window. Any answer but Yes keeps the window open.
  if (rigPanelVisible() && !m_closingWithMain &&
      m_s.prompter->message(CloseQuestion(), Icon::Information, Buttons::YesNoCancel) != Answer::Yes) {
    event->ignore();
    return;
  }
  unload();
  QWidget::closeEvent(event);
  emit closed();
}

void Frequenz::unload() {
  if (m_unloaded)
    return;
  m_unloaded = true;
  m_blinkTimer.stop();
  // m_rig is cleared, so refresh, FreqALT, SetMode and writeRefused, which all check it, no longer
  // reach the rig after unload.
  m_rig = nullptr;
  m_tagged.reset();
  m_s.windows.setOpen(WindowId::FrequenzForm, false);
  // Positions are stored in twips, 15 per pixel: x 200 is saved as 3000, which RigWindowPosition
  // turns back into 200.
  m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("FrequenzTop"),
                         QString::number(pos().y() * kRigTwipsPerPixel));
  m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("FrequenzLeft"),
                         QString::number(pos().x() * kRigTwipsPerPixel));
  m_logic.save(m_s.settings);
}

} // namespace vk
