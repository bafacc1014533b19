// The district map, the multiplier table and the district list, driven as
// windows on the shipped map and district file.
#include "core/districts.h"
#include "scoring/mapcolours.h"
#include "scoring/ui/bezirkeliste.h"
#include "scoring/ui/bzkarte.h"
#include "scoring/ui/colourbutton.h"
#include "scoring/ui/gridkarte.h"
#include "scoring/ui/resultwindow.h"
#include "support/logsession.h"
#include "support/pdftext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Opens BZKarte, GridKarte, BezirkeListe and Statistik directly on the Session of a LogSession,
// without the main window. The shipped map is copied into the data folder, and the districts are
// loaded from the shipped coordinate file. Log counts a QSO into the tally the way acceptance does
// and appends it to the store. A test can then call Fuellen or GridCellColor itself, just as the
// acceptance hook would, or let a refresh redraw from the tallies. open shows a window, remembers
// it for TearDown and waits until its first refresh has run.
const QString kData = QStringLiteral(VK_SOURCE_DIR "/data/");

// Colours as the settings store them (red in the lowest byte).
constexpr int k40 = 0x0000FF;   // red
constexpr int k80 = 0x00FF00;   // green
constexpr int k4080 = 0xFF0000; // blue
constexpr int k30 = 0x00FFFF;   // yellow
constexpr int k3080 = 0xFF00FF; // magenta

// Waits at most 200 rounds of 2 ms, then fails if a refresh is still pending. The ASSERT returns
// only from Settle, not from the calling test.
template <typename W> void Settle(W* w) {
  for (int i = 0; i < 200 && w->refreshPending(); ++i)
    QTest::qWait(2);
  ASSERT_FALSE(w->refreshPending());
}

// s is a reference into ls, so ls must stay declared first. QPointer entries turn null when a
// window is deleted, so TearDown closes only the windows that still exist.
struct MapWindowsTest : ::testing::Test {
  LogSession ls;
  Session& s = ls.session;
  std::vector<QPointer<QWidget>> windows;

  // All five band colours are stored, including 30 m and 30/80 m. The map's views and its 30/80 m
  // button use these two.
  void SetUp() override {
    QDir().mkpath(s.folders.dataFolder);
    ASSERT_TRUE(
        QFile::copy(kData + QStringLiteral("BZ_Karte.gif"), s.folders.dataFolder + QStringLiteral("BZ_Karte.gif")));
    ASSERT_TRUE(LoadDistricts(kData + QStringLiteral("bez_koord.txt"), s.districts, ls.prompter));
    const std::pair<BandColourKey, int> colours[] = {{BandColourKey::Band40, k40},
                                                     {BandColourKey::Band80, k80},
                                                     {BandColourKey::Band4080, k4080},
                                                     {BandColourKey::Band30, k30},
                                                     {BandColourKey::Band3080, k3080}};
    // Each value is stored as the settings hold it, with red in the lowest byte.
    for (const auto& [key, value] : colours)
      StoreBandColour(s.settings, key, value);
  }
  void TearDown() override {
    for (const QPointer<QWidget>& w : windows)
      if (w)
        w->close();
  }

  // Counts a QSO as acceptance does.
  void Log(const QString& call, int band, const QString& district) {
    // Every QSO gets the same time, so only call, band and district vary between records.
    QsoRecord r = Qso(call, band, district, QStringLiteral("05:00:00"));
    CountAcceptedQso(r, false, s.tally, s.districts);
    s.store.Records.push_back(r);
  }
  const DistrictEntry& District(const char* code) {
    return s.districts[s.districts.DistrictIndex(QString::fromLatin1(code))];
  }

  template <typename W> W* open() {
    // Created without a parent and closed in TearDown. Settle runs after show, so the first full
    // paint is done before the test reads any pixels.
    auto* w = new W(s);
    windows.emplace_back(w);
    w->show();
    Settle(w);
    return w;
  }
};

QRgb Pixel(int value) { return ColourValuePixel(value); }
// The alpha byte is forced to 0xFF, as in the other map checks, so only the colour channels are
// compared.
QRgb At(const QImage& map, const DistrictEntry& d) { return map.pixel(d.MapX, d.MapY) | 0xFF000000u; }
QRgb At(const QImage& map, const QPoint& p) { return map.pixel(p) | 0xFF000000u; }

} // namespace

TEST_F(MapWindowsTest, MapFillsWorkedDistrictsAndRefillsOnTheSecondBand) {
  Log(QStringLiteral("OE3AAA"), 40, QStringLiteral("AM")); // Amstetten, in two parts
  Log(QStringLiteral("OE7AAA"), 80, QStringLiteral("RE")); // Reutte, with Jungholz
  Log(QStringLiteral("OE1AAA"), 40, QStringLiteral("ES"));
  Log(QStringLiteral("OE1BBB"), 80, QStringLiteral("ES"));
  Log(QStringLiteral("OE6AAA"), 30, QStringLiteral("GS"));
  BZKarte* map = open<BZKarte>();
  EXPECT_EQ(map->windowTitle(), QStringLiteral("Bezirke Karte"));
  EXPECT_TRUE(s.windows.isOpen(WindowId::BZKarte));

  const QImage& image = map->mapImage();
  ASSERT_FALSE(image.isNull());
  const DistrictEntry& am = District("AM");
  ASSERT_EQ(am.ExtraPoints.size(), 1u);
  EXPECT_EQ(At(image, am), Pixel(k40));
  // AM has one extra fill point for its second part. Both points must carry the colour, or that
  // part of the district would stay white.
  EXPECT_EQ(At(image, am.ExtraPoints[0]), Pixel(k40)); // no part stays white
  EXPECT_EQ(At(image, District("RE").ExtraPoints[0]), Pixel(k80));
  EXPECT_EQ(At(image, District("ES")), Pixel(k4080));
  // GS was worked only on 30 m, and the normal view leaves 30 m QSOs out.
  EXPECT_EQ(At(image, District("GS")), qRgb(255, 255, 255)); // 30 m only: not in the normal view
  EXPECT_EQ(At(image, District("WI")), qRgb(255, 255, 255));

  // One more QSO on 80 m: the district goes from the 40 m to the 40/80 m
  // colour at once, over the 40 m fill.
  Log(QStringLiteral("OE3BBB"), 80, QStringLiteral("AM"));
  // AM now has 40 m and 80 m, so this incremental fill must paint the 40/80 m colour over the 40 m
  // fill without requesting a repaint.
  map->Fuellen(QStringLiteral("AM"));
  EXPECT_FALSE(map->refreshPending());
  EXPECT_EQ(At(map->mapImage(), am), Pixel(k4080));
  EXPECT_EQ(At(map->mapImage(), am.ExtraPoints[0]), Pixel(k4080));
  // Unknown codes and unworked districts change nothing.
  const QImage before = map->mapImage();
  // XX is not a district, and WI has no QSO. Neither call may touch the image.
  map->Fuellen(QStringLiteral("XX"));
  map->Fuellen(QStringLiteral("WI"));
  EXPECT_EQ(map->mapImage(), before);
}

TEST_F(MapWindowsTest, ViewsFillTheirDistrictsAndALoggedQsoReturnsToTheNormalView) {
  Log(QStringLiteral("OE6AAA"), 30, QStringLiteral("GS")); // 30 m only
  Log(QStringLiteral("OE1AAA"), 30, QStringLiteral("ES")); // 30 m and 80 m
  Log(QStringLiteral("OE1BBB"), 80, QStringLiteral("ES"));
  Log(QStringLiteral("OE9AAA"), 40, QStringLiteral("BZ"));
  BZKarte* map = open<BZKarte>();
  const QRgb white = qRgb(255, 255, 255);
  // One row per view, giving the expected GS, ES and BZ pixels. For example, view 4 paints GS and
  // ES in the 30 m colour because both were worked on 30 m, while view 5 paints only ES, in the
  // 30/80 m colour, since ES alone has both 30 m and 80 m.
  const struct {
    int view;
    QRgb gs, es, bz;
  } views[] = {
      {1, white, white, Pixel(k40)},      {2, white, Pixel(k80), white},   {3, white, white, white},
      {4, Pixel(k30), Pixel(k30), white}, {5, white, Pixel(k3080), white}, {6, white, white, Pixel(k40)},
      {7, white, white, white},           {8, Pixel(k30), white, white},
  };
  for (const auto& v : views) {
    map->selectView(v.view);
    EXPECT_EQ(map->selectedView(), v.view);
    EXPECT_EQ(At(map->mapImage(), District("GS")), v.gs) << "view " << v.view;
    EXPECT_EQ(At(map->mapImage(), District("ES")), v.es) << "view " << v.view;
    EXPECT_EQ(At(map->mapImage(), District("BZ")), v.bz) << "view " << v.view;
  }
  // A QSO while a view is shown: full repaint in the normal view.
  Log(QStringLiteral("OE5AAA"), 40, QStringLiteral("SL"));
  // A fill while a view is selected does not paint in place. It requests a full refresh, and once
  // that has run the selection is back at -1 (the normal view), with GS white again.
  map->Fuellen(QStringLiteral("SL"));
  EXPECT_TRUE(map->refreshPending());
  Settle(map);
  EXPECT_EQ(map->selectedView(), -1);
  EXPECT_EQ(At(map->mapImage(), District("SL")), Pixel(k40));
  EXPECT_EQ(At(map->mapImage(), District("ES")), Pixel(k80));
  EXPECT_EQ(At(map->mapImage(), District("GS")), white);
  // View 0 is the normal view, by a repaint.
  map->selectView(4);
  // Starting from view 4, so the repaint has to clear the 30 m fill of GS.
  map->selectView(0);
  Settle(map);
  EXPECT_EQ(map->selectedView(), -1);
  EXPECT_EQ(At(map->mapImage(), District("GS")), white);
}

TEST_F(MapWindowsTest, HalfSizeAndFullSize) {
  BZKarte* map = open<BZKarte>();
  const QSize full = map->mapImage().size();
  auto* panel = map->findChild<QWidget*>(QStringLiteral("panel"));
  auto* fullButton = map->findChild<QPushButton*>(QStringLiteral("fullSizeButton"));
  ASSERT_TRUE(panel && fullButton);
  // The half-size check box hides the panel and shows the full-size button, and the shown copy
  // takes half the width and height.
  map->findChild<QCheckBox*>(QStringLiteral("halfSize"))->click();
  EXPECT_TRUE(map->halfSize());
  EXPECT_EQ(map->shownImage().size(), full / 2);
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(fullButton->isHidden());
  // Filling while half size updates the half-size copy.
  Log(QStringLiteral("OE9AAA"), 40, QStringLiteral("WI"));
  map->Fuellen(QStringLiteral("WI"));
  const DistrictEntry& wi = District("WI");
  // Coordinates are halved with integer division. A district at (301, 200), for example, is
  // checked at (150, 100) in the half-size copy.
  EXPECT_EQ(At(map->shownImage(), QPoint(wi.MapX / 2, wi.MapY / 2)), Pixel(k40));
  fullButton->click();
  EXPECT_FALSE(map->halfSize());
  EXPECT_EQ(map->shownImage().size(), full);
  EXPECT_FALSE(panel->isHidden());
  EXPECT_TRUE(fullButton->isHidden());
}

TEST_F(MapWindowsTest, MissingMapGivesAMessageAndAnEmptyWindow) {
  // Without the picture, opening the map must show the message once and leave the image null.
  QFile::remove(s.folders.dataFolder + QStringLiteral("BZ_Karte.gif"));
  ls.prompter.expectContaining(QStringLiteral("fehlt oder kann nicht gelesen werden"), Answer::Ok);
  BZKarte* map = open<BZKarte>();
  EXPECT_TRUE(map->mapImage().isNull());
  // Further repaints and fills stay quiet.
  Log(QStringLiteral("OE9AAA"), 40, QStringLiteral("WI"));
  // Fill, refresh request and view change all run on a null image and must bring no further
  // message.
  map->Fuellen(QStringLiteral("WI"));
  map->requestRefresh();
  Settle(map);
  map->selectView(3);
  EXPECT_TRUE(map->mapImage().isNull());

  // A file that is not a picture is the same.
  QFile f(s.folders.dataFolder + QStringLiteral("BZ_Karte.gif"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("GIF89a kaputt");
  f.close();
  ls.prompter.expectContaining(QStringLiteral("fehlt oder kann nicht gelesen werden"), Answer::Ok);
  BZKarte* second = open<BZKarte>();
  EXPECT_TRUE(second->mapImage().isNull());

  // A map cut short would show its upper part, and a fill would run into the
  // rest: it is unreadable too.
  QFile shipped(kData + QStringLiteral("BZ_Karte.gif"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray whole = shipped.readAll();
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Only the first half of the shipped file is written, so the truncated picture must count as
  // unreadable too.
  f.write(whole.left(whole.size() / 2));
  f.close();
  ls.prompter.expectContaining(QStringLiteral("fehlt oder kann nicht gelesen werden"), Answer::Ok);
  BZKarte* third = open<BZKarte>();
  EXPECT_TRUE(third->mapImage().isNull());
}

// A window manager may narrow the window below what its layout asks for (no
// manager at all under Xvfb does): the colour buttons keep their captions whole.
TEST_F(MapWindowsTest, ANarrowedMapWindowKeepsTheColourCaptionsWhole) {
  BZKarte* map = open<BZKarte>();
  // Lifting the layout constraint and the minimum size lets the resize to 150 px actually take
  // effect, standing in for a window manager that narrows the window.
  map->layout()->setSizeConstraint(QLayout::SetNoConstraint);
  map->setMinimumSize(0, 0);
  map->resize(150, map->height());
  QApplication::processEvents();
  ASSERT_EQ(map->width(), 150);
  QWidget* bar = map->findChild<QWidget*>(QStringLiteral("bar"));
  ASSERT_NE(bar, nullptr);
  const auto buttons = map->findChildren<ColourButton*>();
  // One colour button per band colour key. Each one must keep at least its size hint and must not
  // overlap the half-size box or the view combo.
  ASSERT_EQ(buttons.size(), kBandColourKeyCount);
  for (ColourButton* b : buttons) {
    SCOPED_TRACE(b->text().toStdString());
    EXPECT_GE(b->width(), b->sizeHint().width());
    // Nothing of the bar lies over it.
    const QRect onBar(b->mapTo(bar, QPoint(0, 0)), b->size());
    for (QWidget* other : {static_cast<QWidget*>(map->findChild<QCheckBox*>(QStringLiteral("halfSize"))),
                           static_cast<QWidget*>(map->findChild<QComboBox*>(QStringLiteral("views")))})
      EXPECT_FALSE(onBar.intersects(QRect(other->mapTo(bar, QPoint(0, 0)), other->size())));
  }
}

TEST_F(MapWindowsTest, MultiplierTableAgreesWithTheTallies) {
  Log(QStringLiteral("OE1AAA"), 40, QStringLiteral("ES"));
  Log(QStringLiteral("OEXAB"), 80, QStringLiteral("WI"));
  Log(QStringLiteral("OE6AAA"), 30, QStringLiteral("GS"));
  GridKarte* grid = open<GridKarte>();
  EXPECT_EQ(grid->windowTitle(), QStringLiteral("Multiplikatoren-Tabelle"));
  EXPECT_TRUE(s.windows.isOpen(WindowId::GridKarte));
  auto* districts = grid->findChild<QTableWidget*>(QStringLiteral("districtGrid"));
  auto* states = grid->findChild<QTableWidget*>(QStringLiteral("stateGrid"));
  auto* prefixes = grid->findChild<QTableWidget*>(QStringLiteral("prefixGrid"));
  ASSERT_TRUE(districts && states && prefixes);
  // Ten rows of ten hold all 94 districts.
  EXPECT_EQ(districts->rowCount(), 10); // 94 districts
  EXPECT_EQ(districts->columnCount(), 10);
  auto cell = [&](const char* code) {
    const int i = s.districts.DistrictIndex(QString::fromLatin1(code)) - 1;
    return districts->item(i / 10, i % 10);
  };
  EXPECT_EQ(cell("ES")->text(), QStringLiteral("ES"));
  EXPECT_EQ(cell("ES")->background().color(), QColor(Pixel(k40)));
  EXPECT_EQ(cell("WI")->background().color(), QColor(Pixel(k80)));
  EXPECT_EQ(cell("GS")->background().style(), Qt::NoBrush);
  // Zero-based cell 94 (row 9, column 4) lies one past the last district, which is index 93, so it
  // shows no text.
  EXPECT_EQ(districts->item(9, 4)->text(), QString()); // beyond district 94
  EXPECT_EQ(states->item(0, 0)->text(), QStringLiteral("OE1"));
  EXPECT_EQ(states->item(0, 0)->background().color(), QColor(Pixel(k40)));
  // OE6 was worked only on 30 m, so its state cell stays unpainted, just as GS in the district
  // grid.
  EXPECT_EQ(states->item(0, 5)->background().style(), Qt::NoBrush); // OE6 only on 30 m
  EXPECT_EQ(prefixes->item(0, 0)->text(), QStringLiteral("OEX"));
  EXPECT_EQ(prefixes->item(0, 0)->background().color(), QColor(Pixel(k80)));
  EXPECT_EQ(prefixes->toolTip(), QStringLiteral("Gearbeitet Staatsfunkstellenprefix"));

  // Acceptance paints one QSO's cells.
  Log(QStringLiteral("OE1BBB"), 80, QStringLiteral("ES"));
  // Repaints only this QSO's cells: the ES district cell and the OE1 state cell both change to the
  // 40/80 m colour.
  grid->GridCellColor(QStringLiteral("ES"), 1, QString());
  EXPECT_EQ(cell("ES")->background().color(), QColor(Pixel(k4080)));
  EXPECT_EQ(states->item(0, 0)->background().color(), QColor(Pixel(k4080)));
}

TEST_F(MapWindowsTest, AColourChosenInOneWindowReachesTheOthers) {
  Log(QStringLiteral("OE1AAA"), 40, QStringLiteral("ES"));
  GridKarte* grid = open<GridKarte>();
  BZKarte* map = open<BZKarte>();
  Statistik* result = new Statistik(s);
  windows.emplace_back(result);
  result->show();

  // Black is refused everywhere and changes nothing.
  ls.prompter.expectColour(0).expect(QStringLiteral("Die Farbe schwarz ist nicht möglich!"), Answer::Ok,
                                     Icon::Information, Buttons::Ok);
  grid->findChild<QPushButton*>(QStringLiteral("colour40mFarbe"))->click();
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Farben"), QStringLiteral("40mFarbe")), k40);

  // The colour dialog answers 0xRRGGBB; the settings hold red in the lowest byte.
  ls.prompter.expectColour(0x804020);
  grid->findChild<QPushButton*>(QStringLiteral("colour40mFarbe"))->click();
  // The dialog's 0x804020 is stored with its bytes swapped as 0x204080. The map, which has its own
  // button, takes the new colour too, and both windows request a repaint.
  EXPECT_EQ(ls.setting(QStringLiteral("Farben"), QStringLiteral("40mFarbe")), QString::number(0x204080));
  EXPECT_EQ(map->bandColour(BandColourKey::Band40), QColor(0x80, 0x40, 0x20));
  EXPECT_TRUE(grid->refreshPending());
  EXPECT_TRUE(map->refreshPending());
  Settle(grid);
  Settle(map);
  EXPECT_EQ(At(map->mapImage(), District("ES")), qRgb(0x80, 0x40, 0x20));
  const int es = s.districts.DistrictIndex(QStringLiteral("ES")) - 1;
  EXPECT_EQ(
      grid->findChild<QTableWidget*>(QStringLiteral("districtGrid"))->item(es / 10, es % 10)->background().color(),
      QColor(0x80, 0x40, 0x20));

  // The map's 30/80 m button changes only itself and its setting.
  ls.prompter.expectColour(0x112233);
  // The 30/80 m answer 0x112233 is stored as 0x332211, but neither window is left with a refresh
  // pending.
  map->findChild<QPushButton*>(QStringLiteral("colour3080mFarbe"))->click();
  EXPECT_EQ(s.settings.ReadNumber(QStringLiteral("Farben"), QStringLiteral("3080mFarbe")), 0x332211);
  EXPECT_FALSE(map->refreshPending());
  EXPECT_FALSE(grid->refreshPending());
}

TEST_F(MapWindowsTest, ButtonsWithoutAColourShowTheButtonFace) {
  // A stored value of 0 counts as no colour, so the button shows the palette's button face. The
  // other bands keep their colours.
  s.settings.WriteText(QStringLiteral("Farben"), QStringLiteral("80mFarbe"), QStringLiteral("0"));
  GridKarte* grid = open<GridKarte>();
  EXPECT_EQ(grid->bandColour(BandColourKey::Band80), grid->palette().color(QPalette::Button));
  EXPECT_EQ(grid->bandColour(BandColourKey::Band40), QColor(Pixel(k40)));
}

TEST_F(MapWindowsTest, MapPrintsAsPdfWithoutAPrinter) {
  Log(QStringLiteral("OE1AAA"), 40, QStringLiteral("ES"));
  BZKarte* map = open<BZKarte>();
  QStringList opened;
  // The hook records every path the window would open, so the test can read the PDF back.
  map->setOpenFile([&](const QString& p) { opened << p; });
  ls.prompter.expect(QStringLiteral("Soll die aktuelle Karte auf dem Standarddrucker ausgegeben werden?"),
                     Answer::Cancel, Icon::Question, Buttons::OkCancel);
  // Cancelling the print question must write and open nothing.
  map->findChild<QPushButton*>(QStringLiteral("printButton"))->click();
  EXPECT_TRUE(opened.isEmpty());

  // With view 4 selected, the printed page must carry the caption of that view.
  map->selectView(4);
  ls.prompter.expect(QStringLiteral("Soll die aktuelle Karte auf dem Standarddrucker ausgegeben werden?"), Answer::Ok)
      .expectContaining(QStringLiteral("Bezirkskarte.pdf"), Answer::Ok);
  map->printMap();
  ASSERT_EQ(opened.size(), 1);
  // The PDF is written into the tmp folder under a fixed name, and a second prompt names that
  // file.
  EXPECT_EQ(opened[0], s.folders.tmpFolder + QStringLiteral("Bezirkskarte.pdf"));
  const QStringList pages = PdfPages(opened[0]);
  ASSERT_EQ(pages.size(), 1);
  EXPECT_TRUE(pages[0].contains(QStringLiteral("alle 30m Bezirke")));
}

TEST_F(MapWindowsTest, DistrictListShowsTwoColumnsAndPrints) {
  auto* list = new BezirkeListe(s);
  windows.emplace_back(list);
  list->show();
  EXPECT_EQ(list->windowTitle(), QStringLiteral("Bezirke Liste"));
  const QImage page = list->pageImage();
  // The page image has the A4 aspect ratio of 297 by 210.
  EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.01);

  QStringList opened;
  list->setOpenFile([&](const QString& p) { opened << p; });
  ls.prompter
      .expect(QStringLiteral("Soll die Liste auf dem Standarddrucker ausgegeben werden?"), Answer::Ok, Icon::Question,
              Buttons::OkCancel)
      .expectContaining(QStringLiteral("Bezirkeliste.pdf"), Answer::Ok);
  list->printList();
  ASSERT_EQ(opened.size(), 1);
  const QStringList pages = PdfPages(opened[0]);
  ASSERT_EQ(pages.size(), 1);
  const QStringList lines = pages[0].split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_GE(lines.size(), 54);
  EXPECT_EQ(lines[0].trimmed(), QStringLiteral("Bezirkeliste"));
  auto entry = [&](int i) { return DistrictListEntry(s.districts[i]); };
  // Line k: district k on the left and k + 53 on the right, up to 94.
  for (int k : {1, 2, 41}) {
    const QString line = lines[k].simplified();
    EXPECT_EQ(line, (entry(k) + QLatin1Char(' ') + entry(k + 53)).simplified()) << k;
  }
  EXPECT_EQ(lines[42].simplified(), entry(42).simplified());
  EXPECT_EQ(lines[53].simplified(), entry(53).simplified());
}
