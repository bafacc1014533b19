#pragma once

// The two look-ups of the open log behind the call check window (`LogTracker`)
// and the partial-callsign window (`DBLog`): where one callsign was worked, and
// which logged callsigns contain a typed fragment. Both read the store through
// its call index only.

#include "core/logstore.h"
#include "core/prompter.h"
#include "core/settingsfile.h"

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <vector>

namespace vk {

// --- call check ---------------------------------------------------------------

// Rows 40 m, 80 m, 30 m; columns SSB and CW in the morning, SSB and CW in the
// afternoon (from 12:00 on).
inline constexpr int kCheckRows = 3;
inline constexpr int kCheckColumns = 4;
using CallCheckCells = std::array<std::array<bool, kCheckColumns>, kCheckRows>;

// The row of a band (0 = 40 m, 1 = 80 m, 2 = 30 m), -1 for any other band.
int CallCheckRow(int band);
// The column of a mode ("SSB" or "CW" exactly) and half of the day; -1 for any
// other mode.
int CallCheckColumn(QStringView mode, bool afternoon);

// Every indexed record of exactly this callsign (dupes included; a call that
// begins a longer one does not see the longer one's records) marks its cell.
// Records of other bands or modes, or with an unreadable time, mark nothing.
CallCheckCells CallCheck(const LogStore& store, QStringView call);

// "Check   " and the callsign.
QString CallCheckCaption(const QString& call);

// --- partial-callsign lookup -------------------------------------------------------

// The fragment searched for in the callsign field's text: trimmed and upper
// case, a leading "OE" dropped when more follows. Empty when nothing is to be
// searched (shorter than 2 characters, or "OE" alone).
QString LookupFragment(QStringView callFieldText);

// Band, mode and half of the day of the entry line.
struct LookupContext {
  int band = 0;
  QString mode;
  bool afternoon = false;
};
// From the texts of the band ("40m"), mode and time fields; nullopt when the
// time field holds no time.
std::optional<LookupContext> LookupContextFrom(QStringView bandText, QStringView modeText, QStringView timeText);

// One callsign with one district it was logged with; workedHere when one of its
// QSOs lies in the band, mode and half of the day of the entry line (a QSO now
// would be a dupe).
struct LookupHit {
  QString call;
  QString district;
  bool workedHere = false;
  bool operator==(const LookupHit&) const = default;
};

// Every pair of logged callsign and district whose callsign contains the
// fragment, once each, in the order of their first QSO in the index. Hits of
// the fragment in the index's record numbers are passed over.
std::vector<LookupHit> SearchPartialCall(const LogStore& store, QStringView fragment, const LookupContext& context);

// The text of a grid cell: callsign, two blanks, district in parentheses.
QString LookupCellText(const LookupHit& hit);
// What a double click on a cell puts into the entry line: the text before the
// first blank as the callsign, the two characters after "(" as the district.
// nullopt for a cell with fewer than 4 characters.
struct LookupPick {
  QString call;
  QString district;
};
std::optional<LookupPick> PickFromCell(QStringView cellText);

// The lookup grid has five columns, filled row by row.
inline constexpr int kLookupColumns = 5;
inline int LookupRowCount(int entries) { return (entries + kLookupColumns - 1) / kLookupColumns; }

// --- colours of the lookup ----------------------------------------------------------

// Colour values as the settings store them (0x00BBGGRR), section "Teilrufzeichen".
struct LookupColours {
  int worked = 255; // red
  QString workedName = QStringLiteral("ROT");
  int notWorked = 65280; // green
  QString notWorkedName = QStringLiteral("GRÜN");
  int background = 0xFF0000; // blue
};
LookupColours ReadLookupColours(const SettingsFile& settings);

// Window captions: before the first search, and while in use.
QString LookupIdleCaption();
QString LookupCaption(const LookupColours& colours, QStringView bandText, QStringView modeText);

// The colour commands of the grid's pop-up menu. Each asks through the
// prompter, stores what was chosen and returns true, or returns false when it
// was cancelled (nothing changed).
bool ChooseLookupBackground(Prompter& prompter, const SettingsFile& settings, LookupColours& colours);
bool ChooseLookupTextColour(Prompter& prompter, const SettingsFile& settings, LookupColours& colours, bool worked);

// Stored colour values (0x00BBGGRR) and the dialog's 0x00RRGGBB, both ways.
int SwapRedBlue(int colour);

} // namespace vk
