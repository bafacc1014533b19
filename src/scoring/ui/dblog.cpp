/*
 * A window listing the logged callsigns that contain the typed fragment, laid out across a
 * fixed-width grid. The constructor builds the grid and the "Farbe" menu, restores the geometry
 * stored in twips, reads the colours and starts a 1 ms single-shot timer, so the first Search runs
 * on the event loop. Search reads the entry line through m_input, sets the caption, clears the
 * grid and hands the hits to fill. showEvent registers the window so that session refresh requests
 * restart the timer. unload runs once: it unregisters the window and stores its geometry in twips.
 */
#include "scoring/ui/dblog.h"

#include "scoring/bandcolours.h"
#include "scoring/resultview.h"
#include "scoring/ui/keepfocusonshow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vk {

namespace {

const QString kPositions = QStringLiteral("FensterPos");
// The widths are given in twips and turned into pixels here.
constexpr int kColumnWidth = 1900 / kTwipsPerPixel;
constexpr int kGridWidth = 9900 / kTwipsPerPixel;
constexpr int kRowHeight = 18;

QColor ToQColor(int value) {
  const Rgb c = ColourValueToRgb(value);
  return QColor(c.r, c.g, c.b);
}

// Cells keep their own text colour when selected: the selection has the
// background's colour.
class PlainCellDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o(option);
    // Dropping the selected and focus states makes a picked cell draw like any other; the style
    // sheet also gives the selection the background colour.
    o.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QStyledItemDelegate::paint(painter, o, index);
  }
};

} // namespace

DBLog::DBLog(Session& session, std::function<LookupInput()> input, std::function<void(const LookupPick&)> pick,
             QWidget* parent)
    : QWidget(parent), m_s(session), m_input(std::move(input)), m_pick(std::move(pick)) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  new KeepFocusOnShow(this);
  setWindowTitle(LookupIdleCaption());

  m_grid = new QTableWidget(0, kLookupColumns, this);
  m_grid->setObjectName(QStringLiteral("lookupGrid"));
  m_grid->horizontalHeader()->hide();
  m_grid->verticalHeader()->hide();
  m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->horizontalHeader()->setDefaultSectionSize(kColumnWidth);
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Only a click gives the grid the keyboard, so showing or refilling it leaves focus on the entry
  // line.
  m_grid->setFocusPolicy(Qt::ClickFocus);
  m_grid->setItemDelegate(new PlainCellDelegate(m_grid));
  m_grid->setFixedWidth(kGridWidth);
  m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, &DBLog::cellPicked);

  m_menu = new QMenu(QStringLiteral("Farbe"), this);
  m_menu->setObjectName(QStringLiteral("Farbe"));
  connect(m_menu->addAction(QStringLiteral("Hintergrundfarbe")), &QAction::triggered, this, &DBLog::chooseBackground);
  connect(m_menu->addAction(QStringLiteral("Farbe gearbeitetes Call")), &QAction::triggered, this,
          &DBLog::chooseWorkedColour);
  connect(m_menu->addAction(QStringLiteral("Farbe nicht gearbeitetes Call")), &QAction::triggered, this,
          &DBLog::chooseNotWorkedColour);
  connect(m_grid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { m_menu->popup(m_grid->viewport()->mapToGlobal(at)); });

  // The width follows the grid; the grid's height follows the window.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_grid);
  setFixedWidth(kGridWidth);
  // Smallest height: one row plus the frame at the top and the bottom.
  setMinimumHeight(kRowHeight + 2 * m_grid->frameWidth());

  // Without a screen, a 1024×768 screen is assumed for checking the stored values.
  const QSize screen = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y = StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("DBLogTop")), screen.height());
  const auto x = StoredPositionPixels(m_s.settings.ReadNumber(kPositions, QStringLiteral("DBLogLeft")), screen.width());
  // When no stored position comes back for an axis, the window keeps its current position on that
  // axis.
  move(x.value_or(pos().x()), y.value_or(pos().y()));
  int height = kDesignHeight;
  const int storedHeight = m_s.settings.ReadNumber(kPositions, QStringLiteral("DBLogHeight"));
  // The stored height is in twips and is used only when it fits the screen and is not below
  // kDesignHeight (133 px); a stored 0 therefore gives 133 px.
  if (storedHeight <= screen.height() * kTwipsPerPixel && storedHeight / kTwipsPerPixel >= kDesignHeight)
    height = storedHeight / kTwipsPerPixel;
  resize(kGridWidth, height);

  m_colours = ReadLookupColours(m_s.settings);
  applyBackground();

  m_timer.setSingleShot(true);
  // Restarting an active single-shot timer only postpones it, so a burst of requests ends in a
  // single search.
  m_timer.setInterval(1);
  connect(&m_timer, &QTimer::timeout, this, &DBLog::Search);
  m_timer.start();
}

DBLog::~DBLog() { unload(); }

void DBLog::requestRefresh() { m_timer.start(); }

void DBLog::clearGrid() {
  if (m_grid->rowCount() > 0) {
    m_grid->clearContents();
    m_grid->setRowCount(0);
  }
}

void DBLog::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_registered) {
    m_registered = true;
    m_s.windows.setOpen(WindowId::DBLog, true, [this] { requestRefresh(); });
  }
}

void DBLog::closeEvent(QCloseEvent* event) {
  // unload comes first; with WA_DeleteOnClose the destructor calls it again, and m_unloaded makes
  // that second call do nothing.
  unload();
  QWidget::closeEvent(event);
  emit closed();
}

void DBLog::unload() {
  if (m_unloaded)
    return;
  // Set before anything else, so the geometry is written at most once.
  m_unloaded = true;
  m_timer.stop();
  if (m_registered) {
    m_s.windows.setOpen(WindowId::DBLog, false);
    m_registered = false;
    // Written in twips, the unit the constructor reads back.
    m_s.settings.WriteText(kPositions, QStringLiteral("DBLogTop"), QString::number(pos().y() * kTwipsPerPixel));
    m_s.settings.WriteText(kPositions, QStringLiteral("DBLogLeft"), QString::number(pos().x() * kTwipsPerPixel));
    m_s.settings.WriteText(kPositions, QStringLiteral("DBLogHeight"), QString::number(height() * kTwipsPerPixel));
  }
}

void DBLog::Search() {
  // Stopping here also drops a pending timer run when Search is called directly.
  m_timer.stop();
  // A failing search ends quietly; the grid keeps what it has.
  try {
    const LookupInput in = m_input ? m_input() : LookupInput{};
    // The caption is set before the early returns, so it follows band and mode even when nothing
    // is searched.
    setWindowTitle(LookupCaption(m_colours, in.band, in.mode));
    // Clearing comes before the checks, so an empty fragment or an unusable band, mode or time
    // leaves the grid empty.
    clearGrid();
    const QString fragment = LookupFragment(in.call);
    if (fragment.isEmpty())
      return;
    const auto context = LookupContextFrom(in.band, in.mode, in.time);
    if (!context)
      return;
    fill(SearchPartialCall(m_s.store, fragment, *context));
  } catch (const std::exception&) {
  }
}

void DBLog::fill(const std::vector<LookupHit>& hits) {
  const QColor worked = ToQColor(m_colours.worked);
  const QColor notWorked = ToQColor(m_colours.notWorked);
  m_grid->setRowCount(LookupRowCount(int(hits.size())));
  for (size_t i = 0; i < hits.size(); ++i) {
    auto* item = new QTableWidgetItem(LookupCellText(hits[i]));
    item->setForeground(hits[i].workedHere ? worked : notWorked);
    // Hits fill the grid row by row: with five columns, hit 7 lands in row 1, column 2.
    m_grid->setItem(int(i) / kLookupColumns, int(i) % kLookupColumns, item);
  }
}

void DBLog::applyBackground() {
  const QString c = ToQColor(m_colours.background).name();
  // Grid lines and the selection take the background colour, so neither stands out from the cells.
  m_grid->setStyleSheet(QStringLiteral("QTableWidget { background-color: %1; gridline-color: %1; "
                                       "selection-background-color: %1; }")
                            .arg(c));
}

void DBLog::cellPicked(int row, int column) {
  const QTableWidgetItem* item = m_grid->item(row, column);
  // Cells beyond the last hit have no item.
  if (!item)
    return;
  const auto pick = PickFromCell(item->text());
  // Nothing is handed on when the text gives no pick or no callback was given.
  if (pick && m_pick)
    m_pick(*pick);
}

// Errors of the colour commands skip the step.
void DBLog::chooseBackground() {
  try {
    // A new background is applied at once; the text colours are set per item in fill, so they need
    // a new search.
    if (ChooseLookupBackground(*m_s.prompter, m_s.settings, m_colours))
      applyBackground();
  } catch (const std::exception&) {
  }
}

void DBLog::chooseWorkedColour() {
  try {
    if (ChooseLookupTextColour(*m_s.prompter, m_s.settings, m_colours, true))
      requestRefresh();
  } catch (const std::exception&) {
  }
}

void DBLog::chooseNotWorkedColour() {
  try {
    if (ChooseLookupTextColour(*m_s.prompter, m_s.settings, m_colours, false))
      requestRefresh();
  } catch (const std::exception&) {
  }
}

} // namespace vk
