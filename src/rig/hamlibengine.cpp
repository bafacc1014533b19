#include "rig/hamlibengine.h"
#include "rig/hamlibsupport.h"

#include <hamlib/rig.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace vk {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWriteGraceMs = 3000;

const int kAllModes = ModeCwU | ModeCwL | ModeUsb | ModeLsb | ModeDigU | ModeDigL | ModeAm | ModeFm;

QString NotConfiguredText() { return QStringLiteral("Kein Transceiver eingerichtet"); }
QString ConnectingText() { return QStringLiteral("Verbindung zum Transceiver wird aufgebaut"); }
QString OnlineText() { return QStringLiteral("Transceiver verbunden"); }
QString NoAnswerText() { return QStringLiteral("Transceiver antwortet nicht"); }
QString NoFrequencyText() { return QStringLiteral("Transceiver meldet keine Frequenz"); }
QString PttStuckText() { return QStringLiteral("PTT konnte nicht ausgeschaltet werden!"); }

bool IsSoft(int rc) { return RIG_IS_SOFT_ERRCODE(-rc); }

// Hamlib's reason for an error code, in German for the common ones.
QString ReasonText(int rc) {
  switch (-rc) {
  case RIG_EINVAL:
    return QStringLiteral("ungültiger Parameter");
  case RIG_ECONF:
    return QStringLiteral("falsch eingerichtet");
  case RIG_ENIMPL:
    return QStringLiteral("nicht eingebaut");
  case RIG_ETIMEOUT:
    return QStringLiteral("keine Antwort");
  case RIG_EIO:
    return QStringLiteral("Ein-/Ausgabefehler");
  case RIG_EPROTO:
    return QStringLiteral("Protokollfehler");
  case RIG_ERJCTED:
    return QStringLiteral("vom Transceiver abgelehnt");
  case RIG_ENAVAIL:
    return QStringLiteral("bei diesem Transceiver nicht verfügbar");
  case RIG_ENTARGET:
    return QStringLiteral("Ziel nicht verfügbar");
  case RIG_EARG:
    return QStringLiteral("ungültiges Argument");
  case RIG_EVFO:
    return QStringLiteral("ungültiger VFO");
  case RIG_EDOM:
    return QStringLiteral("außerhalb des Bereichs");
  default:
    return QString::fromLocal8Bit(rigerror2(rc)).trimmed();
  }
}

// Numbers the frequency changes of all rigs, so that a higher number is always
// a newer reading (also across a reconnect or another rig).
std::atomic<unsigned long long> g_frequencySerial{0};

// The highest frequency in the model's receive ranges.
long long HighestFrequency(RIG* rig) {
  double highest = 0;
  for (const freq_range_t& r : rig->state.rx_range_list) {
    if (RIG_IS_FRNG_END(r))
      break;
    highest = std::max(highest, double(r.endf));
  }
  return highest >= 1 ? (long long)std::llround(highest) : kDefaultMaxRigFrequency;
}

// A frequency as Hamlib reports it, in whole Hz; nullopt for a value no rig
// can be on (a garbled answer).
std::optional<long long> WholeHz(freq_t f) {
  if (!std::isfinite(f) || f < 0 || f > 1e13)
    return std::nullopt;
  return (long long)std::llround(f);
}

void SetConf(RIG* rig, const char* name, const QByteArray& value) {
  const token_t token = rig_token_lookup(rig, name);
  if (token != RIG_CONF_END)
    rig_set_conf(rig, token, value.constData());
}

// Threads of rigs that were dropped while a call to the rig was still running.
std::vector<QPointer<QThread>>& Orphans() {
  static std::vector<QPointer<QThread>> threads;
  return threads;
}

void WaitForOrphansAtExit() { WaitForRigThreads(); }

// What a rig can report and accept, from its model's capabilities.
void ReadCapabilities(RIG* rig, RigSnapshot& s) {
  const rig_caps* c = rig->caps;
  s.readable = 0;
  s.writable = 0;
  if (c->get_freq)
    s.readable |= ParamFreq | ParamFreqA;
  if (c->set_freq)
    s.writable |= ParamFreq | ParamFreqA;
  if (c->get_mode)
    s.readable |= kAllModes;
  if (c->set_mode) {
    const rmode_t modes = rig->state.mode_list;
    for (int constant : kModeConstants)
      if (modes == RIG_MODE_NONE || (modes & HamlibModeFromConstant(constant)))
        s.writable |= constant;
  }
  if (c->get_split_vfo)
    s.readable |= SplitOn | SplitOff;
  if (c->set_split_vfo)
    s.writable |= SplitOn | SplitOff;
  if (c->set_ptt)
    s.writable |= Transmit | Receive;
  s.maxFrequency = HighestFrequency(rig);
  s.morse = c->send_morse != nullptr;
  s.voice = c->send_voice_mem != nullptr;
}

bool IsKeyerWrite(RigWriteKind kind) {
  return kind == RigWriteKind::Morse || kind == RigWriteKind::StopMorse || kind == RigWriteKind::VoiceMem ||
         kind == RigWriteKind::KeySpeed;
}

// Reads frequency, mode and split. Returns RIG_OK or the hard error that means
// the rig is lost. A soft error is no new value this time (the rig may be busy
// or transmitting): the parameter is read again at the next poll. Only "not
// implemented" takes a parameter off the readable ones. `frequencyRead` is set
// when a frequency came back.
int Poll(RIG* rig, RigSnapshot& s, bool& frequencyRead) {
  frequencyRead = false;
  if (s.readable & ParamFreq) {
    freq_t f = 0;
    const int rc = rig_get_freq(rig, RIG_VFO_CURR, &f);
    if (rc == RIG_OK) {
      if (const std::optional<long long> hz = WholeHz(f)) {
        frequencyRead = true;
        if (*hz != s.frequency || s.serial == 0) {
          s.frequency = *hz;
          s.serial = ++g_frequencySerial;
        }
      }
    } else if (rc == -RIG_ENIMPL) {
      s.readable &= ~(ParamFreq | ParamFreqA);
    } else if (!IsSoft(rc)) {
      return rc;
    }
  }
  if (s.readable & ModeUsb) {
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    const int rc = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width);
    if (rc == RIG_OK)
      s.mode = ModeConstantFromHamlib(mode);
    else if (rc == -RIG_ENIMPL)
      s.readable &= ~kAllModes;
    else if (!IsSoft(rc))
      return rc;
  }
  if (s.readable & SplitOn) {
    split_t split = RIG_SPLIT_OFF;
    vfo_t txVfo = RIG_VFO_NONE;
    const int rc = rig_get_split_vfo(rig, RIG_VFO_CURR, &split, &txVfo);
    if (rc == RIG_OK)
      s.split = split == RIG_SPLIT_ON ? SplitOn : SplitOff;
    else if (rc == -RIG_ENIMPL)
      s.readable &= ~(SplitOn | SplitOff);
    else if (!IsSoft(rc))
      return rc;
  }
  return RIG_OK;
}

void Close(RIG*& rig) {
  if (!rig)
    return;
  rig_close(rig);
  rig_cleanup(rig);
  rig = nullptr;
}

} // namespace

// --- RigWorker ----------------------------------------------------------------------

RigWorker::RigWorker(int rigNumber, RigConfig config, RigTiming timing)
    : m_number(rigNumber), m_config(std::move(config)), m_timing(timing) {
  qRegisterMetaType<RigWrite>();
  m_snapshot.status = RigNotResponding;
  m_snapshot.text = ConnectingText();
}

RigWorker::~RigWorker() {
  requestStop();
  wait();
}

RigSnapshot RigWorker::snapshot() const {
  std::lock_guard lock(m_mutex);
  return m_snapshot;
}

void RigWorker::post(const RigWrite& write) {
  {
    std::lock_guard lock(m_mutex);
    if (write.kind == RigWriteKind::StopMorse) {
      // Stopping must not wait behind the texts it stops.
      std::erase_if(m_queue, [](const Command& c) { return c.write.kind == RigWriteKind::Morse; });
      m_queue.push_front({write, Clock::now()});
    } else {
      m_queue.push_back({write, Clock::now()});
    }
  }
  m_wake.notify_one();
}

void RigWorker::requestStop() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_one();
}

void RigWorker::publish(const RigSnapshot& next) {
  int params = 0;
  bool status = false;
  {
    std::lock_guard lock(m_mutex);
    const RigSnapshot& last = m_snapshot;
    if (next.frequency != last.frequency || next.serial != last.serial)
      params |= ParamFreq | ParamFreqA;
    if (next.mode != last.mode)
      params |= next.mode | last.mode;
    if (next.split != last.split)
      params |= SplitOn | SplitOff;
    if (next.readable != last.readable || next.writable != last.writable)
      params |= next.readable | last.readable;
    status = next.status != last.status || next.text != last.text || next.transmitting != last.transmitting;
    m_snapshot = next;
  }
  if (params != 0 || status)
    emit changed(params, status);
}

void RigWorker::run() {
  PrepareHamlib();
  RIG* rig = nullptr;
  RigSnapshot s = snapshot();
  Clock::time_point nextOpen = Clock::now();
  // When the frequency was last read; a rig that has not reported one for
  // kFrequencyStaleMs is shown as lost until it does again.
  std::optional<Clock::time_point> lastFrequency;
  // The rig was switched to transmit and not back yet; it is told to receive
  // when it comes back after a loss and before the thread ends.
  bool keyed = false;
  bool pttStuck = false;

  // The connection status from what the rig answers.
  // Many rigs reject reads while they transmit: while the program keeps the
  // rig transmitting the frequency it had stays valid (and the PTT button
  // usable); the time starts again when the rig is back on receive.
  auto settle = [&] {
    const bool stale = !keyed && (s.readable & ParamFreq) &&
                       (!lastFrequency || Clock::now() - *lastFrequency > std::chrono::milliseconds(kFrequencyStaleMs));
    s.status = stale ? RigNotResponding : RigOnline;
    s.text = pttStuck ? PttStuckText() : stale ? NoFrequencyText() : OnlineText();
    s.transmitting = keyed;
  };
  auto poll = [&] {
    bool read = false;
    const int rc = Poll(rig, s, read);
    if (read)
      lastFrequency = Clock::now();
    return rc;
  };
  // Opens the rig and confirms with a first read that it answers.
  auto open = [&] {
    rig = rig_init(rig_model_t(m_config.model));
    if (!rig) {
      s.status = RigPortBusy;
      s.text = QStringLiteral("Unbekanntes Transceiver-Modell %1").arg(m_config.model);
      return;
    }
    if (!m_config.port.isEmpty())
      SetConf(rig, "rig_pathname", m_config.port.toLocal8Bit());
    if (m_config.speed > 0)
      SetConf(rig, "serial_speed", QByteArray::number(m_config.speed));
    SetConf(rig, "timeout", QByteArray::number(m_timing.timeoutMs));
    SetConf(rig, "retry", "0");
    if (m_config.model == RIG_MODEL_DUMMY)
      SetConf(rig, "ptt_type", "RIG");
    const int rc = rig_open(rig);
    if (rc != RIG_OK) {
      rig_cleanup(rig);
      rig = nullptr;
      s.status = rc == -RIG_ETIMEOUT || rc == -RIG_EPROTO ? RigNotResponding : RigPortBusy;
      s.text =
          s.status == RigNotResponding ? NoAnswerText() : QStringLiteral("Port nicht verfügbar: %1").arg(m_config.port);
      return;
    }
    rig_set_cache_timeout_ms(rig, HAMLIB_CACHE_ALL, 0);
    ReadCapabilities(rig, s);
    lastFrequency.reset();
    if (poll() != RIG_OK) {
      Close(rig);
      s.status = RigNotResponding;
      s.text = NoAnswerText();
      return;
    }
    settle();
  };
  auto lost = [&] {
    Close(rig);
    s.status = RigNotResponding;
    s.text = pttStuck ? PttStuckText() : NoAnswerText();
    s.transmitting = keyed;
    nextOpen = Clock::now() + std::chrono::milliseconds(m_timing.reconnectMs);
  };
  auto receive = [&] {
    const int rc = rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_OFF);
    if (keyed && rc == RIG_OK && lastFrequency)
      lastFrequency = Clock::now();
    keyed = rc != RIG_OK;
    pttStuck = keyed;
    return rc;
  };
  // Where the frequency writes so far put the rig; steps start from there.
  std::optional<long long> target;
  auto write = [&](const RigWrite& w) -> int {
    switch (w.kind) {
    case RigWriteKind::Freq:
    case RigWriteKind::FreqA:
    case RigWriteKind::StepFreq:
    case RigWriteKind::StepFreqA: {
      const bool step = w.kind == RigWriteKind::StepFreq || w.kind == RigWriteKind::StepFreqA;
      const long long hz = step ? target.value_or(s.frequency) + w.value : w.value;
      // A step past the rig's limits is not made; the window refuses it before
      // it is posted, this catches the steps that were still queued.
      if (step && (hz < 0 || hz > s.maxFrequency))
        return RIG_OK;
      if (hz < 0 || hz > s.maxFrequency)
        return -RIG_EDOM;
      const vfo_t vfo = w.kind == RigWriteKind::FreqA || w.kind == RigWriteKind::StepFreqA ? RIG_VFO_A : RIG_VFO_CURR;
      const int rc = rig_set_freq(rig, vfo, freq_t(hz));
      if (rc == RIG_OK)
        target = hz;
      return rc;
    }
    case RigWriteKind::Mode: {
      const rmode_t mode = HamlibModeFromConstant(int(w.value));
      return mode == RIG_MODE_NONE ? RIG_OK : rig_set_mode(rig, RIG_VFO_CURR, mode, RIG_PASSBAND_NOCHANGE);
    }
    case RigWriteKind::Split:
      return rig_set_split_vfo(rig, RIG_VFO_CURR, w.value == SplitOn ? RIG_SPLIT_ON : RIG_SPLIT_OFF, RIG_VFO_B);
    case RigWriteKind::Ptt: {
      if (w.value != Transmit)
        return receive();
      const int rc = rig_set_ptt(rig, RIG_VFO_CURR, RIG_PTT_ON);
      if (rc == RIG_OK)
        keyed = true;
      return rc;
    }
    case RigWriteKind::Morse:
      return rig_send_morse(rig, RIG_VFO_CURR, w.text.toLatin1().constData());
    case RigWriteKind::StopMorse:
      return rig_stop_morse(rig, RIG_VFO_CURR);
    case RigWriteKind::VoiceMem:
      return rig_send_voice_mem(rig, RIG_VFO_CURR, int(w.value));
    case RigWriteKind::KeySpeed: {
      value_t v;
      v.i = int(w.value);
      return rig_set_level(rig, RIG_VFO_CURR, RIG_LEVEL_KEYSPD, v);
    }
    }
    return RIG_OK;
  };

  for (;;) {
    std::deque<Command> commands;
    {
      std::lock_guard lock(m_mutex);
      if (m_stop)
        break;
      commands.swap(m_queue);
    }
    if (!rig && Clock::now() >= nextOpen) {
      open();
      if (!rig)
        nextOpen = Clock::now() + std::chrono::milliseconds(m_timing.reconnectMs);
      else if (keyed && receive() != RIG_OK)
        settle(); // back, but still transmitting: marked in the status
    }
    if (!rig && !commands.empty()) {
      // A write made while the rig is being opened waits for it a little; a
      // rig that stays away gets no stale writes later.
      const auto oldest = Clock::now() - std::chrono::milliseconds(kWriteGraceMs);
      std::erase_if(commands, [&](const Command& c) { return c.posted < oldest; });
      std::lock_guard lock(m_mutex);
      // A stop posted meanwhile takes the texts held here with it.
      if (std::any_of(m_queue.begin(), m_queue.end(),
                      [](const Command& c) { return c.write.kind == RigWriteKind::StopMorse; }))
        std::erase_if(commands, [](const Command& c) { return c.write.kind == RigWriteKind::Morse; });
      m_queue.insert(m_queue.begin(), commands.begin(), commands.end());
    }
    if (rig) {
      target.reset();
      for (const Command& c : commands) {
        const int rc = write(c.write);
        if (rc == RIG_OK) {
          if (IsKeyerWrite(c.write.kind))
            emit writeDone(c.write);
          continue;
        }
        if (!IsSoft(rc)) {
          lost();
          break;
        }
        // A refused "receive" is not given up: it is tried again below until
        // the rig takes it, and the status says so meanwhile.
        if (c.write.kind == RigWriteKind::Ptt && c.write.value != Transmit)
          continue;
        RigWrite refused = c.write;
        refused.unsupported = rc == -RIG_ENIMPL || rc == -RIG_ENAVAIL;
        emit writeRefused(refused, ReasonText(rc));
      }
      // The rig refused to stop transmitting: ask again at every poll.
      const bool pttWritten = std::any_of(commands.begin(), commands.end(),
                                          [](const Command& c) { return c.write.kind == RigWriteKind::Ptt; });
      if (rig && pttStuck && !pttWritten) {
        const int rc = receive();
        if (rc != RIG_OK && !IsSoft(rc))
          lost();
      }
      if (rig && poll() != RIG_OK)
        lost();
      else if (rig)
        settle();
    }
    publish(s);

    std::unique_lock lock(m_mutex);
    auto until = Clock::now() + std::chrono::milliseconds(m_timing.pollMs);
    if (!rig && nextOpen < until)
      until = std::max(nextOpen, Clock::now());
    m_wake.wait_until(lock, until, [&] { return m_stop || (rig && !m_queue.empty()); });
  }
  if (rig && keyed) {
    receive();
    settle();
    publish(s);
  }
  Close(rig);
}

// --- HamlibRig ------------------------------------------------------------------------

HamlibRig::HamlibRig(int number, RigTiming timing, QObject* parent)
    : QObject(parent), m_number(number), m_timing(timing) {}

HamlibRig::~HamlibRig() { stopWorker(); }

void HamlibRig::stopWorker() {
  if (!m_worker)
    return;
  RigWorker* w = m_worker;
  m_worker = nullptr;
  disconnect(w, nullptr, this, nullptr);
  w->requestStop();
  if (w->wait(QDeadlineTimer(0))) {
    delete w;
    return;
  }
  // A call to the rig is still running (a hung rig may hold it for the whole
  // time-out): let the thread end on its own instead of waiting for it here.
  connect(w, &QThread::finished, w, &QObject::deleteLater);
  // It may have ended between the look above and the connection.
  if (w->isFinished())
    w->deleteLater();
  auto& orphans = Orphans();
  std::erase_if(orphans, [](const QPointer<QThread>& t) { return t.isNull(); });
  orphans.emplace_back(w);
  static bool hooked = false;
  if (!hooked && QCoreApplication::instance()) {
    hooked = true;
    qAddPostRoutine(&WaitForOrphansAtExit);
  }
}

void HamlibRig::configure(const RigConfig& config) {
  if (m_worker && config == m_config)
    return;
  stopWorker();
  m_config = config;
  if (config.configured()) {
    m_worker = new RigWorker(m_number, config, m_timing);
    connect(m_worker, &RigWorker::changed, this, [this](int params, bool status) {
      if (status)
        emit statusChanged();
      if (params != 0)
        emit paramsChanged(params);
    });
    connect(m_worker, &RigWorker::writeRefused, this, [this](const RigWrite& write, const QString& reason) {
      emit writeRefused(write, RefusedWriteText(write.kind, reason));
    });
    connect(m_worker, &RigWorker::writeDone, this, &HamlibRig::writeDone);
    m_worker->start();
  }
  emit statusChanged();
  emit paramsChanged(ParamFreq | ParamFreqA);
}

RigSnapshot HamlibRig::snapshot() const {
  if (m_worker)
    return m_worker->snapshot();
  RigSnapshot s;
  s.status = RigNotConfigured;
  s.text = NotConfiguredText();
  return s;
}

bool HamlibRig::CanReadParam(int param) const {
  const RigSnapshot s = snapshot();
  return s.status == RigOnline && (s.readable & param) == param;
}
bool HamlibRig::CanWriteParam(int param) const {
  const RigSnapshot s = snapshot();
  return s.status == RigOnline && (s.writable & param) == param;
}
int HamlibRig::ConnectionStatus() const { return snapshot().status; }
QString HamlibRig::StatusText() const { return snapshot().text; }
RigReading HamlibRig::FrequencyReading() const {
  const RigSnapshot s = snapshot();
  return {s.frequency, s.serial};
}
long long HamlibRig::MaxFrequency() const { return snapshot().maxFrequency; }
int HamlibRig::RigMode() const { return snapshot().mode; }
int HamlibRig::SplitState() const { return snapshot().split; }
bool HamlibRig::CanSendMorse() const {
  const RigSnapshot s = snapshot();
  return s.status == RigOnline && s.morse;
}
bool HamlibRig::Transmitting() const { return snapshot().transmitting; }
bool HamlibRig::CanSendVoice() const {
  const RigSnapshot s = snapshot();
  return s.status == RigOnline && s.voice;
}

void HamlibRig::post(const RigWrite& write) {
  if (m_worker)
    m_worker->post(write);
}

// --- HamlibEngine -----------------------------------------------------------------------

HamlibEngine::HamlibEngine(const RigConfig& rig1, const RigConfig& rig2, RigTiming timing, QObject* parent)
    : RigEngine(parent) {
  // Opening a networked rig saves the numeric locale's name, switches to "C"
  // and restores the saved name, which the switch has freed unless the name
  // was "C" already. Numbers are formatted by Qt, not by the C library, so the
  // process keeps "C" for them before any rig thread starts.
  std::setlocale(LC_NUMERIC, "C");
  for (int n = 1; n <= 2; ++n) {
    auto rig = std::make_unique<HamlibRig>(n, timing);
    connect(rig.get(), &HamlibRig::paramsChanged, this, [this, n](int params) { emit ParamsChange(n, params); });
    connect(rig.get(), &HamlibRig::statusChanged, this, [this, n] { emit StatusChange(n); });
    connect(rig.get(), &HamlibRig::writeRefused, this,
            [this, n](const RigWrite& write, const QString& description) { emit WriteRefused(n, write, description); });
    connect(rig.get(), &HamlibRig::writeDone, this, [this, n](const RigWrite& write) { emit WriteDone(n, write); });
    m_rigs[size_t(n - 1)] = std::move(rig);
  }
  configure(1, rig1);
  configure(2, rig2);
}

HamlibEngine::~HamlibEngine() = default;

void HamlibEngine::configure(int rigNumber, const RigConfig& config) { hamlibRig(rigNumber).configure(config); }

unsigned NextRigBatch() {
  static std::atomic<unsigned> batch{0};
  unsigned n = ++batch;
  return n == 0 ? ++batch : n;
}

bool WaitForRigThreads(int msTotal) {
  QDeadlineTimer deadline(msTotal);
  bool all = true;
  for (QPointer<QThread>& t : Orphans())
    if (t && !t->wait(deadline))
      all = false;
  return all;
}

void EndRigThreads(int exitCode, int msTotal) {
  if (WaitForRigThreads(msTotal))
    return;
  // A rig thread is still inside a call that only the rig's time-out (or
  // never) ends: leave it. Static destructors would pull the library out from
  // under it, so the process ends here.
  std::fflush(nullptr);
  std::_Exit(exitCode);
}

} // namespace vk
