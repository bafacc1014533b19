/*
 * Connects the team sharing to the main window through the MainWindowHost. attach() adds the
 * "&Netzwerk..." command and the stations window, and hooks the host's signals. rebuild() throws
 * away any TeamSync and builds a new one from the stored settings and the open log. This happens
 * when the program starts, when the dialog is accepted and when a log with another path fills the
 * grid. The sync's signals then drive the grid, the Netzwerk window, the status label and the chat
 * list. m_host is null once the host is destroyed, and m_sync is null whenever sharing is off or
 * failed to start.
 */
#include "team/ui/teamextension.h"

#include "team/ui/netzwerk.h"
#include "team/ui/netzwerkdialog.h"

#include <QDate>
#include <QLabel>

namespace vk {

// The timer is single-shot and restarted for each chat text. On timeout it empties the status line
// only if a chat text was shown, and only while the host still exists.
TeamExtension::TeamExtension() {
  // A chat text stays in the status line for 10 s.
  m_statusTimer.setSingleShot(true);
  m_statusTimer.setInterval(10000);
  connect(&m_statusTimer, &QTimer::timeout, this, [this] {
    if (m_host && !m_statusShown.isEmpty())
      m_host->showStatus(QString());
    m_statusShown.clear();
  });
}

TeamExtension::~TeamExtension() = default;

// m_host is set first because the command, the window factory and every connected lambda
// dereference it.
void TeamExtension::attach(MainWindowHost& host) {
  m_host = &host;
  MenuCommand settings;
  settings.caption = QStringLiteral("&Netzwerk...");
  settings.run = [this] {
    NetzwerkDialog dialog(m_host->session(), m_host->mainWidget());
    // Only an accepted dialog rebuilds the sharing, and cancelling keeps the running connection.
    // Focus returns to the call field either way.
    if (dialog.exec() == QDialog::Accepted) {
      m_logPath.clear();
      rebuild();
    }
    m_host->focusCallField();
  };
  host.addCommand(settings);
  host.addWindow(
      {WindowId::Netzwerk, [this] { return new Netzwerk(m_host->session(), *this, m_host->mainWidget()); }, {}});
  // The first rebuild waits for the host's started signal.
  connect(&host, &MainWindowHost::started, this, &TeamExtension::rebuild);
  // The team (and this station's row) sees a new band or mode at once, not
  // only with the next heartbeat.
  const auto tellTeam = [this] {
    // With sharing off, band and mode changes send nothing.
    if (!m_sync)
      return;
    m_sync->sendStatus();
    m_host->session().windows.requestRefresh(WindowId::Netzwerk);
  };
  connect(&host, &MainWindowHost::bandChosen, this, tellTeam);
  connect(&host, &MainWindowHost::modeChosen, this, tellTeam);
  // The main window goes first: the team says goodbye without asking it.
  connect(&host, &QObject::destroyed, this, [this] {
    // The status source reads the entry fields through m_host. It is dropped before the sync is
    // destroyed, so nothing reads from the dying host.
    if (m_sync)
      m_sync->setStatusSource({});
    m_sync.reset();
    m_host = nullptr;
  });
  // Another log opened (or the same read anew): it is shared, or not, afresh.
  connect(&host, &MainWindowHost::gridRefilled, this, [this] {
    // A rebuild happens only when the path differs from the one recorded by the last rebuild. A
    // refill from the same path keeps the running connection.
    if (m_host->session().store.FilePath != m_logPath)
      rebuild();
  });
}

void TeamExtension::rebuild() {
  Session& s = m_host->session();
  // Resetting first ensures at most one TeamSync exists. The path is recorded even when sharing
  // stays off, so refills of the same log do not rebuild again.
  m_sync.reset();
  m_logPath = s.store.FilePath;
  const TeamSettings settings = ReadTeamSettings(s.settings);
  // With sharing off, or for a log without a path, the label is hidden and m_sync stays null, so
  // sync(), tellTeam and showState do nothing.
  if (!settings.active || s.store.FilePath.isEmpty()) {
    if (m_status)
      m_status->hide();
    return;
  }
  // The label is created once and added to the host. It is reused by later rebuilds, and QPointer
  // tracks it if it is deleted elsewhere.
  if (!m_status) {
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("teamStatus"));
    m_status->setMargin(2);
    m_host->addStatusWidget(m_status);
  }
  m_status->show();
  TeamSync::Options o;
  o.settings = settings;
  o.station = settings.station;
  o.stationId = EnsureStationId(s.settings);
  // The log's own year, not the clock's: last year's log opened today stays
  // out of this year's team.
  o.contestYear = LogContestYear(s.store.FilePath, s.store.Records, s.clock->now().date().year());
  o.team = ResolveTeamName(settings, s.store.Header.MyCall, o.contestYear);
  m_sync = std::make_unique<TeamSync>(s, o);
  // The lambda captures the Session by reference, so the session must outlive the sync.
  m_sync->now = [&s] { return s.clock->now().toMSecsSinceEpoch(); };
  // The sync calls this whenever it wants this station's status. The kHz value is filled only when
  // the host has a frequency.
  m_sync->setStatusSource([this] {
    StationStatus st;
    st.op = m_host->entryText(EntryField::Operator).trimmed();
    st.band = m_host->entryText(EntryField::Band).trimmed();
    st.mode = m_host->entryText(EntryField::Mode).trimmed();
    if (const auto khz = m_host->entryFrequencyKhz())
      st.khz = *khz;
    return st;
  });
  connect(m_sync.get(), &TeamSync::stateChanged, this, &TeamExtension::showState);
  connect(m_sync.get(), &TeamSync::logMerged, this, [this] {
    m_host->recordsMerged();
    m_host->session().windows.requestRefresh(WindowId::Netzwerk);
  });
  connect(m_sync.get(), &TeamSync::localChanged, this, [this] { m_host->recordsChanged(); });
  connect(m_sync.get(), &TeamSync::stationsChanged, this,
          [this] { m_host->session().windows.requestRefresh(WindowId::Netzwerk); });
  connect(m_sync.get(), &TeamSync::clockWarning, this,
          [this](const QString& station, qint64 offsetMs) { m_host->showStatus(ClockWarningText(station, offsetMs)); });
  connect(m_sync.get(), &TeamSync::nameClash, this, [this](const QString& name) {
    m_host->showStatus(NameClashText(name));
    m_host->session().windows.requestRefresh(WindowId::Netzwerk);
  });
  // A received chat line is stored as "station: text", announced through chatChanged, and shown in
  // the status line for 10 s.
  connect(m_sync.get(), &TeamSync::chatReceived, this, [this](const QString& station, const QString& text) {
    m_chat << station + QStringLiteral(": ") + text;
    emit chatChanged();
    showInStatusLine(m_chat.last());
  });
  // If start fails, the label stays visible with the down state and the error as tooltip. The sync
  // is discarded, so sync() returns null until the next rebuild.
  if (!m_sync->start()) {
    m_status->setText(TeamStatusText(false, 0));
    m_status->setToolTip(m_sync->error());
    m_host->showStatus(QStringLiteral("Netzwerk: ") + m_sync->error());
    m_sync.reset();
    return;
  }
  showState();
}

void TeamExtension::sendChat(const QString& text) {
  // A text whose wire form is empty is not sent and not listed.
  if (!m_sync || ChatWireText(text).isEmpty())
    return;
  m_sync->sendChat(text);
  // Shown as the others see it.
  m_chat << m_sync->station() + QStringLiteral(": ") + ChatWireText(text);
  emit chatChanged();
}

void TeamExtension::showInStatusLine(const QString& text) {
  m_statusShown = text;
  m_host->showStatus(text);
  // Restarting gives the newest text the full 10 s even if an older one was still shown.
  m_statusTimer.start();
}

void TeamExtension::showState() {
  if (!m_sync || !m_status)
    return;
  const bool up = m_sync->connected() && m_sync->synced();
  // Stuck entries add the log's uncarriable ones to those the broker refused. Without a log only
  // the refused ones count.
  const int stuck = (m_sync->log() ? m_sync->log()->uncarriable() : 0) + m_sync->refusedByBroker();
  m_status->setText(TeamStatusText(up, m_sync->unconfirmed(), m_sync->alone(), stuck));
  m_status->setToolTip(TeamStatusTooltip(*m_sync));
  m_host->session().windows.requestRefresh(WindowId::Netzwerk);
  // Green means connected and synced, not alone, nothing stuck and no name clash. Yellow means up
  // but one of those fails, for example synced yet alone. Red means not connected or not synced.
  const bool fine = up && !m_sync->alone() && stuck == 0 && m_sync->clashingNames().isEmpty();
  m_status->setStyleSheet(fine ? QStringLiteral("background-color: #b6f0b6;")
                          : up ? QStringLiteral("background-color: #f4e08c;")
                               : QStringLiteral("background-color: #f4b0b0;"));
}

} // namespace vk
