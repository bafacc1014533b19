/*
 * Builds the Netzwerk window: a station table, an info label, the QSOs other stations deleted with
 * a restore button, and a chat view with an input line. fill() rebuilds the table and labels from
 * TeamExtension's current TeamSync, or shows an off text when there is none. It runs through a 1
 * ms single-shot timer, first after construction and then whenever the window registry's refresh
 * callback restarts it. Chat lines are appended as they arrive. The position is read from settings
 * at construction and written back in twips when the window unloads.
 */
#include "team/ui/netzwerk.h"

#include "scoring/resultview.h"
#include "team/teamcodec.h"
#include "team/ui/teamextension.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace vk {

namespace {

const QString kPositions = QStringLiteral("FensterPos");

// The order must match the header labels and the texts array in fill(). ColumnCount stays last.
enum Column { Name, Operator, Band, Mode, Khz, LastQso, Qsos, ClockOffset, Online, ColumnCount };

} // namespace

Netzwerk::Netzwerk(Session& session, TeamExtension& team, QWidget* parent)
    : QWidget(parent), m_s(session), m_team(team) {
  setWindowTitle(QStringLiteral("Netzwerk"));
  m_table = new QTableWidget(0, ColumnCount, this);
  m_table->setObjectName(QStringLiteral("stations"));
  m_table->setHorizontalHeaderLabels({QStringLiteral("Station"), QStringLiteral("Operator"), QStringLiteral("Band"),
                                      QStringLiteral("Mode"), QStringLiteral("kHz"), QStringLiteral("Letztes QSO"),
                                      QStringLiteral("QSOs"), QStringLiteral("Uhr (s)"), QStringLiteral("Status")});
  m_table->verticalHeader()->hide();
  m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_table->setSelectionMode(QAbstractItemView::NoSelection);
  m_table->setFocusPolicy(Qt::NoFocus);
  m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  m_info = new QLabel(this);
  m_info->setObjectName(QStringLiteral("info"));
  m_info->setWordWrap(true);
  m_deletions = new QLabel(this);
  m_deletions->setObjectName(QStringLiteral("deletions"));
  m_deletions->setWordWrap(true);
  m_deletions->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_restore = new QPushButton(QStringLiteral("Gelöschte QSOs &wiederherstellen"), this);
  m_restore->setObjectName(QStringLiteral("restore"));
  m_restore->setFocusPolicy(Qt::NoFocus);
  m_chat = new QPlainTextEdit(this);
  m_chat->setObjectName(QStringLiteral("chat"));
  m_chat->setReadOnly(true);
  // The view keeps at most 200 blocks, dropping the oldest.
  m_chat->setMaximumBlockCount(200);
  m_line = new QLineEdit(this);
  m_line->setObjectName(QStringLiteral("chatLine"));
  m_line->setMaxLength(kChatMaxLength);
  m_line->setPlaceholderText(QStringLiteral("Text an alle Stationen"));
  m_send = new QPushButton(QStringLiteral("&Senden"), this);
  auto* row = new QHBoxLayout;
  row->addWidget(m_line, 1);
  row->addWidget(m_send);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_table, 3);
  layout->addWidget(m_info);
  auto* deleted = new QHBoxLayout;
  deleted->addWidget(m_deletions, 1);
  deleted->addWidget(m_restore, 0, Qt::AlignTop);
  layout->addLayout(deleted);
  layout->addWidget(m_chat, 1);
  layout->addLayout(row);
  connect(m_send, &QPushButton::clicked, this, &Netzwerk::send);
  connect(m_restore, &QPushButton::clicked, this, &Netzwerk::restore);
  connect(m_line, &QLineEdit::returnPressed, this, &Netzwerk::send);
  connect(&m_team, &TeamExtension::chatChanged, this, &Netzwerk::showChat);

  // Falls back to 1024x768 when the widget has no screen yet.
  const QSize screen = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  // Stored positions are twips. Without a usable stored value, the current position is kept.
  const auto y =
      StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("NetzwerkTop")), screen.height());
  const auto x =
      StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("NetzwerkLeft")), screen.width());
  move(x.value_or(pos().x()), y.value_or(pos().y()));
  resize(640, 300);

  // Refresh requests collapse into one fill(), which stops the timer first.
  m_timer.setSingleShot(true);
  m_timer.setInterval(1);
  connect(&m_timer, &QTimer::timeout, this, &Netzwerk::fill);
  m_timer.start();
  // Shows chat lines that arrived before the window was built.
  showChat();
}

Netzwerk::~Netzwerk() { unload(); }

void Netzwerk::fill() {
  m_timer.stop();
  TeamSync* sync = m_team.sync();
  struct Row {
    StationStatus st;
    QString offset;
    bool red = false;
    int qsos = 0;
  };
  std::vector<Row> rows;
  if (sync) {
    Row own;
    // Our own row comes first, and its online flag equals the connection state.
    own.st = sync->ownStatus(sync->connected());
    own.qsos = own.st.qsos;
    own.offset = QStringLiteral("0.0"); // as the other rows write it
    rows.push_back(own);
    for (const TeamStation& t : sync->stations()) {
      Row r;
      r.st = t.status;
      r.qsos = t.qsos;
      if (t.offsetKnown) {
        // Rounded to tenths first, so a clock just behind shows "0.0", not "-0.0".
        r.offset = QString::number(std::round(double(t.offsetMs) / 100.0) / 10.0 + 0.0, 'f', 1);
        // A row with an unknown offset keeps an empty cell and is not red.
        r.red = std::llabs(t.offsetMs) > kClockWarnMs;
      }
      rows.push_back(r);
    }
  }
  QStringList clashing;
  if (sync) {
    const int ignored = sync->garbageCount() + sync->otherTeamCount();
    QString info = QStringLiteral("Team %1").arg(sync->team());
    // The error shows only when disconnected. The alone note shows only otherwise.
    if (!sync->connected() && !sync->error().isEmpty())
      info += QStringLiteral(", nicht verbunden: %1").arg(sync->error());
    else if (sync->alone())
      info += QStringLiteral(", keine andere Station des Teams gesehen (Rufzeichen des Logs, Jahr und Team prüfen)");
    if (ignored)
      info += QStringLiteral(", %1 Nachrichten ignoriert (unlesbar oder von einem anderen Team)").arg(ignored);
    for (const QString& line : TeamProblems(*sync))
      info += QLatin1Char('\n') + line;
    m_info->setText(info);
    clashing = sync->clashingNames();
  } else {
    m_info->setText(QStringLiteral("Netzwerk ist aus (Einstellungen, Netzwerk...)"));
  }
  QStringList gone;
  if (sync && sync->log())
    for (const QsoVersion& v : sync->log()->teamDeletions())
      gone << QStringLiteral("%1 %2 %3m %4, geloggt von %5, gelöscht von %6")
                  .arg(QString(v.record.Call), QString(v.record.QsoTime).left(5), QString::number(v.record.Band),
                       QString(v.record.Mode), sync->nameOf(v.id.station), sync->nameOf(v.rev.editor));
  m_deletions->setText(gone.isEmpty() ? QString()
                                      : QStringLiteral("Von anderen Stationen gelöscht (%1):\n").arg(gone.size()) +
                                            gone.join(QLatin1Char('\n')));
  // Without deletions, both the list and the restore button are hidden.
  m_deletions->setVisible(!gone.isEmpty());
  m_restore->setVisible(!gone.isEmpty());
  // Every fill creates new items. setItem replaces and deletes the previous ones.
  m_table->setRowCount(int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    const Row& r = rows[size_t(i)];
    const QString texts[ColumnCount] = {r.st.station,
                                        r.st.op,
                                        r.st.band,
                                        r.st.mode,
                                        r.st.khz <= 0        ? QString()
                                        : r.st.khzDefault ? QString::number(r.st.khz, 'f', 1) + QStringLiteral(" (Vorgabe)")
                                                          : QString::number(r.st.khz, 'f', 1),
                                        r.st.lastQso,
                                        QString::number(r.qsos),
                                        r.offset,
                                        r.st.online ? QStringLiteral("online") : QStringLiteral("offline")};
    for (int c = 0; c < ColumnCount; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      if (c == ClockOffset && r.red)
        item->setBackground(QColor(Qt::red));
      // A name used by several stations is marked yellow and gets the clash text as its tooltip.
      if (c == Name && clashing.contains(r.st.station)) {
        item->setBackground(QColor(Qt::yellow));
        item->setToolTip(NameClashText(r.st.station));
      }
      if (c == Online)
        item->setForeground(r.st.online ? QColor(Qt::darkGreen) : QColor(Qt::darkRed));
      m_table->setItem(i, c, item);
    }
  }
}

void Netzwerk::restore() {
  if (TeamSync* sync = m_team.sync())
    sync->restoreTeamDeletions();
  // Refills at once so the restored QSOs leave the list.
  fill();
}

void Netzwerk::send() {
  m_team.sendChat(m_line->text());
  m_line->clear();
}

void Netzwerk::showChat() {
  const QStringList& lines = m_team.chat();
  // The dynamic property "shown" counts the lines already appended and starts at 0. For example,
  // with shown 3 and 5 lines, indices 3 and 4 are appended and 5 is stored.
  const int shown = m_chat->property("shown").toInt();
  for (int i = shown; i < lines.size(); ++i)
    m_chat->appendPlainText(lines[i]);
  m_chat->setProperty("shown", int(lines.size()));
}

void Netzwerk::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Registers once. The registry's refresh callback restarts the timer, so each refresh goes
  // through fill().
  if (!m_registered) {
    m_registered = true;
    m_s.windows.setOpen(WindowId::Netzwerk, true, [this] { m_timer.start(); });
  }
}

void Netzwerk::closeEvent(QCloseEvent* event) {
  unload();
  QWidget::closeEvent(event);
}

void Netzwerk::unload() {
  // The guard makes sure that close and destruction unload only once.
  if (m_unloaded)
    return;
  m_unloaded = true;
  m_timer.stop();
  // Unregisters and saves the position only if the window was shown, converting pixels to twips.
  if (m_registered) {
    m_s.windows.setOpen(WindowId::Netzwerk, false);
    m_registered = false;
    m_s.settings.WriteText(kPositions, QStringLiteral("NetzwerkTop"), QString::number(pos().y() * kTwipsPerPixel));
    m_s.settings.WriteText(kPositions, QStringLiteral("NetzwerkLeft"), QString::number(pos().x() * kTwipsPerPixel));
  }
}

} // namespace vk
