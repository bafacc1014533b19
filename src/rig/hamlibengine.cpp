#include "rig/hamlibengine.h"
#include "rig/hamlibsupport.h"

#include <hamlib/rig.h>

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <clocale>
#include <cmath>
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

bool IsSoft(int rc) { return RIG_IS_SOFT_ERRCODE(-rc); }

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
}

// Reads frequency, mode and split. Returns RIG_OK or the hard error that means
// the rig is lost; a soft error only marks the parameter as not readable.
int Poll(RIG* rig, RigSnapshot& s) {
  if (s.readable & ParamFreq) {
    freq_t f = 0;
    const int rc = rig_get_freq(rig, RIG_VFO_CURR, &f);
    if (rc == RIG_OK)
      s.frequency = int(std::llround(f));
    else if (IsSoft(rc))
      s.readable &= ~(ParamFreq | ParamFreqA);
    else
      return rc;
  }
  if (s.readable & ModeUsb) {
    rmode_t mode = RIG_MODE_NONE;
    pbwidth_t width = 0;
    const int rc = rig_get_mode(rig, RIG_VFO_CURR, &mode, &width);
    if (rc == RIG_OK)
      s.mode = ModeConstantFromHamlib(mode);
    else if (IsSoft(rc))
      s.readable &= ~kAllModes;
    else
      return rc;
  }
  if (s.readable & SplitOn) {
    split_t split = RIG_SPLIT_OFF;
    vfo_t txVfo = RIG_VFO_NONE;
    const int rc = rig_get_split_vfo(rig, RIG_VFO_CURR, &split, &txVfo);
    if (rc == RIG_OK)
      s.split = split == RIG_SPLIT_ON ? SplitOn : SplitOff;
    else if (IsSoft(rc))
      s.readable &= ~(SplitOn | SplitOff);
    else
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

void RigWorker::post(Write what, int value) {
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back({what, value, Clock::now()});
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
    if (next.frequency != last.frequency)
      params |= ParamFreq | ParamFreqA;
    if (next.mode != last.mode)
      params |= next.mode | last.mode;
    if (next.split != last.split)
      params |= SplitOn | SplitOff;
    if (next.readable != last.readable || next.writable != last.writable)
      params |= next.readable | last.readable;
    status = next.status != last.status || next.text != last.text;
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
    if (Poll(rig, s) != RIG_OK) {
      Close(rig);
      s.status = RigNotResponding;
      s.text = NoAnswerText();
      return;
    }
    s.status = RigOnline;
    s.text = OnlineText();
  };
  auto lost = [&] {
    Close(rig);
    s.status = RigNotResponding;
    s.text = NoAnswerText();
    nextOpen = Clock::now() + std::chrono::milliseconds(m_timing.reconnectMs);
  };
  auto write = [&](const Command& c) -> int {
    switch (c.what) {
    case Write::Freq:
      return rig_set_freq(rig, RIG_VFO_CURR, freq_t(c.value));
    case Write::FreqA:
      return rig_set_freq(rig, RIG_VFO_A, freq_t(c.value));
    case Write::Mode: {
      const rmode_t mode = HamlibModeFromConstant(c.value);
      return mode == RIG_MODE_NONE ? RIG_OK : rig_set_mode(rig, RIG_VFO_CURR, mode, RIG_PASSBAND_NOCHANGE);
    }
    case Write::Split:
      return rig_set_split_vfo(rig, RIG_VFO_CURR, c.value == SplitOn ? RIG_SPLIT_ON : RIG_SPLIT_OFF, RIG_VFO_B);
    case Write::Ptt:
      return rig_set_ptt(rig, RIG_VFO_CURR, c.value == Transmit ? RIG_PTT_ON : RIG_PTT_OFF);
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
    }
    if (!rig && !commands.empty()) {
      // A write made while the rig is being opened waits for it a little; a
      // rig that stays away gets no stale writes later.
      const auto oldest = Clock::now() - std::chrono::milliseconds(kWriteGraceMs);
      std::erase_if(commands, [&](const Command& c) { return c.posted < oldest; });
      std::lock_guard lock(m_mutex);
      m_queue.insert(m_queue.begin(), commands.begin(), commands.end());
    }
    if (rig) {
      for (const Command& c : commands) {
        const int rc = write(c);
        if (rc != RIG_OK && !IsSoft(rc)) {
          lost();
          break;
        }
      }
      if (rig && Poll(rig, s) != RIG_OK)
        lost();
    }
    publish(s);

    std::unique_lock lock(m_mutex);
    auto until = Clock::now() + std::chrono::milliseconds(m_timing.pollMs);
    if (!rig && nextOpen < until)
      until = std::max(nextOpen, Clock::now());
    m_wake.wait_until(lock, until, [&] { return m_stop || (rig && !m_queue.empty()); });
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
int HamlibRig::Frequency() const { return snapshot().frequency; }
int HamlibRig::FrequencyA() const { return snapshot().frequency; }
int HamlibRig::RigMode() const { return snapshot().mode; }
int HamlibRig::SplitState() const { return snapshot().split; }

void HamlibRig::post(RigWorker::Write what, int value) {
  if (m_worker)
    m_worker->post(what, value);
}
void HamlibRig::setFrequency(int hz) { post(RigWorker::Write::Freq, hz); }
void HamlibRig::setFrequencyA(int hz) { post(RigWorker::Write::FreqA, hz); }
void HamlibRig::setRigMode(int mode) { post(RigWorker::Write::Mode, mode); }
void HamlibRig::setSplitState(int state) { post(RigWorker::Write::Split, state); }
void HamlibRig::setTransmitState(int state) { post(RigWorker::Write::Ptt, state); }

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
    m_rigs[size_t(n - 1)] = std::move(rig);
  }
  configure(1, rig1);
  configure(2, rig2);
}

HamlibEngine::~HamlibEngine() = default;

void HamlibEngine::configure(int rigNumber, const RigConfig& config) { hamlibRig(rigNumber).configure(config); }

void WaitForRigThreads(int msEach) {
  for (QPointer<QThread>& t : Orphans())
    if (t)
      t->wait(QDeadlineTimer(msEach));
}

} // namespace vk
