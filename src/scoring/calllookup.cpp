#include "scoring/calllookup.h"

#include "core/contest.h"
#include "core/numbers.h"
#include "core/separators.h"
#include "scoring/bandcolours.h"

#include <QHash>

namespace vk {

namespace {

const QString kSection = QStringLiteral("Teilrufzeichen");

// The half of the day of a stored time; nullopt when the text is no time.
std::optional<bool> AfternoonOf(QStringView timeText) {
  const auto t = ParseTimeOfDay(timeText);
  if (!t)
    return std::nullopt;
  return IsAfternoon(*t);
}

// A record index written in the call index; -1 when the text is none.
int IndexNumber(QStringView digits) {
  if (digits.isEmpty() || digits.size() > 9)
    return -1;
  int n = 0;
  for (QChar c : digits) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return -1;
    n = n * 10 + (c.unicode() - '0');
  }
  return n;
}

} // namespace

// --- call check ---------------------------------------------------------------

int CallCheckRow(int band) {
  switch (band) {
  case 40:
    return 0;
  case 80:
    return 1;
  case 30:
    return 2;
  default:
    return -1;
  }
}

int CallCheckColumn(QStringView mode, bool afternoon) {
  int column = -1;
  if (mode == u"SSB")
    column = 0;
  else if (mode == u"CW")
    column = 1;
  else
    return -1;
  return afternoon ? column + 2 : column;
}

CallCheckCells CallCheck(const LogStore& store, QStringView call) {
  CallCheckCells cells{};
  if (call.isEmpty())
    return cells;
  for (qsizetype pos = store.FindCall(call); pos != 0; pos = store.FindCallFrom(call, pos + 1)) {
    const IndexEntry entry = store.DecodeIndexEntry(pos);
    if (entry.index < 0 || size_t(entry.index) >= store.Records.size())
      continue;
    const QsoRecord& r = store.Records[size_t(entry.index)];
    const auto afternoon = AfternoonOf(r.QsoTime);
    const int row = CallCheckRow(r.Band);
    const int column = afternoon ? CallCheckColumn(r.Mode, *afternoon) : -1;
    if (row >= 0 && column >= 0)
      cells[size_t(row)][size_t(column)] = true;
  }
  return cells;
}

QString CallCheckCaption(const QString& call) { return QStringLiteral("Check   ") + call; }

// --- partial-callsign lookup -------------------------------------------------------

QString LookupFragment(QStringView callFieldText) {
  QString fragment = callFieldText.trimmed().toString().toUpper();
  if (fragment.size() > 2 && fragment.startsWith(QLatin1String("OE")))
    fragment.remove(0, 2);
  if (fragment == QLatin1String("OE") || fragment.size() < 2)
    return {};
  return fragment;
}

std::optional<LookupContext> LookupContextFrom(QStringView bandText, QStringView modeText, QStringView timeText) {
  const auto afternoon = AfternoonOf(timeText);
  if (!afternoon)
    return std::nullopt;
  LookupContext c;
  c.band = int(LeadingNumber(bandText));
  c.mode = modeText.toString();
  c.afternoon = *afternoon;
  return c;
}

std::vector<LookupHit> SearchPartialCall(const LogStore& store, QStringView fragment, const LookupContext& context) {
  std::vector<LookupHit> hits;
  if (fragment.isEmpty())
    return hits;
  // The first result of each callsign, by the callsign as it stands in the
  // index (the index is not changed while this runs), and for each result the
  // next one of the same callsign.
  QHash<QStringView, int> firstOfCall;
  std::vector<int> nextOfCall;
  const QString& index = store.CallIndex;
  const QStringView all(index);

  // First the calls that hold the fragment, from the index alone; then their
  // records. Reading the records in a second pass lets each be fetched from
  // memory while the ones before it are looked at: in a large log the records
  // of the hits lie far apart.
  struct Found {
    QStringView call;
    int record;
  };
  std::vector<Found> found;
  qsizetype pos = all.indexOf(fragment);
  while (pos >= 0) {
    // The entry around the hit: "¶" call "×" number "¶".
    const qsizetype start = pos == 0 ? -1 : all.lastIndexOf(kIndexSep, pos - 1);
    const qsizetype end = all.indexOf(kIndexSep, pos);
    if (start < 0 || end < 0)
      break;
    const QStringView entry = all.sliced(start + 1, end - start - 1);
    const qsizetype mark = entry.indexOf(kIndexMark);
    const qsizetype hitInEntry = pos - start - 1;
    // A hit in the record number (or across the mark) is no hit in the call;
    // the entry's first hit is its leftmost, so the call holds none.
    if (mark >= 0 && hitInEntry + fragment.size() <= mark) {
      const int record = IndexNumber(entry.sliced(mark + 1));
      if (record >= 0 && size_t(record) < store.Records.size())
        found.push_back({entry.first(mark), record});
    }
    // On after this entry: further hits in the same call find the same pair.
    pos = all.indexOf(fragment, std::max(end, pos + 1));
  }

  constexpr size_t kAhead = 8;
  for (size_t k = 0; k < found.size(); ++k) {
    if (k + kAhead < found.size()) {
      const QsoRecord& ahead = store.Records[size_t(found[k + kAhead].record)];
      __builtin_prefetch(&ahead);
      __builtin_prefetch(&ahead.Status);
    }
    const QStringView call = found[k].call;
    const QsoRecord& r = store.Records[size_t(found[k].record)];
    if (r.Status == kStatusDeleted)
      continue;
    bool here = r.Band == context.band && r.Mode == context.mode;
    if (here) {
      const auto afternoon = AfternoonOf(r.QsoTime);
      here = afternoon && *afternoon == context.afternoon;
    }
    // The stored value is the result index + 1: a new key (0) has none.
    int& first = firstOfCall[call];
    int same = -1;
    for (int i = first - 1; i >= 0; i = nextOfCall[size_t(i)])
      if (hits[size_t(i)].district == r.District) {
        same = i;
        break;
      }
    if (same < 0) {
      nextOfCall.push_back(first - 1);
      first = int(hits.size()) + 1;
      hits.push_back({call.toString(), r.District, here});
    } else if (here) {
      hits[size_t(same)].workedHere = true;
    }
  }
  return hits;
}

QString LookupCellText(const LookupHit& hit) {
  return hit.call + QStringLiteral("  (") + hit.district + QLatin1Char(')');
}

std::optional<LookupPick> PickFromCell(QStringView cellText) {
  if (cellText.size() < 4)
    return std::nullopt;
  LookupPick pick;
  const qsizetype blank = cellText.indexOf(QLatin1Char(' '));
  pick.call = (blank < 0 ? cellText : cellText.first(blank)).toString();
  const qsizetype paren = cellText.indexOf(QLatin1Char('('));
  if (paren >= 0)
    pick.district = cellText.sliced(paren + 1).left(2).toString();
  return pick;
}

// --- colours of the lookup ----------------------------------------------------------

LookupColours ReadLookupColours(const SettingsFile& settings) {
  LookupColours c;
  // A number that is no colour value keeps the default, as a missing key does.
  // (Read as text: the number reader gives 0, which is black here, for a text
  // and for a number beyond its range alike.)
  auto colour = [&](const QString& key, int& into) {
    bool ok = false;
    const qlonglong v = settings.ReadText(kSection, key).toLongLong(&ok);
    if (ok && v >= 0 && v <= 0xFFFFFF)
      into = int(v);
  };
  if (settings.ReadNumber(kSection, QStringLiteral("GearOK")) == 1) {
    colour(QStringLiteral("GearFarbe"), c.worked);
    c.workedName = settings.ReadText(kSection, QStringLiteral("GearFarbeName"));
  }
  if (settings.ReadNumber(kSection, QStringLiteral("NichtGearOK")) == 1) {
    colour(QStringLiteral("NichtGearFarbe"), c.notWorked);
    c.notWorkedName = settings.ReadText(kSection, QStringLiteral("NichtGearFarbeName"));
  }
  if (settings.ReadNumber(kSection, QStringLiteral("HFarbeOK")) == 1)
    colour(QStringLiteral("HFarbe"), c.background);
  return c;
}

QString LookupIdleCaption() {
  return QStringLiteral("Teilrufzeichen") + QString(34, QLatin1Char(' ')) + QStringLiteral("ROT=gelogt") +
         QString(6, QLatin1Char(' ')) + QStringLiteral("GRÜN=nicht gelogt");
}

QString LookupCaption(const LookupColours& colours, QStringView bandText, QStringView modeText) {
  const QString five(5, QLatin1Char(' '));
  return QStringLiteral("Teilrufzeichen") + QString(23, QLatin1Char(' ')) + colours.workedName +
         QStringLiteral("=gearbeitet") + five + colours.notWorkedName + QStringLiteral("=nicht gearbeitet") + five +
         bandText.toString() + QLatin1Char(' ') + modeText.toString();
}

int SwapRedBlue(int colour) {
  const unsigned v = unsigned(colour) & 0xFFFFFFu;
  return int(((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF));
}

bool ChooseLookupBackground(Prompter& prompter, const SettingsFile& settings, LookupColours& colours) {
  const int chosen = prompter.chooseColour(SwapRedBlue(colours.background), true);
  if (chosen < 0)
    return false;
  colours.background = SwapRedBlue(chosen);
  settings.WriteText(kSection, QStringLiteral("HFarbe"), QString::number(colours.background));
  settings.WriteText(kSection, QStringLiteral("HFarbeOK"), QStringLiteral("1"));
  return true;
}

bool ChooseLookupTextColour(Prompter& prompter, const SettingsFile& settings, LookupColours& colours, bool worked) {
  int& colour = worked ? colours.worked : colours.notWorked;
  QString& name = worked ? colours.workedName : colours.notWorkedName;
  const int chosen = prompter.chooseColour(SwapRedBlue(colour), false);
  if (chosen < 0)
    return false;
  const QString what = worked ? QStringLiteral("gearbeitet") : QStringLiteral("nicht gearbeitet");
  const QString prompt = QStringLiteral("Gib hier den Namen der ausgewählten Farbe ein, der dann in der Kopfzeile des "
                                        "Fensters Teilrufzeichen unter '") +
                         what +
                         QStringLiteral("' erscheinen soll. Diese dient als Hilfestellung für die Farbzuordnung.\n"
                                        "Der Name darf maximal 20 Zeichen lang sein!");
  const QString title = QStringLiteral("Farbnamen für ") + what + QStringLiteral("es Call");
  const auto answer = prompter.input(prompt, title, name);
  if (!answer || answer->trimmed().isEmpty())
    return false;
  colour = SwapRedBlue(chosen);
  name = answer->trimmed().left(20).toUpper();
  const QString key = worked ? QStringLiteral("Gear") : QStringLiteral("NichtGear");
  settings.WriteText(kSection, key + QStringLiteral("Farbe"), QString::number(colour));
  settings.WriteText(kSection, key + QStringLiteral("FarbeName"), name);
  settings.WriteText(kSection, key + QStringLiteral("OK"), QStringLiteral("1"));
  return true;
}

} // namespace vk
