// "Log Drucken" through to the PDF that replaces a missing printer.
#include "core/logrows.h"
#include "logmgmt/ui/logprint_ui.h"
#include "support/logsession.h"
#include "support/pdftext.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vk;
using namespace vk::test;

namespace {

// Fixture for a log named OE3XYZ.VKDRZ with home district AM; the open function records the paths
// it is given instead of launching a viewer.
struct LogPrintTest : ::testing::Test {
  LogSession ls;
  Session& s = ls.session;
  QStringList opened;
  OpenFileFn open = [this](const QString& p) { opened << p; };

  void SetUp() override {
    s.CurrentLogName = QStringLiteral("OE3XYZ.VKDRZ");
    s.store.Header = Header(QStringLiteral("OE3XYZ"));
    s.store.Header.MyBz = QStringLiteral("AM");
  }
  // Calls run OE1A000 upward; every record with i % 3 == 2 is on 30 and the rest on 80; minutes
  // are i % 60; record 1 is marked as a dupe.
  void fill(int n) {
    for (int i = 0; i < n; ++i) {
      QsoRecord r = Qso(QStringLiteral("OE1A%1").arg(i, 3, 10, QLatin1Char('0')), i % 3 == 2 ? 30 : 80,
                        QStringLiteral("WI"), QStringLiteral("05:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')));
      r.Note = QStringLiteral("Nr %1").arg(i);
      if (i == 1)
        r.Status = kStatusDupe;
      s.store.Records.push_back(r);
    }
  }
};

const QString kQuestion = QStringLiteral("Soll das aktuelle Log auf dem Standarddrucker ausgegeben werden?\n\n"
                                         "Das Log kann vor dem Drucken durch einen Rechtsklick auf die Tabelle "
                                         "verschieden sortiert werden.\n\nDer Ausdruck erfolgt in der aktuellen "
                                         "Sortierung!");

} // namespace

// An empty order only shows the "no entries" notice; with three records, Cancel at the question
// also returns Cancelled and opens nothing.
TEST_F(LogPrintTest, EmptyLogPrintsNothing) {
  ls.prompter.expect(QStringLiteral("Es sind keine Logeinträge zum Drucken vorhanden!"), Answer::Ok, Icon::Information,
                     Buttons::Ok);
  EXPECT_EQ(LogDrucken(s, {}, open), PrintOutcome::Cancelled);
  EXPECT_TRUE(opened.isEmpty());

  fill(3);
  ls.prompter.expect(kQuestion, Answer::Cancel, Icon::Question, Buttons::OkCancel);
  EXPECT_EQ(LogDrucken(s, FileOrder(s.store), open), PrintOutcome::Cancelled);
  EXPECT_TRUE(opened.isEmpty());
}

// With no printer the 300 records go to a PDF named after the log, without the .VKDRZ ending, in
// the temp folder; busyDepth must be back to 0 afterwards.
TEST_F(LogPrintTest, ManyQsosGivePagesWithHeadersInTheGridsOrder) {
  fill(300);
  // The grid sorted the other way round.
  std::vector<int> order = FileOrder(s.store);
  std::reverse(order.begin(), order.end());
  ls.prompter.expect(kQuestion, Answer::Ok).expectContaining(QStringLiteral("kein Drucker"), Answer::Ok);
  EXPECT_EQ(LogDrucken(s, order, open), PrintOutcome::SavedAsPdf);
  EXPECT_EQ(ls.prompter.busyDepth, 0);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], s.folders.tmpFolder + QStringLiteral("OE3XYZ.pdf"));

  // Liberation Mono 8 pt: 4.8 pt per character.
  const QStringList pages = PdfPages(opened[0], 4.8);
  ASSERT_GE(pages.size(), 3);
  QStringList printed;
  for (int p = 0; p < pages.size(); ++p) {
    const QStringList lines = pages[p].split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0].trimmed(), QStringLiteral("<Seite %1>").arg(p + 1));
    // Centred: about as many blanks before the label as the rule is long, less the label, halved.
    const int ruleLength = int(lines[3].trimmed().size());
    const int indent = int(lines[0].indexOf(QLatin1Char('<')));
    EXPECT_NEAR(indent, (ruleLength - int(lines[0].trimmed().size())) / 2, 2);
    EXPECT_TRUE(lines[1].trimmed().isEmpty());
    EXPECT_EQ(lines[2].toStdString(),
              "  Datum    Zeit  Band  QRG  Mode Rufzeichen    RSTs RSTe BZ QSL Dupe MyBZ OpCall        Notiz");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^-{90,}$")).match(lines[3]).hasMatch()) << lines[3].toStdString();
    for (int i = 4; i < lines.size(); ++i)
      if (!lines[i].trimmed().isEmpty())
        printed << lines[i];
  }
  // Each record must appear exactly once across all pages.
  ASSERT_EQ(printed.size(), 300);
  // The last record first; every line laid out as the listing says.
  const QString first = LogPrintLine(PrintRowFromRecord(s.store.Records[299]), QStringLiteral("AM"), 200);
  EXPECT_EQ(printed[0].toStdString(), first.toStdString());
  // In reversed order record 299 comes first; 299 % 3 == 2, so it is on 30m, shown as 10100.
  EXPECT_TRUE(printed[0].contains(QStringLiteral("30m  10100  CW  OE1A299 ")));
  EXPECT_TRUE(printed[299].contains(QStringLiteral("OE1A000")));
  // Record 1, the dupe, lands at index 298 when reversed, and record 2 at index 297 shows no Dupe
  // mark.
  EXPECT_TRUE(printed[298].contains(QStringLiteral("0  Dupe  AM  OE0AAA")));
  EXPECT_TRUE(printed[297].contains(QStringLiteral("0        AM  OE0AAA")));
}

// Without a PDF viewer the message says where the PDF was written, and does not
// promise to open it.
TEST_F(LogPrintTest, WithoutAPdfViewerTheMessageNamesTheFile) {
  fill(3);
  const QString pdf = s.folders.tmpFolder + QStringLiteral("OE3XYZ.pdf");
  ls.prompter.expect(kQuestion, Answer::Ok)
      .expect(QStringLiteral("Es ist kein Drucker eingerichtet.\n\nDer Ausdruck wurde als PDF-Datei gespeichert:\n") +
                  pdf +
                  QStringLiteral("\n\nEs ist kein Programm zum Anzeigen von PDF-Dateien eingerichtet. Die Datei kann "
                                 "mit einem PDF-Anzeigeprogramm geöffnet, gedruckt oder versendet werden."),
              Answer::Ok, Icon::Information, Buttons::Ok);
  EXPECT_EQ(LogDrucken(s, FileOrder(s.store), OpenFileFn{}), PrintOutcome::SavedAsPdf);
  EXPECT_TRUE(ls.prompter.allShown());
  EXPECT_TRUE(IsWholePdf(ReadBytes(pdf)));
}
