// The map, the multiplier table, the district list and "Log Drucken" in the
// real main window: menu entries, acceptance hooks and refresh requests.
#include "core/logfile.h"
#include "entry/ui/hauptform.h"
#include "logmgmt/ui/logmgmtextension.h"
#include "scoring/mapcolours.h"
#include "scoring/ui/bezirkeliste.h"
#include "scoring/ui/bzkarte.h"
#include "scoring/ui/districtmap.h"
#include "scoring/ui/gridkarte.h"
#include "scoring/ui/scoringextension.h"
#include "session/session.h"
#include "support/fakeclock.h"
#include "support/fixtures.h"
#include "support/scriptedprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Drives the real HauptForm with the scoring and log-management extensions attached, and checks
// that its menu entries open the district map (BZKarte), the multiplier table (GridKarte) and the
// district list, and that accepted QSOs and log reloads reach those windows. Each test first calls
// start, which writes a log under the temporary home, lets the form pick that log through its
// chooseLog service and runs startUp. open then triggers a menu action and waits out the window's
// pending refresh. The pixel and cell checks compare against the three distinct band colours
// stored in the constructor, after ColourValuePixel has turned each one into a QRgb.
constexpr int k40 = 0x0000FF, k80 = 0x00FF00, k4080 = 0xFF0000;

// Members are built in declaration order, so prompter and clock exist before the Session that
// takes them. They are destroyed in reverse order, so form goes before the extensions it attached
// and before the session.
struct MapExtensionTest : ::testing::Test {
  TempFolder home;
  ScriptedPrompter prompter;
  FakeClock clock{QDateTime(QDate(2026, 5, 1), QTime(6, 0))};
  Session s{prompter, clock};
  ScoringExtension scoring;
  LogMgmtExtension logmgmt;
  std::unique_ptr<HauptForm> form;

  // Prepares everything the form reads at startUp: the logs and tmp folders, the shipped district
  // file and map picture copied to the places the session looks for them, and the settings values.
  // This runs before start creates the form.
  MapExtensionTest() {
    s.setProgramPath(QStringLiteral("/opt/VelkaKDRZ/VelkaKDRZ"), home.path());
    QDir().mkpath(s.folders.logsFolder);
    QDir().mkpath(s.folders.tmpFolder);
    QFile::copy(QStringLiteral(VK_SOURCE_DIR "/data/bez_koord.txt"), s.folders.districtFile());
    QFile::copy(QStringLiteral(VK_SOURCE_DIR "/data/BZ_Karte.gif"), MapFilePath(s.folders));
    s.settings.WriteText(QStringLiteral("Einstellungen"), QStringLiteral("ZeitPM"), QStringLiteral("12"));
    StoreBandColour(s.settings, BandColourKey::Band40, k40);
    StoreBandColour(s.settings, BandColourKey::Band80, k80);
    StoreBandColour(s.settings, BandColourKey::Band4080, k4080);
  }
  // form is still null when a test fails before start, hence the check.
  ~MapExtensionTest() override {
    if (form)
      form->close();
  }

  // The log is written with BuildLogText under Logs/t.VKDRZ, and chooseLog answers that same name,
  // so startUp opens it without asking. A failing ASSERT_TRUE here returns only from start, so the
  // tests assert on the windows they open afterwards.
  void start(const QList<QsoRecord>& records) {
    LogStore log;
    log.Header = Header(QStringLiteral("OE3ABC"));
    for (const QsoRecord& r : records)
      log.Records.push_back(r);
    home.writeText(QStringLiteral("VelkaKDRZ/Logs/t.VKDRZ"), BuildLogText(log, true));
    HauptForm::Services services;
    services.chooseLog = [](HauptForm&) { return std::optional<QString>(QStringLiteral("t.VKDRZ")); };
    form = std::make_unique<HauptForm>(s, services);
    form->attach(scoring);
    form->attach(logmgmt);
    ASSERT_TRUE(form->startUp());
    // Makes the form the active window, so the simulated key clicks in logQso reach its fields.
    QApplication::setActiveWindow(form.get());
  }

  // Takes the window id from the type: BZKarte gives WindowId::BZKarte, and any other type gives
  // WindowId::GridKarte, so only these two windows can be opened this way. EXPECT is used instead
  // of ASSERT so that a missing window yields nullptr, which the caller asserts on.
  template <typename W> W* open(const char* caption) {
    QAction* toggle = form->menuAction(QString::fromUtf8(caption));
    EXPECT_TRUE(toggle && toggle->isEnabled()) << caption;
    if (!toggle)
      return nullptr;
    toggle->trigger();
    auto* w =
        qobject_cast<W*>(form->host().window(std::is_same_v<W, BZKarte> ? WindowId::BZKarte : WindowId::GridKarte));
    EXPECT_NE(w, nullptr) << caption;
    settle(w);
    return w;
  }
  // Polls at most 200 times with 2 ms waits and stops as soon as no refresh is pending. A null
  // window is passed over.
  template <typename W> static void settle(W* w) {
    for (int i = 0; w && i < 200 && w->refreshPending(); ++i)
      QTest::qWait(2);
  }

  // Goes through the real entry path: the band is picked by index, the call is typed, the district
  // is set as combo edit text, and Return accepts the QSO. The test passes index 1 for its 80 m
  // QSOs.
  void logQso(int bandIndex, const QString& call, const QString& district) {
    form->host().chooseBand(bandIndex);
    auto* callField = qobject_cast<QLineEdit*>(form->field(EntryField::Call));
    callField->clear();
    callField->setFocus();
    QTest::keyClicks(callField, call);
    qobject_cast<QComboBox*>(form->field(EntryField::District))->setEditText(district);
    QTest::keyClick(callField, Qt::Key_Return);
  }

  // The alpha byte is forced to 0xFF so the comparison with the opaque ColourValuePixel values
  // does not depend on the image's alpha channel.
  QRgb mapPixel(BZKarte* map, const char* code) {
    const DistrictEntry& d = s.districts[s.districts.DistrictIndex(QString::fromLatin1(code))];
    return map->mapImage().pixel(d.MapX, d.MapY) | 0xFF000000u;
  }
  // DistrictIndex is one-based here, and the grid holds ten districts per row. For example, index
  // 25 gives i = 24, which is row 2, column 4.
  QColor gridCell(GridKarte* grid, const char* code) {
    const int i = s.districts.DistrictIndex(QString::fromLatin1(code)) - 1;
    return grid->findChild<QTableWidget*>(QStringLiteral("districtGrid"))->item(i / 10, i % 10)->background().color();
  }
};

} // namespace

TEST_F(MapExtensionTest, AnAcceptedQsoFillsTheMapAndTheTableAtOnce) {
  start({Qso("OE3AAA", 40, "AM", "05:00:00"), Qso("OE9AAA", 80, "WI", "05:01:00")});
  BZKarte* map = open<BZKarte>("Bezirke &Karte");
  GridKarte* grid = open<GridKarte>("Multiplikatoren &Tabelle");
  ASSERT_TRUE(map && grid);
  EXPECT_EQ(form->menuAction(QStringLiteral("Bezirke &Karte"))->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(form->menuAction(QStringLiteral("Multiplikatoren &Tabelle"))->shortcut(), QKeySequence(Qt::Key_F6));
  // AM was worked only on 40 m in the starting log, so its map pixel carries the 40 m colour.
  EXPECT_EQ(mapPixel(map, "AM"), ColourValuePixel(k40));
  EXPECT_EQ(gridCell(grid, "WI"), QColor(ColourValuePixel(k80)));

  // One QSO on 80 m in the district worked on 40 m: 40/80 m at once, no repaint needed.
  logQso(1, QStringLiteral("OE3BBB"), QStringLiteral("AM"));
  // A third record shows that the Return press really accepted the QSO.
  ASSERT_EQ(s.store.Records.size(), 3u);
  // No pending refresh means the acceptance hook filled the district directly, without a full
  // repaint.
  EXPECT_FALSE(map->refreshPending());
  EXPECT_EQ(mapPixel(map, "AM"), ColourValuePixel(k4080));
  EXPECT_EQ(gridCell(grid, "AM"), QColor(ColourValuePixel(k4080)));

  // A state station on 80 m: its prefix in the table.
  logQso(1, QStringLiteral("OEXAB"), QStringLiteral("GS"));
  EXPECT_EQ(grid->findChild<QTableWidget*>(QStringLiteral("prefixGrid"))->item(0, 0)->text(), QStringLiteral("OEX"));
  EXPECT_EQ(mapPixel(map, "GS"), ColourValuePixel(k80));

  // A reload of the log (as after opening it again) repaints both windows whole.
  s.store.Records.pop_back();
  form->host().logReloaded();
  EXPECT_TRUE(map->refreshPending());
  EXPECT_TRUE(grid->refreshPending());
  settle(map);
  settle(grid);
  EXPECT_EQ(mapPixel(map, "GS"), qRgb(255, 255, 255));
  EXPECT_TRUE(grid->findChild<QTableWidget*>(QStringLiteral("prefixGrid"))->item(0, 0)->text().isEmpty());
}

TEST_F(MapExtensionTest, DistrictListAndLogPrintingFromTheMenus) {
  start({Qso("OE3AAA", 40, "AM", "05:00:00")});
  QAction* list = form->menuAction(QStringLiteral("&Bezirke Liste"));
  ASSERT_TRUE(list && list->isEnabled());
  list->trigger();
  BezirkeListe* shown = form->findChild<BezirkeListe*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  // Triggering the list action again must reuse the open list window, as the count of one checks.
  list->trigger(); // no second window
  EXPECT_EQ(form->findChildren<BezirkeListe*>().size(), 1);
  shown->close();

  QAction* print = form->menuAction(QStringLiteral("Log &Drucken"));
  ASSERT_TRUE(print && print->isEnabled());
  // Cancelling the print question is enough here. allShown confirms that the question actually
  // came up.
  prompter.expectContaining(QStringLiteral("Soll das aktuelle Log"), Answer::Cancel);
  print->trigger();
  EXPECT_TRUE(prompter.allShown());
}
