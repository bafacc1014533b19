/*
 * Provides the update window, shown at start either as a splash screen or directly as the list of
 * offered updates. Update owns an Updater and gives it four hooks: banner text over the panels,
 * the switch from splash to list, a pause that keeps the window painting, and a rebuild of the
 * check boxes when the offers change. The first show schedules a check; the check and install
 * results enable buttons, end the program or close the window. RunUpdateWindow runs the window
 * modally and returns whether a restart is needed and whether the program should end.
 */
#include "net/ui/update.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vk {

namespace {

constexpr int kWidth = 560;
constexpr int kHeight = 540;

QString Crlf(QString s) { return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The splash picture: the district map when it is installed, else a drawn mast.
QPixmap SplashPicture(const Session& s) {
  // The file name is appended directly, so dataFolder must end with a separator.
  const QString map = s.folders.dataFolder + QStringLiteral("BZ_Karte.gif");
  QPixmap p;
  // A loaded map is shrunk to fit within 150 by 110 pixels while keeping its proportions.
  if (QFileInfo::exists(map) && p.load(map))
    return p.scaled(150, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  p = QPixmap(110, 110);
  p.fill(Qt::white);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(QColor(0, 107, 107), 5, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(55, 20, 55, 100);
  g.drawLine(35, 40, 55, 20);
  g.drawLine(75, 40, 55, 20);
  g.setPen(QPen(QColor(200, 150, 0), 3));
  // Arc angles are given in sixteenths of a degree, as QPainter expects: 30 * 16 means 30 degrees.
  g.drawArc(20, 10, 70, 50, 30 * 16, 120 * 16);
  g.drawArc(5, 0, 100, 70, 35 * 16, 110 * 16);
  return p;
}

// Breaks every line of `text` where it would run past `width` pixels in
// `font`: at a blank, or inside a word longer than the width.
QString WrapToWidth(const QString& text, const QFont& font, int width) {
  QStringList out;
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // Each paragraph is laid out on its own, so existing line breaks are kept.
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
    QTextLayout layout(paragraph, font);
    layout.setTextOption(option);
    layout.beginLayout();
    bool any = false;
    // Every line gets the full width, and the layout puts as much text into it as fits.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      QString part = paragraph.mid(line.textStart(), line.textLength());
      // Blanks left at a break are removed, so a wrapped line never ends in spaces.
      while (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
      out << part;
      any = true;
    }
    layout.endLayout();
    // An empty paragraph creates no layout line, so an empty entry keeps the blank line: "a\n\nb"
    // gives three lines.
    if (!any)
      out << QString();
  }
  return out.join(QLatin1Char('\n'));
}

} // namespace

Update::Update(Session& session, bool splash, UpdateNet net, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_s(session) {
  Updater::Hooks hooks;
  // The Updater is owned by the window and destroyed with it, so the captured `this` is valid
  // whenever a hook can be called.
  hooks.banner = [this](const QString& t) { setBanner(t); };
  hooks.showList = [this] { showList(); };
  hooks.pause = [this](int ms) { pause(ms); };
  hooks.listChanged = [this] { rebuildBoxes(); };
  m_updater = std::make_unique<Updater>(session, splash, std::move(net), std::move(hooks));

  setWindowTitle(QStringLiteral("VelkaKDRW"));
  setFixedSize(kWidth, kHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  buildSplash();
  buildList();
  layout->addWidget(m_splash);
  layout->addWidget(m_list);

  // The banner lies over the panels, centred horizontally in the window.
  m_banner = new QLabel(this);
  m_banner->setAlignment(Qt::AlignCenter);
  m_banner->setFont(QFont(QStringLiteral("MS Sans Serif"), 19));
  m_banner->setStyleSheet(QStringLiteral("background: #800000; color: white; padding: 8px;"));
  m_banner->setFixedSize(kWidth - 60, 56);
  // The banner is placed over the layout instead of inside it: 500 pixels wide in the 560-pixel
  // window gives x = 30, at 180 pixels from the top.
  m_banner->move((kWidth - m_banner->width()) / 2, 180);
  m_banner->hide();

  m_splash->setVisible(splash);
  m_list->setVisible(!splash);
  // The window is centred on the primary screen's available area; without a screen it stays where
  // it was placed.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

Update::~Update() = default;

void Update::buildSplash() {
  m_splash = new QWidget(this);
  m_splash->setAutoFillBackground(true);
  m_splash->setStyleSheet(QStringLiteral("background: white;"));
  auto* row = new QHBoxLayout(m_splash);
  auto* picture = new QLabel(m_splash);
  picture->setPixmap(SplashPicture(m_s));
  picture->setAlignment(Qt::AlignCenter);
  row->addWidget(picture);
  auto* texts = new QVBoxLayout;
  auto* name = new QLabel(QStringLiteral("VelkaKDRW"), m_splash);
  name->setFont(QFont(QStringLiteral("Times New Roman"), 48));
  name->setAlignment(Qt::AlignCenter);
  auto* line = new QLabel(QStringLiteral("Contestprogramm für den KDRW 80/40m"), m_splash);
  QFont arial(QStringLiteral("Arial"));
  arial.setPointSizeF(13.8);
  line->setFont(arial);
  line->setAlignment(Qt::AlignCenter);
  texts->addStretch();
  texts->addWidget(name);
  texts->addWidget(line);
  texts->addStretch();
  // A slow update server must not hold the start: Cancel starts the program.
  m_splashCancel = new QPushButton(QStringLiteral("Abbrechen"), m_splash);
  m_splashCancel->setToolTip(QStringLiteral("Die Suche nach Updates abbrechen und das Programm starten"));
  m_splashCancel->setAutoDefault(false);
  // The button is disabled at once, so it cannot be pressed again while the Updater handles the
  // cancel.
  connect(m_splashCancel, &QPushButton::clicked, this, [this] {
    m_splashCancel->setEnabled(false);
    m_updater->cancel();
  });
  texts->addWidget(m_splashCancel, 0, Qt::AlignRight);
  row->addLayout(texts, 1);
}

void Update::buildList() {
  m_list = new QWidget(this);
  auto* col = new QVBoxLayout(m_list);
  auto* heading = new QLabel(QStringLiteral("Verfügbare Updates"), m_list);
  heading->setAlignment(Qt::AlignCenter);
  QFont bold = heading->font();
  bold.setPointSize(12);
  bold.setBold(true);
  heading->setFont(bold);
  heading->setStyleSheet(QStringLiteral("background: #008080; color: yellow; border: 2px solid black; padding: 4px;"));
  col->addWidget(heading);

  m_scroll = new QScrollArea(m_list);
  m_scroll->setWidgetResizable(true);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setFrameShape(QFrame::Box);
  // The area is created without a parent; setWidget makes the scroll area its owner.
  m_area = new QWidget;
  m_area->setObjectName(QStringLiteral("updateListArea"));
  m_area->setStyleSheet(QStringLiteral("#updateListArea { background: #008080; }"));
  m_areaLayout = new QVBoxLayout(m_area);
  m_areaLayout->setContentsMargins(7, 7, 13, 10);
  m_areaLayout->setSpacing(7);
  // The trailing stretch keeps the boxes at the top, and rebuildBoxes inserts every box before it.
  m_areaLayout->addStretch();
  m_scroll->setWidget(m_area);
  col->addWidget(m_scroll, 1);

  auto* small = new QHBoxLayout;
  m_all = new QPushButton(QStringLiteral("Alle"), m_list);
  m_all->setToolTip(QStringLiteral("ALLE auswählen"));
  m_none = new QPushButton(QStringLiteral("Keine"), m_list);
  m_none->setToolTip(QStringLiteral("KEINE auswählen"));
  for (QPushButton* b : {m_all, m_none})
    b->setFixedWidth(70);
  small->addWidget(m_all);
  small->addWidget(m_none);
  small->addStretch();
  col->addLayout(small);

  auto* buttons = new QHBoxLayout;
  m_check = new QPushButton(QStringLiteral("Erneut auf Updates Prüfen"), m_list);
  m_install = new QPushButton(QStringLiteral("Updates installieren"), m_list);
  QFont f = m_install->font();
  f.setBold(true);
  m_install->setFont(f);
  m_install->setStyleSheet(QStringLiteral("QPushButton { background: #c0ffc0; }"));
  // Install stays disabled until a check reports offers.
  m_install->setEnabled(false);
  m_install->setAutoDefault(false);
  m_check->setAutoDefault(false);
  buttons->addWidget(m_check);
  buttons->addWidget(m_install);
  col->addLayout(buttons);

  connect(m_all, &QPushButton::clicked, this, [this] { tickAll(true); });
  connect(m_none, &QPushButton::clicked, this, [this] { tickAll(false); });
  connect(m_check, &QPushButton::clicked, this, &Update::runCheck);
  connect(m_install, &QPushButton::clicked, this, &Update::runInstall);
}

void Update::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_activated)
    return;
  m_activated = true;
  // The check starts only on the first show, through a zero timer, so the window is painted before
  // the blocking check runs; later shows do nothing.
  QTimer::singleShot(0, this, &Update::runCheck);
}

void Update::setBanner(const QString& text) {
  if (text.isEmpty()) {
    m_banner->hide();
    return;
  }
  m_banner->setText(text);
  m_banner->show();
  m_banner->raise();
  // repaint() paints at once, so the banner appears even while a long step keeps the event loop
  // from running.
  m_banner->repaint();
}

void Update::showList() {
  m_splash->hide();
  m_list->show();
}

void Update::pause(int ms) {
  // Pending events are processed even for zero or negative pauses.
  QCoreApplication::processEvents();
  if (ms <= 0)
    return;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  // The local loop excludes user input: the window repaints during pause(1500), but no button
  // reacts for those 1.5 seconds.
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Update::rebuildBoxes() {
  // Old boxes are deleted outright, and deleting a widget also takes it out of its layout.
  for (QCheckBox* b : m_boxes)
    delete b;
  m_boxes.clear();
  const auto& offers = m_updater->offers();
  for (int i = 0; i < int(offers.size()); ++i) {
    auto* box = new QCheckBox(m_area);
    // Every offer starts ticked. Box i stands for offer i, which runInstall relies on when it
    // passes the ticks in box order.
    box->setChecked(true);
    box->setProperty("entry", offers[size_t(i)]);
    box->setAutoFillBackground(true);
    box->setStyleSheet(QStringLiteral("QCheckBox { background: cyan; padding: 3px; }"));
    // A check box does not wrap its text: a long info line is broken here, so
    // the box stays within the list's width and the list scrolls down only.
    box->setText(WrapToWidth(Crlf(m_updater->caption(i)), box->font(), captionWidth(box)));
    // count() - 1 is the index of the stretch, so each new box goes just above it and the boxes
    // stay in offer order.
    m_areaLayout->insertWidget(m_areaLayout->count() - 1, box);
    m_boxes.push_back(box);
  }
}

int Update::captionWidth(QCheckBox* box) const {
  QStyleOptionButton option;
  option.initFrom(box);
  const QStyle* style = box->style();
  const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
                        style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box);
  // The list's width follows from the window's fixed width, so it is known
  // before the list panel is first shown (in splash mode it is hidden).
  const QMargins panel = m_list->layout()->contentsMargins();
  const QMargins area = m_areaLayout->contentsMargins();
  // The viewport width comes from constants and metrics, not from the current widget size. For
  // example, 9-pixel panel margins, a 1-pixel frame and a 16-pixel scroll bar give 560 - 18 - 2 -
  // 16 = 524.
  const int viewport = kWidth - panel.left() - panel.right() - 2 * m_scroll->frameWidth() -
                       m_scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
  // Twice the 3-pixel padding of the box style sheet, plus 12 pixels of slack.
  constexpr int kPaddingAndSlack = 2 * 3 + 12;
  // The area margins (7 + 13) and the indicator with its spacing are subtracted, but the result is
  // never below 80 pixels.
  return std::max(80, viewport - area.left() - area.right() - indicator - kPaddingAndSlack);
}

void Update::tickAll(bool on) {
  for (QCheckBox* b : m_boxes)
    b->setChecked(on);
}

void Update::runCheck() {
  // Both buttons are off while the check runs. Every result re-enables the check button, and only
  // Offered also enables install.
  m_check->setEnabled(false);
  m_install->setEnabled(false);
  switch (m_updater->check()) {
  case Updater::CheckResult::Close:
    m_check->setEnabled(true);
    accept();
    break;
  case Updater::CheckResult::Failed:
    m_check->setEnabled(true);
    break;
  case Updater::CheckResult::Offered:
    m_check->setEnabled(true);
    m_install->setEnabled(true);
    break;
  }
}

void Update::runInstall() {
  // One flag per box, in offer order.
  std::vector<bool> ticked;
  for (QCheckBox* b : m_boxes)
    ticked.push_back(b->isChecked());
  switch (m_updater->install(ticked)) {
  case Updater::InstallResult::Nothing:
    break;
  case Updater::InstallResult::Stopped:
    m_install->setFocus();
    break;
  case Updater::InstallResult::EndProgram:
    // EndProgram is remembered for outcome(); Close only closes the window.
    m_endProgram = true;
    accept();
    break;
  case Updater::InstallResult::Close:
    accept();
    break;
  }
}

// RestartNeeded is read from the Updater at the time of the call, which is after the window has
// closed.
UpdateOutcome Update::outcome() const { return {m_updater->RestartNeeded, m_endProgram}; }

UpdateOutcome RunUpdateWindow(Session& session, bool splash, QWidget* parent, UpdateNet net) {
  Update window(session, splash, std::move(net), parent);
  // The outcome is read after exec() returns, while the window and its Updater still exist.
  window.exec();
  return window.outcome();
}

} // namespace vk
