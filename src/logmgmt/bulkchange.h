#pragma once

#include "core/prompter.h"
#include "core/logstore.h"
#include "core/qsorecord.h"
#include "core/separators.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vk {

struct Session;


// The unit a bulk change works on: the options of "Zu ändernde Einheit", in
// their order.
enum class BulkUnit { None = -1, Hours = 0, Minutes = 1, Date = 2, OpCall = 3, Band = 4, Mode = 5 };

// What choosing an option puts into the value combo.
struct BulkComboSetup {
  QString valueCaption; // after "Wert:"
  QString unitLabel;    // "+/-", the date of 1 May, or empty
  QStringList list;
  QString preset;       // the combo's text
  int presetIndex = -1; // the entry selected, -1 for a text only
};

// `currentYear` for "&Datum", `opCalls` the section "OPCALLs" for "O&P-Call".
BulkComboSetup ComboFor(BulkUnit unit, int currentYear, const QStringList& opCalls, const DateTimeSeparators& seps);

// The unit label of "&Datum" for a year text: "1", separator, "5", separator,
// the text when that is a valid date, else "ungültig".
QString DateUnitLabel(const QString& yearText, const DateTimeSeparators& seps);

// The operator calls of the settings section "OPCALLs" (every line but the
// final empty one).
QStringList OperatorCallList(const Session& session);

// The texts of the window's messages.
QString ApplyQuestionText();
QString AppliedText();
QString SaveQuestionText();
QString CloseQuestionText();
QString ChooseStartText();  // after "Nur &Teilbereich ändern" is set
QString ChooseEndNowText(); // after the start QSO was chosen

// The rules of the window `ZeitAendern`: a working copy of the records, the
// apply of one change to it and the save that writes the changes into the log.
//
// The log may change while the window is open (another station of the team,
// the entry line): the save writes only the fields the window changed, into
// the QSOs it changed, found again by their identity; QSOs that came in or
// went meanwhile stay as they are, and the save names those the change
// would have covered.
class BulkChange {
public:
  explicit BulkChange(const LogStore& store) : m_orig(store.Records), m_copy(store.Records) {}

  const std::vector<QsoRecord>& copy() const { return m_copy; }
  bool unsavedChanges() const { return m_unsaved; }

  // A range of QSO numbers as shown in the range labels (texts; empty: not chosen).
  struct Range {
    QString start;
    QString end;
  };

  struct ApplyOutcome {
    enum Kind {
      Applied,
      Refused,     // a message was shown; nothing changed
      Declined,    // the question was not answered Yes
      ChooseStart, // no start QSO yet ("Start-QSO auswählen!" shown): enter start choice
      ChooseEnd,   // no end QSO yet: enter end choice
    };
    Kind kind = Refused;
    bool focusCombo = false;
  };

  // "&Übernehmen": checks the value and the range, asks (when `interactive`),
  // changes every record of the range in the working copy and reports success
  // (when `interactive`). `unitLabel` is the window's unit label (the date for
  // "&Datum"). Without a range the whole copy changes.
  ApplyOutcome apply(Prompter& prompter, BulkUnit unit, const QString& comboText, const QString& unitLabel,
                     const std::optional<Range>& range, const DateTimeSeparators& seps, bool interactive = true);

  enum class SaveResult {
    Declined,   // the question was not answered Yes
    Saved,      // the file holds the copy; the log was read again from it and counted
    Cancelled,  // the write failed and the operator cancelled: the log is as before
    EndProgram, // the written file was refused when read again (message shown)
  };
  // "S&peichern": asks (when `interactive`), replaces the records by the copy,
  // writes the file and reads the log again from it (tallies reset and
  // recounted). The grid, the main window's displays and the refreshes are the
  // caller's.
  SaveResult save(Session& session, bool interactive = true);

  // What the last save left alone: QSOs that came in while the window was open
  // and that a change of the whole log would have covered, and changed QSOs
  // that were deleted meanwhile (one line each: call, time, band).
  const QStringList& arrivedUnchanged() const { return m_arrived; }
  const QStringList& vanished() const { return m_vanished; }

  // "&Abbrechen": whether the window may close (asks only with unsaved changes).
  bool confirmClose(Prompter& prompter) const;

private:
  std::vector<QsoRecord> m_orig; // the log as the window took it
  std::vector<QsoRecord> m_copy;
  bool m_unsaved = false;
  bool m_wholeLog = false; // a change applied to every QSO
  QStringList m_arrived;
  QStringList m_vanished;
};

} // namespace vk
