/*
 * Builds the call check window as a fixed-size grid of three band rows by four mode and period
 * columns, under a row of period labels. It marks the cells where the current log record's
 * callsign was worked. Refresh requests restart a single-shot timer, so several requests in one
 * turn of the event loop lead to one Refresh. On its first show the window registers with the
 * session's window list. Unload runs once, from closeEvent or the destructor, and unregisters and
 * stores the position.
 */
#include "scoring/ui/logtracker.h"

#include "scoring/resultview.h"
#include "scoring/ui/keepfocusonshow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kPositions = QStringLiteral("FensterPos");
const QString kCheckMark = QStringLiteral("\u2713");
// The column width is 500 twips converted to pixels; the stored window position is kept in twips
// too.
constexpr int kColumnWidth = 500 / kTwipsPerPixel;
constexpr int kRowHeight = 20;
constexpr int kBandHeaderWidth = 40;

} // namespace

LogTracker::LogTracker(Session& session, std::function<int()> currentRecord, QWidget* parent)
    : QWidget(parent), m_s(session), m_currentRecord(std::move(currentRecord)) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setFocusPolicy(Qt::NoFocus);
  // Parented to this window, so it lives exactly as long as the window.
  new KeepFocusOnShow(this);
  setWindowTitle(CallCheckCaption({}));

  m_grid = new QTableWidget(kCheckRows, kCheckColumns, this);
  m_grid->setObjectName(QStringLiteral("checkGrid"));
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("SSB"), QStringLiteral("CW"), QStringLiteral("SSB"), QStringLiteral("CW")});
  m_grid->setVerticalHeaderLabels({QStringLiteral("40m"), QStringLiteral("80m"), QStringLiteral("30m")});
  m_grid->setFocusPolicy(Qt::NoFocus);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::NoSelection);
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setMinimumSectionSize(kColumnWidth);
  m_grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  m_grid->horizontalHeader()->setFixedHeight(kRowHeight);
  m_grid->horizontalHeader()->setHighlightSections(false);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_grid->verticalHeader()->setFixedWidth(kBandHeaderWidth);
  m_grid->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
  m_grid->verticalHeader()->setHighlightSections(false);
  QFont bold = m_grid->font();
  bold.setBold(true);
  for (int r = 0; r < kCheckRows; ++r)
    for (int c = 0; c < kCheckColumns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      item->setFont(bold);
      m_grid->setItem(r, c, item);
    }
  const int frame = 2 * m_grid->frameWidth();
  // Sized exactly to the contents, so the switched-off scroll bars are never needed. The width is
  // the band header plus four columns, the height is the header row plus three band rows, and both
  // add the frame on each side.
  m_grid->setFixedSize(kBandHeaderWidth + kCheckColumns * kColumnWidth + frame, kRowHeight * (kCheckRows + 1) + frame);

  // "Vormittag" over the first two columns, "Nachmittag" over the other two.
  auto* periods = new QHBoxLayout;
  periods->setSpacing(0);
  // Offsetting by the band header and one frame width puts each two-column label over its column
  // pair.
  periods->addSpacing(kBandHeaderWidth + m_grid->frameWidth());
  for (const QString& text : {QStringLiteral("Vormittag"), QStringLiteral("Nachmittag")}) {
    auto* l = new QLabel(text, this);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(2 * kColumnWidth);
    periods->addWidget(l);
  }
  periods->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addLayout(periods);
  layout->addWidget(m_grid);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Place the window where it was, when that lies on the screen.
  const QSize screen = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y =
      StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("LogTrackerTop")), screen.height());
  const auto x =
      StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("LogTrackerLeft")), screen.width());
  // Each axis falls back on its own to the current position when StoredPositionPixels gives no
  // value for it.
  move(x.value_or(pos().x()), y.value_or(pos().y()));

  m_timer.setSingleShot(true);
  m_timer.setInterval(1);
  connect(&m_timer, &QTimer::timeout, this, &LogTracker::Refresh);
  // Queues the first fill for the next turn of the event loop, after construction has finished.
  m_timer.start();
}

LogTracker::~LogTracker() { unload(); }

void LogTracker::requestRefresh() { m_timer.start(); }

CallCheckCells LogTracker::shownCells() const {
  CallCheckCells cells{};
  for (int r = 0; r < kCheckRows; ++r)
    for (int c = 0; c < kCheckColumns; ++c)
      cells[size_t(r)][size_t(c)] = !m_grid->item(r, c)->text().isEmpty();
  return cells;
}

void LogTracker::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_registered) {
    m_registered = true;
    // The flag keeps a later show from registering again. The session's callback only restarts the
    // timer.
    m_s.windows.setOpen(WindowId::LogTracker, true, [this] { requestRefresh(); });
    requestRefresh();
  }
}

void LogTracker::closeEvent(QCloseEvent* event) {
  unload();
  QWidget::closeEvent(event);
  emit closed();
}

void LogTracker::unload() {
  if (m_unloaded)
    return;
  m_unloaded = true;
  m_timer.stop();
  // Only a window registered by a show stores its position, converted back to twips, the unit the
  // constructor reads.
  if (m_registered) {
    m_s.windows.setOpen(WindowId::LogTracker, false);
    m_registered = false;
    m_s.settings.WriteText(kPositions, QStringLiteral("LogTrackerTop"), QString::number(pos().y() * kTwipsPerPixel));
    m_s.settings.WriteText(kPositions, QStringLiteral("LogTrackerLeft"), QString::number(pos().x() * kTwipsPerPixel));
  }
}

void LogTracker::Refresh() {
  m_timer.stop();
  // A failing refresh stops quietly with what it has shown so far.
  try {
    // All marks are cleared first, so an invalid record leaves an empty grid while the title keeps
    // the last call.
    for (int r = 0; r < kCheckRows; ++r)
      for (int c = 0; c < kCheckColumns; ++c)
        m_grid->item(r, c)->setText({});
    const int record = m_currentRecord ? m_currentRecord() : -1;
    // An index of -1, or one past the end (for example 5 when the store holds five records), shows
    // nothing.
    if (record < 0 || size_t(record) >= m_s.store.Records.size())
      return;
    const QString call = m_s.store.Records[size_t(record)].Call;
    setWindowTitle(CallCheckCaption(call));
    // CallCheck gives one flag per grid cell, and each true flag becomes a check mark.
    const CallCheckCells cells = CallCheck(m_s.store, call);
    for (int r = 0; r < kCheckRows; ++r)
      for (int c = 0; c < kCheckColumns; ++c)
        if (cells[size_t(r)][size_t(c)])
          m_grid->item(r, c)->setText(kCheckMark);
  } catch (const std::exception&) {
  }
}

} // namespace vk
