#pragma once

#include "core/prompter.h"
#include "core/separators.h"

#include <QChar>
#include <QString>
#include <QStringView>
#include <QTime>

#include <optional>

namespace vk {

struct Session;
class LogStore;

// The fields of the window `Bearbeiten`, in the order of the save checks' focus targets.
enum class EditField { None, Time, Band, Mode, Call, RstSent, RstRcvd, District, Date, Qsl, Note, OpCall, Khz };

// The texts of the window's fields.
struct EditValues {
  QString time;     // hours and minutes
  QString bandText; // "40m", "80m", "30m" (empty: no band chosen)
  QString modeText; // "SSB", "CW"
  QString call;
  QString rstSent;
  QString rstRcvd;
  QString district;
  QString date;
  int qsl = 0;
  QString note;
  QString opCall;
  QString mhz; // read-only part of the frequency
  QString khz; // editable part, three digits
  bool operator==(const EditValues&) const = default;
};

// Field limits of the window (characters).
int EditFieldLimit(EditField field);

// What one typed character does in a field of the window (Space excluded: it
// never types, see EditSpaceTarget). nullopt: the key is ignored; otherwise the
// text that reaches the field ("a" becomes "A" in the callsign, "-" becomes "/").
std::optional<QString> EditKeyRule(EditField field, QChar ch, const DateTimeSeparators& seps);

// Where Space moves the focus from a field, with or without Shift; None when
// Space does nothing there (note, operator, kHz part).
EditField EditSpaceTarget(EditField field, bool shift);

// A whole text as if typed into the empty field: every character through the
// key rule, then the field's limit. nullopt when a character would be ignored
// or the text is too long (for values that come from a command line).
std::optional<QString> TypeIntoEditField(EditField field, const QString& text, const DateTimeSeparators& seps);

// Texts of the edit command.
QString DupeNotEditableText();  // a row logged as "Dupe"
// The QSO was deleted while its edit window was open (by another station of the team).
QString DeletedWhileEditedText();
QString InvalidFrequencyText(); // "ACHTUNG ..." for a stored frequency under four digits

// The edit command before the window opens: refuses a record logged as dupe
// (message box) and fills the values from the record. A frequency shorter than
// four characters is reported ("ACHTUNG") and replaced by the band's default.
// nullopt when the record cannot be edited.
std::optional<EditValues> OpenEdit(Session& session, int recordIndex);

// The band's default frequency pieces into the values (no band: unchanged).
void SetDefaultFrequency(EditValues& values);

// The kHz part written over "000" from the left, at most three characters.
QString NormaliseKhz(QStringView khz);

// The duplicate test of the edit: another counted QSO with exactly this
// callsign, band and mode in the same half of the day as `time`. The edited
// record itself never counts.
bool EditCallExistTest(const LogStore& store, int recordIndex, QStringView call, QStringView bandText,
                       QStringView modeText, QTime time);

// A failed save check: the message box and the field that gets the focus.
struct EditRefusal {
  QString message;
  Icon icon = Icon::None;
  EditField focus = EditField::None;
};

// The fourteen save checks in order; the first that fails is returned. On the
// way the kHz part is normalised in `values` (after check 10).
std::optional<EditRefusal> CheckEdit(const Session& session, int recordIndex, EditValues& values);

enum class EditSaveResult {
  Saved,     // record, index, file and tallies changed
  Refused,   // a check failed (its message was shown): nothing changed
  Cancelled, // the file could not be written and the operator cancelled: nothing changed
};
struct EditSaveOutcome {
  EditSaveResult result = EditSaveResult::Refused;
  EditField focus = EditField::None;
};

// The save procedure ("&OK"): the checks (showing the refusal), then the
// record in place, the call index, the file, the tallies (recounted from the
// written records) and the refresh requests of the open windows. `opened`:
// the values as the window showed them when it opened (nullptr: as OpenEdit
// gives them). A field still equal to it keeps the record's stored value, so
// OK without a change writes the file as it was. A QSO deleted meanwhile (by
// another station of the team) is not saved into: the refusal says so.
EditSaveOutcome SaveEdit(Session& session, int recordIndex, EditValues& values, const EditValues* opened = nullptr);

} // namespace vk
