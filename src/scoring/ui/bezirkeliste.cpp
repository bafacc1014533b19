/*
 * Shows the district list as a white A4 page in a scrollable window and prints it.
 * PaintDistrictList draws the title and the two-column lines in millimetres of whatever device it
 * paints on. The on-screen ListPage and the printed page therefore share one layout. The window
 * computes the lines once at construction, and the page keeps a reference to that vector for every
 * repaint.
 */
#include "scoring/ui/bezirkeliste.h"

#include "core/errorbox.h"
#include "core/ui/desktop.h"
#include "core/ui/printing.h"
#include "scoring/resultview.h"

#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>

namespace vk {

namespace {

// Positions on the page are in millimetres from its top left corner; the right column starts at
// 105 mm, half the A4 width.
constexpr double kTitleXMm = 80;
constexpr double kTitleYMm = 10;
constexpr double kLeftXMm = 8;
constexpr double kRightXMm = 105;
constexpr double kFontPoints = 13;

// The white page, drawn at the screen's resolution.
class ListPage : public QWidget {
public:
  explicit ListPage(const std::vector<DistrictListLine>& lines) : m_lines(lines) {
    setObjectName(QStringLiteral("page"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Example: at 96 dpi, 210 mm is 793.7 pixels, which rounds to 794.
    setFixedSize(int(kA4WidthMm / 25.4 * logicalDpiX() + 0.5), int(kA4HeightMm / 25.4 * logicalDpiY() + 0.5));
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    PaintDistrictList(p, m_lines);
  }

private:
  // Refers to the window's m_lines, which must outlive the page.
  const std::vector<DistrictListLine>& m_lines;
};

} // namespace

void PaintDistrictList(QPainter& p, const std::vector<DistrictListLine>& lines) {
  const double mm = DotsPerMm(p);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(kFontPoints);
  p.setPen(Qt::black);

  QFont title = font;
  title.setUnderline(true);
  p.setFont(title);
  double y = kTitleYMm * mm;
  // The title is placed by its baseline, so the top of the text sits at y.
  p.drawText(QPointF(kTitleXMm * mm, y + p.fontMetrics().ascent()), DistrictListTitle());
  p.setFont(font);
  const QFontMetricsF fm(p.font(), p.device());
  y += 2 * fm.height(); // the title and an empty line
  for (const DistrictListLine& line : lines) {
    p.drawText(QPointF(kLeftXMm * mm, y + fm.ascent()), line.left);
    // A line with an empty right half draws only its left column.
    if (!line.right.isEmpty())
      p.drawText(QPointF(kRightXMm * mm, y + fm.ascent()), line.right);
    y += fm.height();
  }
}

BezirkeListe::BezirkeListe(Session& session, QWidget* parent) : QMainWindow(parent), m_s(session) {
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Bezirke Liste"));

  // If computing the lines fails, m_lines stays empty and the page shows only the title.
  RunStep(*m_s.prompter, [this] { m_lines = DistrictListLines(m_s.districts); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
  QAction* print = file->addAction(QStringLiteral("&Drucken"));
  print->setObjectName(QStringLiteral("printAction"));
  connect(print, &QAction::triggered, this, &BezirkeListe::printList);
  QAction* quit = file->addAction(QStringLiteral("&Beenden"));
  quit->setObjectName(QStringLiteral("quitAction"));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  m_page = new ListPage(m_lines);
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("pageScroll"));
  scroll->setWidget(m_page);
  scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setCentralWidget(scroll);

  const int screenHeight = screen() ? screen()->availableGeometry().height() : 768;
  // The window takes the screen's available height less 1000 twips, but never less than 200
  // pixels; 768 is used when no screen is known.
  const int height = std::max(200, screenHeight - 1000 / kTwipsPerPixel);
  // The width holds the whole page plus the scroll area's frame on both sides and 24 more pixels.
  resize(m_page->width() + 2 * scroll->frameWidth() + 24, height);
}

QImage BezirkeListe::pageImage() const { return m_page->grab().toImage(); }

void BezirkeListe::printList() {
  const Answer a = m_s.prompter->message(QStringLiteral("Soll die Liste auf dem Standarddrucker ausgegeben werden?"),
                                         Icon::Question, Buttons::OkCancel);
  if (a != Answer::Ok)
    return;
  PrintSetup setup;
  setup.name = QStringLiteral("Bezirkeliste");
  setup.fullPage = true;
  // m_open, when set through setOpenFile, replaces the desktop PDF viewer for opening the output.
  PrintPages(
      *m_s.prompter, m_s.folders.tmpFolder, setup, [this](QPainter& p, QPrinter&) { PaintDistrictList(p, m_lines); },
      m_open ? m_open : DesktopPdfViewer());
}

} // namespace vk
