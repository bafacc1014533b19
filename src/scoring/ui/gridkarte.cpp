/*
 * The multiplier table window: a grid of district cells, one row of state cells, one row of prefix
 * cells and three band colour buttons. MultiplierTable m_table holds the cells' text and band, and
 * showCells copies them into the table items. The constructor builds the tables, restores the
 * stored position and starts a 1 ms single-shot timer for repaintAll. showEvent registers the
 * window for refresh requests, GridCellColor updates one district after a QSO, and unload stores
 * the position once.
 */
#include "scoring/ui/gridkarte.h"

#include "core/errorbox.h"
#include "scoring/resultview.h"
#include "scoring/ui/colourbutton.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScreen>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace vk {

namespace {

constexpr int kDistrictColumnTwips = 500;
constexpr int kOtherColumnTwips = 550;
constexpr int kRowHeight = 20;

QTableWidget* MakeTable(int rows, int columns, int columnTwips, const char* name) {
  // Created without a parent; adding it to the window's layout gives it one.
  auto* t = new QTableWidget(rows, columns);
  t->setObjectName(QLatin1String(name));
  t->horizontalHeader()->hide();
  t->verticalHeader()->hide();
  // A low minimum section size keeps columns converted from twips from being widened to the
  // default minimum.
  t->horizontalHeader()->setMinimumSectionSize(10);
  t->horizontalHeader()->setDefaultSectionSize(columnTwips / kTwipsPerPixel);
  t->verticalHeader()->setMinimumSectionSize(10);
  t->verticalHeader()->setDefaultSectionSize(kRowHeight);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionMode(QAbstractItemView::NoSelection);
  t->setFocusPolicy(Qt::NoFocus);
  t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont bold = t->font();
  bold.setBold(true);
  t->setFont(bold);
  // Fixed to exactly its columns and rows plus the frame on both sides, so the scroll bars
  // switched off above are never needed.
  t->setFixedSize(columns * (columnTwips / kTwipsPerPixel) + 2 * t->frameWidth(),
                  rows * kRowHeight + 2 * t->frameWidth());
  // Every cell gets an item at once, so showCells only sets text and background.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      auto* item = new QTableWidgetItem;
      item->setTextAlignment(Qt::AlignCenter);
      item->setForeground(Qt::black);
      t->setItem(r, c, item);
    }
  return t;
}

} // namespace

GridKarte::GridKarte(Session& session, QWidget* parent) : QWidget(parent), m_s(session), m_table(session.districts) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Multiplikatoren-Tabelle"));

  // At least one row, even when there are no districts.
  m_districtGrid =
      MakeTable(std::max(1, m_table.districtRows()), kMultiplierColumns, kDistrictColumnTwips, "districtGrid");
  // The viewport's tooltip events go to eventFilter, which shows one tooltip per district cell.
  m_districtGrid->viewport()->installEventFilter(this);
  m_districtGrid->setMouseTracking(true);
  m_stateGrid = MakeTable(1, kStateCells, kOtherColumnTwips, "stateGrid");
  m_prefixGrid = MakeTable(1, kPrefixCells, kOtherColumnTwips, "prefixGrid");
  m_prefixGrid->setToolTip(QStringLiteral("Gearbeitet Staatsfunkstellenprefix"));

  auto* buttons = new QHBoxLayout;
  const BandColourKey keys[] = {BandColourKey::Band40, BandColourKey::Band80, BandColourKey::Band4080};
  // One button each for 40 m, 80 m and 40+80; each click opens that band's colour choice.
  for (size_t i = 0; i < 3; ++i) {
    m_buttons[i] = new ColourButton(keys[i], this);
    connect(m_buttons[i], &QPushButton::clicked, this, [this, key = keys[i]] { chooseColour(key); });
    buttons->addWidget(m_buttons[i]);
  }
  buttons->addStretch();

  auto* v = new QVBoxLayout(this);
  v->setSpacing(4);
  v->addWidget(m_districtGrid);
  v->addLayout(buttons);
  v->addWidget(m_stateGrid);
  v->addWidget(m_prefixGrid);
  // With a fixed-size constraint, the window follows the layout's size, so a change in the number
  // of district rows resizes it.
  v->setSizeConstraint(QLayout::SetFixedSize);

  showCells();
  reloadColours();

  const QSize screen = QWidget::screen() ? QWidget::screen()->geometry().size() : QSize(1024, 768);
  const auto y = StoredPositionPixels(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("BZGridTop")), screen.height());
  const auto x = StoredPositionPixels(
      m_s.settings.ReadNumber(QStringLiteral("FensterPos"), QStringLiteral("BZGridLeft")), screen.width());
  move(x.value_or(pos().x()), y.value_or(pos().y()));

  m_timer.setSingleShot(true);
  m_timer.setInterval(1);
  connect(&m_timer, &QTimer::timeout, this, &GridKarte::repaintAll);
  m_timer.start();
}

GridKarte::~GridKarte() { unload(); }

void GridKarte::requestRefresh() { m_timer.start(); }

QColor GridKarte::bandColour(BandColourKey key) const {
  for (ColourButton* b : m_buttons)
    if (b->key() == key)
      return b->colour();
  // A key without a button here (such as Band3080) gives the button-face colour.
  return palette().color(QPalette::Button);
}

void GridKarte::reloadColours() {
  const MapColours c = ReadMapColours(m_s.settings);
  for (ColourButton* b : m_buttons)
    b->setColourValue(c.value(b->key()));
}

void GridKarte::chooseColour(BandColourKey key) {
  int current = 0;
  for (ColourButton* b : m_buttons)
    if (b->key() == key)
      current = b->colourValue();
  const std::optional<int> chosen = ChooseBandColour(*m_s.prompter, current);
  if (!chosen)
    return;
  StoreBandColour(m_s.settings, key, *chosen);
  // For the three keys of this window, this reloads its buttons and requests a repaint.
  BandColourChanged(key);
}

void GridKarte::GridCellColor(const QString& code, int state, const QString& prefix) {
  m_table.GridCellColor(m_s.districts, m_s.tally, code, state, prefix);
  showCells();
}

void GridKarte::repaintAll() {
  RunStep(*m_s.prompter, [this] {
    // When the number of districts differs from the table's, the table is built afresh; a negative
    // count counts as zero.
    if (int(m_table.districts().size()) != std::max(0, m_s.districts.count()))
      m_table = MultiplierTable(m_s.districts);
    m_table.repaint(m_s.districts, m_s.tally);
    showCells();
  });
  m_timer.stop();
}

void GridKarte::showCells() {
  auto show = [this](QTableWidget* t, int row, int column, const MultiplierCell* cell) {
    QTableWidgetItem* item = t->item(row, column);
    if (!item)
      return;
    item->setText(cell ? cell->text : QString());
    item->setBackground(cell && cell->paint ? QBrush(bandColour(*cell->paint)) : QBrush());
  };
  const int rows = m_table.districtRows();
  // The items are rebuilt only when the row count changes; new rows get centred black items, and
  // the height follows the rows.
  if (m_districtGrid->rowCount() != std::max(1, rows)) {
    m_districtGrid->setRowCount(std::max(1, rows));
    for (int r = 0; r < m_districtGrid->rowCount(); ++r)
      for (int c = 0; c < kMultiplierColumns; ++c)
        if (!m_districtGrid->item(r, c)) {
          auto* item = new QTableWidgetItem;
          item->setTextAlignment(Qt::AlignCenter);
          item->setForeground(Qt::black);
          m_districtGrid->setItem(r, c, item);
        }
    m_districtGrid->setFixedHeight(m_districtGrid->rowCount() * kRowHeight + 2 * m_districtGrid->frameWidth());
  }
  for (int r = 0; r < m_districtGrid->rowCount(); ++r)
    for (int c = 0; c < kMultiplierColumns; ++c)
      show(m_districtGrid, r, c, m_table.districtCell(r, c));
  for (int c = 0; c < kStateCells; ++c)
    show(m_stateGrid, 0, c, &m_table.states()[size_t(c)]);
  for (int c = 0; c < kPrefixCells; ++c)
    show(m_prefixGrid, 0, c, &m_table.prefixes()[size_t(c)]);
}

bool GridKarte::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_districtGrid->viewport() && event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = m_districtGrid->indexAt(help->pos());
    const MultiplierCell* cell = index.isValid() ? m_table.districtCell(index.row(), index.column()) : nullptr;
    // Districts are numbered from 1, row by row: with ten columns, row 2, column 3 is district 24;
    // an empty cell gives 0.
    const int i = cell && !cell->text.isEmpty() ? index.row() * kMultiplierColumns + index.column() + 1 : 0;
    if (i > 0 && i <= m_s.districts.count())
      QToolTip::showText(help->globalPos(), DistrictTooltip(m_s.districts[i]), m_districtGrid->viewport());
    else
      QToolTip::hideText();
    // The event counts as handled, so the viewport shows no tooltip of its own.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void GridKarte::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!m_registered) {
    m_registered = true;
    m_s.windows.setOpen(WindowId::GridKarte, true, [this] { requestRefresh(); });
    // The first show also asks for a repaint; a run the constructor already queued merges with it
    // on the same timer.
    requestRefresh();
  }
}

void GridKarte::closeEvent(QCloseEvent* event) {
  unload();
  QWidget::closeEvent(event);
  emit closed();
}

void GridKarte::unload() {
  if (m_unloaded)
    return;
  m_unloaded = true;
  m_timer.stop();
  if (m_registered) {
    m_s.windows.setOpen(WindowId::GridKarte, false);
    m_registered = false;
    // Positions are stored in twips, the unit the constructor reads back.
    m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("BZGridTop"),
                           QString::number(pos().y() * kTwipsPerPixel));
    m_s.settings.WriteText(QStringLiteral("FensterPos"), QStringLiteral("BZGridLeft"),
                           QString::number(pos().x() * kTwipsPerPixel));
  }
}

} // namespace vk
