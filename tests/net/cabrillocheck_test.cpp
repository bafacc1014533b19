/*
 * Checks CabrilloCheck, which returns an empty string for an acceptable Cabrillo text and
 * otherwise one refusal message that wraps a single detail line. The first test starts from kValid
 * and breaks one thing per case with Replaced, expecting the detail of the check that fails. The
 * case numbers give the order the checks run in, so each case must keep every earlier check
 * passing. The second test shows that letter case is ignored and that only the first twenty QSO
 * lines are checked.
 */
#include "net/cabrillocheck.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace vk;

namespace {

// Baseline that passes every check; each case below changes one substring of it, so two QSO lines
// and one entry of each header are all a case has to work with.
const QString kValid = QStringLiteral("START-OF-LOG: 3.0\r\n"
                                      "CALLSIGN: OE3XYZ\r\n"
                                      "CATEGORY-OVERLAY: OM\r\n"
                                      "CATEGORY: LOW-POWER MIX\r\n"
                                      "LOCATION: BR\r\n"
                                      "QSO:  3700 PH 2026-05-01 0512 1 OE3XYZ        59  BR OE1ABC        59  WI\r\n"
                                      "QSO:  7012 CW 2026-05-01 1433 2 OE3XYZ        599 BR OE1ABC        599 WI\r\n"
                                      "END-OF-LOG:\r\n");

// QString::replace changes every occurrence, so replacing "QSO:" breaks both QSO lines at once,
// and a fragment such as "OVERLAY: OM" also matches inside "CATEGORY-OVERLAY: OM".
QString Replaced(const QString& from, const QString& to) {
  QString t = kValid;
  t.replace(from, to);
  return t;
}

// The detail sits between the fixed first line and the abort line; an empty detail leaves an empty
// middle line, as the check of an empty text at the end shows.
QString Refusal(const QString& detail) {
  return QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\n") + detail +
         QStringLiteral("\nHochladen abgebrochen!");
}

} // namespace

TEST(CabrilloCheck, EveryCheckInOrderWithItsMessage) {
  const QString categories = QStringLiteral("Eintrag 'CATEGORY:' ungültig!\n\nErlaubte Werte,\n"
                                            "CATEGORY: HIGH-POWER SSB\nCATEGORY: LOW-POWER SSB\n"
                                            "CATEGORY: HIGH-POWER MIX\nCATEGORY: LOW-POWER MIX\n"
                                            "CATEGORY: HIGH-POWER CW\nCATEGORY: LOW-POWER CW\n"
                                            "CATEGORY: HIGH-POWER NEWCOMER\nCATEGORY: LOW-POWER NEWCOMER\n"
                                            "CATEGORY: STAATSFUNKSTELLEN\n");
  // The table is walked in order and each name is streamed with its failure, so a broken case
  // shows which check it was meant to hit.
  const struct {
    const char* name;
    QString text;
    QString detail;
  } cases[] = {
      {"1 too short", QStringLiteral("QSO:"), QString()},
      {"2 no start", Replaced(QStringLiteral("START-OF-LOG:"), QStringLiteral("START:")),
       QStringLiteral("Kopfzeile 'START-OF-LOG:' fehlt.")},
      {"3 no end", Replaced(QStringLiteral("END-OF-LOG:"), QStringLiteral("END:")),
       QStringLiteral("Logende 'END-OF-LOG:' fehlt.")},
      {"4 no callsign", Replaced(QStringLiteral("CALLSIGN:"), QStringLiteral("CALL:")),
       QStringLiteral("Eintrag 'CALLSIGN:' fehlt.")},
      {"5 short callsign", Replaced(QStringLiteral("CALLSIGN: OE3XYZ"), QStringLiteral("CALLSIGN:  OE ")),
       QStringLiteral("Rufzeichen ungültig!")},
      {"6 no overlay", Replaced(QStringLiteral("CATEGORY-OVERLAY: OM"), QStringLiteral("OVERLAY: OM")),
       QStringLiteral("Eintrag 'CATEGORY-OVERLAY:' fehlt.")},
      {"7 bad overlay", Replaced(QStringLiteral("OVERLAY: OM"), QStringLiteral("OVERLAY: XX")),
       QStringLiteral("Eintrag 'CATEGORY-OVERLAY:' ungültig!\n\nErlaubte Werte,\nCATEGORY-OVERLAY: YL\n"
                      "CATEGORY-OVERLAY: OM")},
      {"8 no category", Replaced(QStringLiteral("CATEGORY: LOW"), QStringLiteral("CAT: LOW")),
       QStringLiteral("Eintrag 'CATEGORY:' fehlt.")},
      {"9 bad category", Replaced(QStringLiteral("LOW-POWER MIX"), QStringLiteral("LOW-POWER")), categories},
      {"10 no location", Replaced(QStringLiteral("LOCATION:"), QStringLiteral("LOC:")),
       QStringLiteral("Eintrag 'LOCATION:' fehlt.")},
      {"11 location of three letters", Replaced(QStringLiteral("LOCATION: BR"), QStringLiteral("LOCATION: BRU")),
       QStringLiteral("Bezirk ungültig!")},
      {"12 no QSO", Replaced(QStringLiteral("QSO:"), QStringLiteral("QS:")), QStringLiteral("Eintrag 'QSO:' fehlt.")},
      {"13 frequency", Replaced(QStringLiteral(" 7012 "), QStringLiteral(" 70x2 ")),
       QStringLiteral("Eintrag Frequenz bei den QSOs ist ungültig.")},
      {"13 mode after two blanks", Replaced(QStringLiteral("3700 PH"), QStringLiteral("3700  PH")),
       QStringLiteral("Eintrag Mode bei den QSOs ist ungültig.")},
      {"13 mode", Replaced(QStringLiteral(" CW "), QStringLiteral(" RY ")),
       QStringLiteral("Eintrag Mode bei den QSOs ist ungültig.")},
      {"13 date", Replaced(QStringLiteral("2026-05-01 1433"), QStringLiteral("2026-02-30 1433")),
       QStringLiteral("Eintrag Datum bei den QSOs ist ungültig.")},
      {"13 time of three digits", Replaced(QStringLiteral(" 1433 "), QStringLiteral(" 433 ")),
       QStringLiteral("Eintrag Zeit bei den QSOs ist ungültig.")},
      {"13 time out of range", Replaced(QStringLiteral(" 1433 "), QStringLiteral(" 1460 ")),
       QStringLiteral("Eintrag Zeit bei den QSOs ist ungültig.")},
      {"13 period", Replaced(QStringLiteral(" 1433 2 "), QStringLiteral(" 1433 3 ")),
       QStringLiteral("Eintrag Vormittag/Nachmittag bei den QSOs ist ungültig.")},
      {"13 line cut short",
       Replaced(QStringLiteral(" 1433 2 OE3XYZ        599 BR OE1ABC        599 WI"), QStringLiteral(" 1433")),
       QStringLiteral("Eintrag Vormittag/Nachmittag bei den QSOs ist ungültig.")},
  };
  // The untouched baseline must give no message at all, otherwise every case below would fail for
  // the wrong reason.
  EXPECT_EQ(CabrilloCheck(kValid), QString());
  for (const auto& c : cases)
    EXPECT_EQ(CabrilloCheck(c.text), Refusal(c.detail)) << c.name;
  // An empty text gets the refusal with an empty detail line, the same answer as the too-short
  // "QSO:" case.
  EXPECT_EQ(CabrilloCheck(QString()),
            QStringLiteral("Die Datei ist kein gültiges Cabrillo-Log!\n\nHochladen abgebrochen!"));
}

TEST(CabrilloCheck, WorksOnUpperCaseAndChecksTwentyQsoLines) {
  // The whole text in lower case, headers, mode and calls included, still passes, so every
  // comparison ignores case.
  EXPECT_EQ(CabrilloCheck(kValid.toLower()), QString());
  EXPECT_EQ(CabrilloCheck(Replaced(QStringLiteral("OVERLAY: OM"), QStringLiteral("OVERLAY: om"))), QString());
  // Blanks around the overlay value are accepted, and so is the other allowed value, YL.
  EXPECT_EQ(CabrilloCheck(Replaced(QStringLiteral("OVERLAY: OM"), QStringLiteral("OVERLAY:   YL  "))), QString());

  // Only the mode differs between good and bad, and XX is not an accepted mode, so a bad line can
  // only fail the mode check.
  const QString good = QStringLiteral("QSO:  3700 CW 2026-05-01 0512 1 OE3XYZ        599 BR OE1ABC        599 WI\r\n");
  const QString bad = QStringLiteral("QSO:  3700 XX 2026-05-01 0512 1 OE3XYZ        599 BR OE1ABC        599 WI\r\n");
  // Puts goodLines good QSO lines and then the bad one just before the end line, after the two QSO
  // lines kValid already has.
  const auto withQsos = [&](int goodLines) {
    QString t = kValid;
    t.replace(QStringLiteral("END-OF-LOG:"), good.repeated(goodLines) + bad + QStringLiteral("END-OF-LOG:"));
    return t;
  };
  // kValid has two QSO lines: 18 more good ones make the bad one the 21st.
  EXPECT_EQ(CabrilloCheck(withQsos(18)), QString());
  // With 17 extra lines the bad one is the 2 + 17 + 1 = 20th QSO line, still inside the checked
  // range, so it is refused.
  EXPECT_EQ(CabrilloCheck(withQsos(17)), Refusal(QStringLiteral("Eintrag Mode bei den QSOs ist ungültig.")));
}
