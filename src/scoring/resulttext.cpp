/*
 * Builds the plain-text result sheet and saves it. ResultTextLines takes the station header and
 * operators from the LogStore, the band QSO counts from the tally's period table and the
 * multiplier counts from a ScoreSummary. It lays them out in fixed-width columns. WriteResultText
 * asks for a file name, then hands a generator of those lines to WriteTextAndOffer. The summary
 * passed in is the one the window shows, so the file repeats what is on screen.
 */
#include "scoring/resulttext.h"

#include "core/logrows.h"
#include "core/textfile.h"

namespace vk {

namespace {

// Uses fixed notation with no decimals, so a float tally such as 12.0 prints as "12".
QString Number(double v) { return QString::number(v, 'f', 0); }

// The morning and afternoon rows of a mode sit next to each other in PeriodRow, so morning + 1 is
// the afternoon row. The sum is that mode's total for one band column.
int PeriodSum(const ScoreTally& t, int morningRow, int column) {
  return t.PeriodCounts[size_t(morningRow)][size_t(column)] + t.PeriodCounts[size_t(morningRow + 1)][size_t(column)];
}

} // namespace

QString ResultNumber(double value, int width) {
  // Example: 42 at width 5 gives "   42"; 123456 at width 5 gives "12345".
  return Number(value).left(width).rightJustified(width, QLatin1Char(' '));
}

QString ResultOperators(const LogStore& store) {
  QStringList calls;
  for (const QsoRecord* r : RowsInFileOrder(store))
    AddDistinctCall(calls, r->OpCall.trimmed());
  return calls.join(QStringLiteral(", "));
}

std::optional<QString> ResultCategoryLine(int entryClass, int powerClass) {
  // The state-station class wins over any power class.
  if (entryClass == kEntryClassStateStation)
    return QStringLiteral("Category: STAATSFUNKSTELLEN");
  static const char* const kClasses[] = {"SSB", "MIX", "CW", "NEWCOMER"};
  // Only classes 0 to 3 index kClasses. Example: class 2 with power 1 gives "Category: HIGH-POWER
  // CW".
  if (entryClass < 0 || entryClass > 3 || (powerClass != 0 && powerClass != 1))
    return std::nullopt;
  return QStringLiteral("Category: ") +
         (powerClass == 0 ? QStringLiteral("LOW-POWER ") : QStringLiteral("HIGH-POWER ")) +
         QLatin1String(kClasses[entryClass]);
}

QStringList ResultTextLines(const LogStore& store, const ScoreTally& t, const ScoreSummary& s,
                            const ProgramInfo& program, int year) {
  const StationHeader& h = store.Header;
  // Columns of the band tables: 40 m, 80 m, 30 m.
  const int cw40 = PeriodSum(t, kCwMorning, 0), cw80 = PeriodSum(t, kCwMorning, 1), cw30 = PeriodSum(t, kCwMorning, 2);
  const int ssb40 = PeriodSum(t, kSsbMorning, 0), ssb80 = PeriodSum(t, kSsbMorning, 1),
            ssb30 = PeriodSum(t, kSsbMorning, 2);
  // 37 dashes, the length of the column header line below.
  const QString rule(37, QLatin1Char('-'));

  QStringList out;
  out << QString();
  out << QString(12, QLatin1Char(' ')) + QStringLiteral("KDRW 80/40m");
  out << QString();
  out << QStringLiteral("Call: ") + h.MyCall;
  out << QStringLiteral("Operator (S): ") + ResultOperators(store);
  out << QStringLiteral("Station: ") + h.MyCall;
  out << QString();
  if (const auto category = ResultCategoryLine(h.EntryClass, h.PowerClass))
    out << *category;
  out << QStringLiteral("QTH: ") + h.City;
  out << QString();
  out << QStringLiteral("Ergebnis:");
  out << QStringLiteral(" Band  CW-Qs  Ph-Qs  Bezirke  BLD/STF");
  out << rule;
  // Only the 80 m row carries a prefix count after the slash; the 40 m row always shows "/0".
  out << QStringLiteral("   80:") + ResultNumber(cw80, 5) + ResultNumber(ssb80, 7) + ResultNumber(s.districts80, 7) +
             ResultNumber(s.states80, 8) + QLatin1Char('/') + QString::number(s.prefixes80);
  out << QStringLiteral("   40:") + ResultNumber(cw40, 5) + ResultNumber(ssb40, 7) + ResultNumber(s.districts40, 7) +
             ResultNumber(s.states40, 8) + QStringLiteral("/0");
  // The 30 m row has no district, state or prefix values, so its last columns hold dashes.
  out << QStringLiteral("   30:") + ResultNumber(cw30, 5) + ResultNumber(ssb30, 7) + QString(6, QLatin1Char(' ')) +
             QLatin1Char('-') + QString(7, QLatin1Char(' ')) + QStringLiteral("-/-");
  out << rule;
  // The width of 11 covers the six-character band label plus the CW column of 5. The last column
  // adds the states of both bands and the 80 m prefixes, matching the terms of the multiplier.
  out << ResultNumber(cw40 + cw80 + cw30, 11) + ResultNumber(ssb40 + ssb80 + ssb30, 7) +
             ResultNumber(s.districts40 + s.districts80, 7) + ResultNumber(s.states40 + s.states80 + s.prefixes80, 10);
  out << QString();
  out << QStringLiteral("QSOs gesamt = ") + Number(s.valid);
  out << QStringLiteral("Punkte      = ") + Number(s.final);
  out << QString();
  out << QStringLiteral("Comments:");
  out << QString();
  out << CreatedByLine(program, year);
  out << QString();
  return out;
}

QString ResultFileName(const QString& chosen) {
  return WithExtension(chosen, QStringLiteral(".txt"), QStringLiteral(".txt"));
}

QString WriteResultText(Prompter& p, const LogStore& store, const ScoreTally& tally, int year,
                        const ScoreSummary& shown, const OpenFileFn& open, const ProgramInfo& program) {
  const QString chosen = p.saveFile(QStringLiteral("*.txt (Textdateien)|*.txt"), QString(),
                                    QStringLiteral("Ergebnis in Datei speichern"), {});
  // An empty choice writes nothing and returns an empty path.
  if (chosen.isEmpty())
    return {};
  const QString path = ResultFileName(chosen);
  // The lines are passed as a callback rather than built here; the result is the path only when
  // the write reports success.
  const bool written = WriteTextAndOffer(
      p, path, [&] { return ResultTextLines(store, tally, shown, program, year); }, open);
  return written ? path : QString();
}

} // namespace vk
