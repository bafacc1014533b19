/*
 * Drives the ADIF import window as a real shown window. The fixture writes a log holding one QSO,
 * OE1OLD in district AA, and a district list of AA and BB. It also writes an ADIF file of three
 * records: a new one, one with the unknown district ZZ, and one that is already in the log. open()
 * scripts the file dialog's answer, builds the window and waits until it is shown and active,
 * because the focus and key tests need an active window. Tests press buttons by object name, then
 * check the mapping lists, the summary question, the records and log file after import, and the
 * preview table of refused or changed records.
 */
#include "core/logfile.h"
#include "exchange/adif.h"
#include "exchange/ui/adifimportwindow.h"
#include "support/logsession.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Builds one ADIF record of ten fields, ended by <EOR> and CRLF; only the call, state and time
// vary.
QString Rec(const QString& call, const QString& state, const QString& time) {
  QString s;
  const std::pair<const char*, QString> fields[] = {
      {"QSO_DATE", "20260501"}, {"TIME_ON", time}, {"CALL", call}, {"RST_SENT", "599"}, {"RST_RCVD", "599"},
      {"STATE", state},         {"FREQ", "3.520"}, {"MODE", "CW"}, {"BAND", "80m"},     {"OPERATOR", "OE0AAA"}};
  for (const auto& [n, v] : fields)
    s += AdifField(QString::fromLatin1(n), v);
  return s + QStringLiteral("<EOR>\r\n");
}

struct AdifImportWindowTest : ::testing::Test {
  LogSession t;
  QString adif;
  // Counts calls of the callback the window gets for a changed log.
  int logChanged = 0;
  std::unique_ptr<ADIFImport> w;

  void SetUp() override {
    Session& s = t.session;
    for (const char* code : {"AA", "BB"}) {
      DistrictEntry e;
      e.Code = QString::fromLatin1(code);
      e.State = 1;
      s.districts.add(e);
    }
    // The list is finished only after every entry has been added.
    s.districts.finish();
    s.CurrentLogName = QStringLiteral("t.VKDRZ");
    // OE1OLD on 80m in AA at 06:15 is the QSO that the third ADIF record (0615) repeats.
    t.writeLog(s.CurrentLogName, Header(), {Qso("OE1OLD", 80, "AA", "06:15:00")});
    ASSERT_EQ(ReadLogFile(s.store, s.currentLogPath(), t.prompter, s.seps), ReadResult::Loaded);
    ASSERT_TRUE(Recount(s.store, s.tally, s.districts, t.prompter));
    // The ADIF file holds OE3NEW/BB (new), OE5BAD/ZZ (ZZ is not in the list) and OE1OLD/AA/0615
    // (already in the log). Its header ends with a lower-case <eoh>.
    adif = t.dir.writeText(QStringLiteral("in.adi"), QStringLiteral("<ADIF_VER:5>3.1.4\r\n<eoh>\r\n") +
                                                         Rec("OE3NEW", "BB", "0700") + Rec("OE5BAD", "ZZ", "0700") +
                                                         Rec("OE1OLD", "AA", "0615"));
  }

  void open() {
    t.prompter.expectOpenFile(adif);
    w = std::make_unique<ADIFImport>(t.session, [this] { ++logChanged; });
    w->show();
    // Key clicks and focus checks need the window exposed and active before the tests touch it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QCoreApplication::processEvents();
  }
  template <typename T> T* child(const QString& name) const {
    T* c = w->findChild<T*>(name);
    // A missing child is reported with its name, but null is still returned, so the calling line
    // then fails.
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
  }
  void click(const QString& name) { QTest::mouseClick(child<QPushButton>(name), Qt::LeftButton); }
};

} // namespace

TEST_F(AdifImportWindowTest, OpensWithTheFileAndImportsIntoTheLog) {
  open();
  // Text1 shows the path of the file that was opened.
  EXPECT_EQ(child<QLineEdit>("Text1")->text(), adif);
  EXPECT_TRUE(child<QPushButton>("Command11")->isEnabled());
  // The lists start with matching ADIF field names; there is none for the dupe mapping.
  EXPECT_EQ(w->mappingCombo(kMapCall)->currentText(), "CALL");
  EXPECT_EQ(w->mappingCombo(kMapBezirk)->currentText(), "STATE");
  EXPECT_EQ(w->mappingCombo(kMapDupe)->currentText(), "");
  // Ten field names from the file plus the empty entry.
  EXPECT_EQ(w->mappingCombo(kMapNotiz)->count(), 11); // ten names and the empty entry
  EXPECT_EQ(w->mappingCombo(kMapNotiz)->itemText(2), "CALL");

  // The counts follow from the three records: 1 to take over, 1 faulty (ZZ), 1 already in the log.
  t.prompter.expect("QSOs zum Übernehmen: 1, davon als DUPE markiert: 0\nFehlerhafte Datensätze: 1\n"
                    "Bereits im Log: 1\n\nSollen die QSOs in das Log übernommen werden?",
                    Answer::Yes, Icon::Question, Buttons::YesNo);
  t.prompter.expectContaining("1 QSOs wurden in das Log übernommen", Answer::Ok);
  // Command10 starts the import.
  click("Command10");
  EXPECT_EQ(logChanged, 1);
  ASSERT_EQ(t.session.store.Records.size(), 2u);
  EXPECT_EQ(t.session.store.Records[1].Call, "OE3NEW");
  // The log file on disk equals the store's bytes, so the import also saved the log.
  EXPECT_EQ(ReadBytes(t.session.currentLogPath()), t.session.store.LogBytes());

  QTableWidget* preview = w->preview();
  // Only the refused record is listed; the one already in the log is not.
  ASSERT_EQ(preview->rowCount(), 1);
  EXPECT_EQ(preview->horizontalHeaderItem(0)->text(), "Fehler");
  EXPECT_EQ(preview->item(0, 0)->text(), "Bezirk ungürlig");
  // Refused records are shown on red.
  EXPECT_EQ(preview->item(0, 0)->background().color(), QColor(255, 0, 0));
  EXPECT_EQ(preview->item(0, 3)->text(), "OE5BAD");
  EXPECT_EQ(w->flow().converted().size(), 1u);
}

TEST_F(AdifImportWindowTest, MappingTextsTemplatesAndAMissingMapping) {
  open();
  QComboBox* band = w->mappingCombo(kMapBand);
  // Leaving a list turns its text to upper case without blanks.
  band->setFocus();
  band->lineEdit()->selectAll();
  QTest::keyClicks(band->lineEdit(), " band ");
  QTest::keyClick(band->lineEdit(), Qt::Key_Tab);
  EXPECT_EQ(band->currentText(), "BAND");

  // Save2 stores the mapping as it is now; the changes below come after that.
  click("Save2");
  band->setEditText(QString());
  w->mappingCombo(kMapDupe)->setEditText(QStringLiteral("X"));
  // An empty Band mapping stops the import with this box, and nothing is imported.
  t.prompter.expect("Weise das ADIF-Feld für Band: zu.", Answer::Ok, Icon::Information);
  click("Command10");
  // Focus goes back to the Band list so the user can fill it in.
  EXPECT_TRUE(band->hasFocus() || QApplication::focusWidget() == band->lineEdit());
  EXPECT_EQ(t.session.store.Records.size(), 1u);
  EXPECT_EQ(logChanged, 0);

  // Load2 brings back the saved mapping: BAND again and an empty dupe mapping.
  click("Load2");
  EXPECT_EQ(band->currentText(), "BAND");
  EXPECT_EQ(w->mappingCombo(kMapDupe)->currentText(), "");
  // The saved mapping lives in section ADIF2 of the settings.
  EXPECT_EQ(t.session.settings.ReadSection(QStringLiteral("ADIF2")).value(1), "01BAND");

  // Another file name: the lists keep the names of the first.
  t.prompter.expectOpenFile(QString());
  // The new file dialog is cancelled with an empty name, and the lists keep the 11 entries of the
  // first file.
  click("Command1");
  EXPECT_EQ(w->mappingCombo(kMapCall)->count(), 11);
}

// The file vkdrz import is tested with: the same counts, the refused records
// in red and the one taken with its note cut in yellow.
TEST_F(AdifImportWindowTest, AForeignFileListsEveryBadRecordAndTheCutNote) {
  adif = TestData(QStringLiteral("adif/foreign.adi"));
  open();
  // 5 records taken, 14 refused and 1 note cut to 250 characters.
  t.prompter.expect(
      "QSOs zum Übernehmen: 5, davon als DUPE markiert: 0\nFehlerhafte Datensätze: 14\n"
      "Bereits im Log: 0\nNotiz auf 250 Zeichen gekürzt: 1\n\nSollen die QSOs in das Log übernommen werden?",
      Answer::Yes, Icon::Question, Buttons::YesNo);
  t.prompter.expectContaining("5 QSOs wurden in das Log übernommen", Answer::Ok);
  click("Command10");
  // The one QSO of the log plus the 5 imported.
  ASSERT_EQ(t.session.store.Records.size(), 6u);
  EXPECT_EQ(t.session.store.Records[1].Note, QStringLiteral("Grüße aus Wien"));
  QTableWidget* preview = w->preview();
  // 14 refused records plus the one with the cut note.
  ASSERT_EQ(preview->rowCount(), 15);
  EXPECT_EQ(preview->item(0, 0)->text(), QStringLiteral("Feldlänge von NOTES passt nicht zum Wert"));
  EXPECT_EQ(preview->item(13, 0)->background().color(), QColor(255, 0, 0));
  EXPECT_EQ(preview->item(14, 0)->text(), QStringLiteral("Notiz gekürzt"));
  // The record taken with a cut note is shown on yellow, after all the red rows.
  EXPECT_EQ(preview->item(14, 0)->background().color(), QColor(255, 255, 0));
}
