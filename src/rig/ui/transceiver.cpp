/*
 * Transceiver control window: shows the selected rig's frequency and steps it, switches band,
 * mode, split and PTT, and takes a typed frequency. It connects to its rig only after it is first
 * shown, through m_tagged, which carries this window as the origin of its writes so that
 * WriteRefused reports can be matched to it. Engine signals for the shown rig number drive refresh
 * (display, split, mode) and showStatus with applyWriteable (status text, PTT, which buttons are
 * enabled). unload runs once, from close or the destructor: it drops PTT, releases the rig and
 * stores position and memories.
 */
#include "rig/ui/transceiver.h"

#include "core/ui/clicklabel.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vk {

namespace {
const char* const kBlackOnYellow = "background-color: yellow; color: black;";
const char* const kYellowOnBlack = "background-color: black; color: yellow;";
const char* const kBlackOnRed = "background-color: red; color: black;";

// A button's colours; a disabled one is greyed, whatever its colours.
QString ButtonStyle(const char* colours) {
  // The colours fill the enabled rule; the :disabled rule overrides them, so a disabled button is
  // grey whatever it was painted.
  return QStringLiteral("QPushButton { %1 } QPushButton:disabled { background-color: #505050; color: #9a9a9a; }")
      .arg(QLatin1String(colours));
}

QPushButton* SmallButton(const QString& caption, const QString& tooltip, const QString& name, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(name);
  b->setToolTip(tooltip);
  // Clicking one of these buttons leaves the keyboard focus where it was.
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumWidth(10);
  b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return b;
}
} // namespace

Transceiver::Transceiver(Session& session, RigEngine& engine, QWidget* parent)
    : QWidget(parent), m_s(session), m_engine(engine) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Transceiver Steuerung"));

  m_logic.load(m_s.settings);

  auto* top = new QVBoxLayout(this);
  top->setSpacing(4);

  // Display and direct entry.
  m_display = new ClickLabel(QStringLiteral("0.000.000"), this);
  m_display->setObjectName(QStringLiteral("display"));
  m_display->setAlignment(Qt::AlignCenter);
  m_display->setStyleSheet(
      QStringLiteral("background-color: black; color: yellow; font: bold 20pt 'Liberation Mono';"));
  m_display->setCursor(Qt::PointingHandCursor);
  connect(m_display, &ClickLabel::clicked, this, &Transceiver::openDirectEntry);
  m_up = SmallButton(QStringLiteral("▲"), QStringLiteral("Frequenz Up"), QStringLiteral("up"), this);
  m_down = SmallButton(QStringLiteral("▼"), QStringLiteral("Frequenz Down"), QStringLiteral("down"), this);
  connect(m_up, &QPushButton::clicked, this, [this] {
    // Without a rig the buttons do nothing; a step the logic does not make beeps.
    if (m_rig && !m_logic.stepFrequency(*m_rig, true))
      m_s.prompter->beep();
  });
  connect(m_down, &QPushButton::clicked, this, [this] {
    if (m_rig && !m_logic.stepFrequency(*m_rig, false))
      m_s.prompter->beep();
  });
  auto* updown = new QVBoxLayout;
  updown->addWidget(m_up);
  updown->addWidget(m_down);
  auto* displayRow = new QHBoxLayout;
  displayRow->addWidget(m_display, 1);
  displayRow->addLayout(updown);
  top->addLayout(displayRow);

  m_entryFrame = new QGroupBox(QStringLiteral("Neue Freq. (ENTER=Übernehmen, ESC=Abbr.)"), this);
  m_entryFrame->setObjectName(QStringLiteral("entryFrame"));
  auto* entryRow = new QHBoxLayout(m_entryFrame);
  m_entry = new QLineEdit(m_entryFrame);
  m_entry->setObjectName(QStringLiteral("entry"));
  m_entry->setMaxLength(TransceiverLogic::kDirectEntryLength);
  // Digits only, at most kDirectEntryLength of them; an empty entry passes the validator.
  m_entry->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_entry));
  // Escape reaches eventFilter, since QLineEdit offers no signal for it.
  m_entry->installEventFilter(this);
  connect(m_entry, &QLineEdit::returnPressed, this, [this] { closeDirectEntry(true); });
  auto* closeEntry = new QToolButton(m_entryFrame);
  closeEntry->setObjectName(QStringLiteral("entryClose"));
  closeEntry->setText(QStringLiteral("✕"));
  closeEntry->setToolTip(QStringLiteral("Schließen"));
  connect(closeEntry, &QToolButton::clicked, this, [this] { closeDirectEntry(false); });
  entryRow->addWidget(m_entry, 1);
  entryRow->addWidget(closeEntry);
  m_entryFrame->hide();
  top->addWidget(m_entryFrame);

  // Band buttons.
  auto* bandRow = new QHBoxLayout;
  bandRow->setSpacing(2);
  for (int i = 0; i < int(m_bands.size()); ++i) {
    m_bands[size_t(i)] = SmallButton(BandButtonCaption(i), BandButtonTooltip(i), QStringLiteral("band%1").arg(i), this);
    connect(m_bands[size_t(i)], &QPushButton::clicked, this, [this, i] {
      if (!m_rig)
        return;
      // Frequency and mode of one band button are refused once.
      m_tagged->setBatch(NextRigBatch());
      m_logic.bandButton(*m_rig, i);
      m_tagged->setBatch(0);
    });
    bandRow->addWidget(m_bands[size_t(i)]);
  }
  top->addLayout(bandRow);

  // Steps.
  auto* stepRow = new QHBoxLayout;
  stepRow->setSpacing(2);
  for (int i = 0; i < kStepCount; ++i) {
    m_steps[size_t(i)] = SmallButton(StepCaption(i), QStringLiteral("Step"), QStringLiteral("step%1").arg(i), this);
    connect(m_steps[size_t(i)], &QPushButton::clicked, this, [this, i] {
      m_logic.step = i;
      paintSteps();
      // A step choice is stored at once, not only when the window closes.
      m_logic.saveStep(m_s.settings);
    });
    stepRow->addWidget(m_steps[size_t(i)]);
  }
  top->addLayout(stepRow);

  // Modes, split, PTT.
  auto* modeRow = new QHBoxLayout;
  modeRow->setSpacing(2);
  for (int i = 0; i < kModeButtonCount; ++i) {
    m_modes[size_t(i)] = SmallButton(ModeButtonCaption(i), QString(), QStringLiteral("mode%1").arg(i), this);
    connect(m_modes[size_t(i)], &QPushButton::clicked, this, [this, i] {
      // Painted at once, even without a rig; a refused write that is cancelled repaints from the
      // rig through refresh.
      paintModes(i);
      if (m_rig)
        TransceiverLogic::selectMode(*m_rig, i);
    });
    modeRow->addWidget(m_modes[size_t(i)]);
  }
  // Stays disabled until applyWriteable sets every mode button from what the rig allows.
  m_modes[kOtherModeIndex]->setEnabled(false);
  top->addLayout(modeRow);

  auto* bottom = new QHBoxLayout;
  m_split = SmallButton(QStringLiteral("Split"), QString(), QStringLiteral("split"), this);
  m_split->setCheckable(true);
  // The clicked signal carries the button's new checked state.
  connect(m_split, &QPushButton::clicked, this, [this](bool on) {
    paintToggle(m_split, on, kBlackOnYellow);
    if (m_rig)
      TransceiverLogic::setSplit(*m_rig, on);
  });
  m_ptt = SmallButton(QStringLiteral("PTT"), QStringLiteral("PTT Ein/Aus"), QStringLiteral("ptt"), this);
  m_ptt->setCheckable(true);
  connect(m_ptt, &QPushButton::clicked, this, [this](bool on) {
    paintToggle(m_ptt, on, kBlackOnRed);
    if (m_rig)
      TransceiverLogic::setPtt(*m_rig, on);
  });
  paintToggle(m_split, false, kBlackOnYellow);
  // PTT starts unchecked, so only its off colours show here.
  paintToggle(m_ptt, false, kBlackOnYellow);
  auto* rigFrame = new QGroupBox(QStringLiteral("T/RX"), this);
  rigFrame->setToolTip(QStringLiteral("Verwendeter T/RX (Hamlib-Port)"));
  auto* rigRow = new QHBoxLayout(rigFrame);
  rigRow->setContentsMargins(4, 2, 4, 2);
  for (int n = 1; n <= 2; ++n) {
    auto* b = SmallButton(QString::number(n), QStringLiteral("T/RX %1 (Rig %1)").arg(n), QStringLiteral("rig%1").arg(n),
                          rigFrame);
    b->setCheckable(true);
    b->setAutoExclusive(true);
    connect(b, &QPushButton::clicked, this, [this, n] { chooseRig(n); });
    m_rigButtons[size_t(n - 1)] = b;
    rigRow->addWidget(b);
  }
  m_config = SmallButton(QStringLiteral("Hamlib"), QStringLiteral("Hamlib Config"), QStringLiteral("config"), this);
  connect(m_config, &QPushButton::clicked, this, [this] { m_engine.SetSettingsDialogVisible(true); });
  bottom->addWidget(m_split);
  bottom->addWidget(m_ptt);
  bottom->addWidget(rigFrame);
  bottom->addStretch();
  bottom->addWidget(m_config);
  top->addLayout(bottom);

  m_status = new QLabel(this);
  m_status->setObjectName(QStringLiteral("status"));
  m_status->setToolTip(QStringLiteral("Hamlib Status"));
  m_status->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  top->addWidget(m_status);

  // The stored rig number picks its button at index rigNumber - 1.
  m_rigButtons[size_t(m_logic.rigNumber - 1)]->setChecked(true);
  paintSteps();
  paintModes(kOtherModeIndex);
  setMinimumWidth(520);

  // Place the window where it was, when that lies on the screen.
  const QSize screenSize = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y = RigWindowPosition(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("TransceiverTop")), screenSize.height());
  const auto x = RigWindowPosition(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("TransceiverLeft")), screenSize.width());
  // Where RigWindowPosition gives no value for an axis the window keeps its current position on
  // it; unload stores the position scaled by kRigTwipsPerPixel.
  move(x.value_or(pos().x()), y.value_or(pos().y()));

  connect(&m_engine, &RigEngine::ParamsChange, this, [this](int number, int) {
    // Only the shown rig counts; changes of the other rig are ignored.
    if (m_rig && number == m_rig->RigNumber())
      refresh();
  });
  connect(&m_engine, &RigEngine::StatusChange, this, [this](int number) {
    if (m_rig && number == m_rig->RigNumber()) {
      showStatus();
      applyWriteable();
    }
  });
  connect(&m_engine, &RigEngine::WriteRefused, this,
          [this](int number, const RigWrite& write, const QString& description) {
            // Refusals of writes another window made on the same rig are left to that window.
            if (write.origin == this && m_rig && number == m_rig->RigNumber())
              writeRefused(write, description);
          });
}

Transceiver::~Transceiver() { unload(); }

void Transceiver::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // m_connected is checked again inside the timer, since the window can be shown once more before
  // the deferred call runs.
  if (!m_connected) {
    m_s.windows.setOpen(WindowId::TransceiverForm, true);
    // After the window is up, so that it may close itself.
    QTimer::singleShot(0, this, [this] {
      if (!m_connected)
        connectRig();
    });
  }
}

void Transceiver::connectRig() {
  // Set first, so a later show does not connect again, even when the window closes itself below.
  m_connected = true;
  Rig* rig = m_engine.rig(m_logic.rigNumber);
  if (rig->ConnectionStatus() == RigNotConfigured) {
    // With no rig set up the operator is asked; Yes opens the settings. The status is read again
    // afterwards, and a rig that is still not set up (No, Cancel, or settings not saved) closes
    // the window.
    if (m_s.prompter->message(RigMissingText(), Icon::Information, Buttons::YesNoCancel) == Answer::Yes)
      m_engine.SetSettingsDialogVisible(true);
    if (rig->ConnectionStatus() == RigNotConfigured) {
      close();
      return;
    }
  }
  m_tagged.emplace(*rig, this);
  m_rig = &*m_tagged;
  // Reset so the first showStatus compares the rig's PTT against "not transmitting" and paints the
  // button from it.
  m_transmitting = false;
  refresh();
  showStatus();
  applyWriteable();
}

void Transceiver::chooseRig(int number) {
  // A rig transmitting only by the button or only by its own reading is told to receive too.
  if (m_rig && (m_ptt->isChecked() || m_rig->Transmitting()))
    TransceiverLogic::setPtt(*m_rig, false); // the other rig is not left transmitting
  showPtt(false);
  m_logic.rigNumber = number;
  m_logic.saveRigNumber(m_s.settings);
  // m_rig points into m_tagged, so it is cleared before the tag is destroyed.
  m_rig = nullptr;
  m_tagged.reset();
  connectRig();
}

void Transceiver::refresh() {
  if (!m_rig)
    return;
  const TransceiverLogic::View v = m_logic.refresh(*m_rig);
  // A rig that reports no frequency (yet) shows none, not the one of the rig
  // shown before.
  m_display->setText(v.display.isEmpty() ? QStringLiteral("0.000.000") : v.display);
  // A reading without a split state leaves the button as it was.
  if (v.split) {
    m_split->setChecked(*v.split);
    paintToggle(m_split, *v.split, kBlackOnYellow);
  }
  paintModes(v.modeIndex);
  // A mode selected by a refresh is the rig's own: nothing to write back.
}

void Transceiver::showStatus() {
  if (!m_rig)
    return;
  m_status->setText(m_rig->StatusText());
  // The PTT button shows what the rig does: a refused "receive" leaves it
  // transmitting until the rig takes it.
  const bool transmitting = m_rig->Transmitting();
  // Example: the rig transmits while the button is off, so both differ from true and the button
  // turns on; a rig back on receive turns it off again the same way.
  if (transmitting != m_transmitting || transmitting != m_ptt->isChecked()) {
    m_transmitting = transmitting;
    showPtt(transmitting);
  } else if (m_rig->ConnectionStatus() != RigOnline && !transmitting) {
    // A lost rig is told to receive when it comes back.
    showPtt(false);
  }
}

void Transceiver::showPtt(bool on) {
  m_ptt->setChecked(on);
  paintToggle(m_ptt, on, kBlackOnRed);
}

void Transceiver::writeRefused(const RigWrite& write, const QString& description) {
  // Batch 0 marks a lone write, which is never skipped; a nonzero batch equal to the last
  // cancelled one is the second write of that band change.
  if (write.batch != 0 && write.batch == m_cancelledBatch)
    return; // the rest of a band change given up
  // When RetryRefusedWrite returns true the handling ends there and no batch is recorded.
  if (RetryRefusedWrite(*m_s.prompter, *m_rig, write, description))
    return;
  m_cancelledBatch = write.batch;
  // Cancel: the buttons show the rig's own state again.
  if (write.kind == RigWriteKind::Ptt)
    showPtt(false);
  else
    refresh();
}

void Transceiver::applyWriteable() {
  if (!m_rig)
    return;
  const TransceiverLogic::Writeable w = TransceiverLogic::writeable(*m_rig);
  for (int i = 0; i < kModeButtonCount; ++i)
    m_modes[size_t(i)]->setEnabled(w.modes[size_t(i)]);
  m_ptt->setEnabled(w.ptt);
  m_split->setEnabled(w.split);
}

void Transceiver::paintModes(int selected) {
  for (int i = 0; i < kModeButtonCount; ++i)
    m_modes[size_t(i)]->setStyleSheet(ButtonStyle(i == selected ? kBlackOnYellow : kYellowOnBlack));
}

void Transceiver::paintSteps() {
  for (int i = 0; i < kStepCount; ++i)
    m_steps[size_t(i)]->setStyleSheet(ButtonStyle(i == m_logic.step ? kBlackOnYellow : kYellowOnBlack));
}

void Transceiver::paintToggle(QPushButton* b, bool on, const char* onColour) {
  b->setStyleSheet(ButtonStyle(on ? onColour : kYellowOnBlack));
}

void Transceiver::openDirectEntry() {
  // Up and down are disabled while the entry is open, so the rig is not stepped under the value
  // being typed.
  m_up->setEnabled(false);
  m_down->setEnabled(false);
  const std::optional<long long> f = m_rig ? ReadRigFrequency(*m_rig) : std::nullopt;
  // The entry starts with the rig's current reading, or empty without a rig or a reading.
  m_entry->setText(f ? QString::number(*f) : QString());
  m_entryFrame->show();
  m_entry->setFocus();
  // Cursor to the end without selecting, so typing appends to the shown value.
  m_entry->end(false);
}

void Transceiver::closeDirectEntry(bool write) {
  m_entryFrame->hide();
  m_up->setEnabled(true);
  m_down->setEnabled(true);
  // Back to the height without the frame.
  layout()->activate();
  resize(width(), sizeHint().height());
  // The typed text is written only on Enter; Escape and the close button discard it. Without a rig
  // nothing is written.
  if (write && m_rig)
    TransceiverLogic::directEntry(*m_rig, m_entry->text(), *m_s.prompter);
}

bool Transceiver::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_entry && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    closeDirectEntry(false);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void Transceiver::closeEvent(QCloseEvent* event) {
  // unload comes before the base handler and closed comes last, so listeners see the rig released
  // and the window marked closed.
  unload();
  QWidget::closeEvent(event);
  emit closed();
}

void Transceiver::unload() {
  // Both closeEvent and the destructor call this; the flag keeps the second call from writing PTT
  // and settings again.
  if (m_unloaded)
    return;
  m_unloaded = true;
  // Never left transmitting: the rig is told to receive before the window goes
  // (and again by its worker when the program ends).
  if (m_rig && (m_ptt->isChecked() || m_rig->Transmitting()))
    TransceiverLogic::setPtt(*m_rig, false);
  // m_rig is cleared before the tag it points into is destroyed.
  m_rig = nullptr;
  m_tagged.reset();
  m_s.windows.setOpen(WindowId::TransceiverForm, false);
  // The position is stored scaled by kRigTwipsPerPixel, and the constructor reads it back through
  // RigWindowPosition.
  m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("TransceiverTop"),
                         QString::number(pos().y() * kRigTwipsPerPixel));
  m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("TransceiverLeft"),
                         QString::number(pos().x() * kRigTwipsPerPixel));
  m_logic.saveMemories(m_s.settings);
}

} // namespace vk
