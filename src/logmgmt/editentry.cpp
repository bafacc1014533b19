/*
 * Backs the edit window of a logged QSO. Key rules, field limits and Space navigation shape what
 * is typed, OpenEdit fills the fields from a record, and SaveEdit runs CheckEdit before writing
 * changed fields back into the record. SaveEdit compares each typed field with the values the
 * window opened with, so untouched fields keep the stored text exactly. The write goes through
 * WriteCorrectedLog with a store snapshot, so a write that is not completed leaves record and
 * index as before. CheckEdit normalises the kHz part in place, and SaveEdit relies on that when it
 * builds the frequency.
 */
#include "logmgmt/editentry.h"

#include "core/contest.h"
#include "core/fieldchars.h"
#include "core/logstore.h"
#include "core/numbers.h"
#include "core/stationheader.h"
#include "logmgmt/correctionsave.h"
#include "session/session.h"

#include <cmath>

namespace vk {

// Zero for band, mode, QSL and None: those fields take no typed text, so TypeIntoEditField accepts
// only an empty text there.
int EditFieldLimit(EditField field) {
  switch (field) {
  case EditField::Time:
    // Five characters hold two digits of hours, the one-character separator and two digits of
    // minutes.
    return 5;
  case EditField::Call:
  case EditField::OpCall:
    return kMaxCallLength;
  case EditField::RstSent:
  case EditField::RstRcvd:
  case EditField::Khz:
    return 3;
  case EditField::District:
    return 2;
  case EditField::Date:
    return 10;
  case EditField::Note:
    return kMaxNoteLength;
  default:
    return 0;
  }
}

// Time and date accept digits plus the separator from seps, so the accepted separator follows the
// session's format.
std::optional<QString> EditKeyRule(EditField field, QChar ch, const DateTimeSeparators& seps) {
  const bool digit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
  switch (field) {
  case EditField::Time:
    if (digit || ch == seps.time)
      return QString(ch);
    return std::nullopt;
  case EditField::Date:
    if (digit || ch == seps.date)
      return QString(ch);
    return std::nullopt;
  case EditField::RstSent:
  case EditField::RstRcvd:
  case EditField::Khz:
    if (digit)
      return QString(ch);
    return std::nullopt;
  // Both '-' and '/' give '/', and only ASCII letters pass, upper-cased: 'dl-1abc' typed key by
  // key reads 'DL/1ABC'.
  case EditField::Call:
    if (ch == QLatin1Char('-') || ch == QLatin1Char('/'))
      return QStringLiteral("/");
    if (digit)
      return QString(ch);
    if ((ch >= QLatin1Char('a') && ch <= QLatin1Char('z')) || (ch >= QLatin1Char('A') && ch <= QLatin1Char('Z')))
      return QString(ch.toUpper());
    return std::nullopt;
  case EditField::District:
  case EditField::OpCall: {
    // Only what the log file can hold; letters in upper case where the file
    // holds that too.
    if (ch.unicode() < 0x20 || !IsStorableChar(ch))
      return std::nullopt;
    // The upper-case form is used only when the file can store it too; otherwise the character
    // stays as typed.
    const QChar upper = ch.isLetter() ? ch.toUpper() : ch;
    return QString(IsStorableChar(upper) ? upper : ch);
  }
  case EditField::Note:
    if (ch.unicode() < 0x20 || !IsStorableChar(ch))
      return std::nullopt;
    return QString(ch);
  default:
    return std::nullopt;
  }
}

// Space hops between call and district. From time, date, band, mode and QSL it goes to the call
// (with Shift: the district); from the reports it goes to the district (with Shift: the call).
EditField EditSpaceTarget(EditField field, bool shift) {
  switch (field) {
  case EditField::Time:
  case EditField::Date:
  case EditField::Band:
  case EditField::Mode:
  case EditField::Qsl:
    return shift ? EditField::District : EditField::Call;
  case EditField::RstSent:
  case EditField::RstRcvd:
    return shift ? EditField::Call : EditField::District;
  case EditField::Call:
    return EditField::District;
  case EditField::District:
    return EditField::Call;
  default:
    return EditField::None;
  }
}

// A replaced character keeps the length, so the limit is checked on the result: '9a-xyz' into the
// call gives '9A/XYZ'. An empty text passes for every field.
std::optional<QString> TypeIntoEditField(EditField field, const QString& text, const DateTimeSeparators& seps) {
  QString typed;
  for (QChar ch : text) {
    const auto c = EditKeyRule(field, ch, seps);
    if (!c)
      return std::nullopt;
    typed += *c;
  }
  if (typed.size() > EditFieldLimit(field))
    return std::nullopt;
  return typed;
}

QString DeletedWhileEditedText() {
  return QStringLiteral("Dieses QSO wurde inzwischen gelöscht (von einer anderen Station des Teams).\n\n"
                        "Die Änderung wird nicht gespeichert.");
}

QString DupeNotEditableText() {
  return QStringLiteral("Als 'Dupe' geloggte QSO können nicht bearbeitet werden!\n\nEs ist nur Löschen möglich.");
}

QString InvalidFrequencyText() {
  return QStringLiteral("ACHTUNG\nFrequenz ist ungültig!\n\nFrequenz wir auf default gesetzt!");
}

void SetDefaultFrequency(EditValues& v) {
  // '40m' gives 40; a band not in the band list leaves mhz and khz as they were.
  const int band = int(LeadingNumber(v.bandText));
  if (BandListIndex(band) < 0)
    return;
  const auto [mhz, khz] = FrequencyPieces(band);
  v.mhz = mhz;
  v.khz = khz;
}

namespace {

// The values a record opens with. `frequencyValid` is false when the stored
// frequency cannot be shown (under four digits): the band's default stands in
// for it.
struct OpenedValues {
  EditValues values;
  bool frequencyValid = true;
};

// A time or date that does not parse is shown raw, the time cut to five characters. A band outside
// the band list leaves the band text empty, and any non-zero QSL shows as 1.
OpenedValues ValuesOf(const Session& s, const QsoRecord& r) {
  OpenedValues o;
  EditValues& v = o.values;
  const auto time = ParseTimeOfDay(r.QsoTime);
  v.time = time ? s.seps.FormatShortTime(*time) : r.QsoTime.left(5);
  const auto date = ParseDate(r.QsoDate);
  v.date = date ? s.seps.FormatDate(*date) : r.QsoDate;
  if (BandListIndex(r.Band) >= 0)
    v.bandText = QString::number(r.Band) + QLatin1Char('m');
  v.modeText = r.Mode;
  v.call = r.Call;
  v.rstSent = r.RstSent;
  v.rstRcvd = r.RstRcvd;
  v.district = r.District;
  v.qsl = r.Qsl != 0 ? 1 : 0;
  v.note = r.Note;
  v.opCall = r.OpCall;
  // The pieces show whole kHz; parts of a kHz (from an import or another
  // program) stay in the record as long as the frequency is not changed.
  const QString freq = FormatSingle(std::trunc(r.FreqKhz));
  if (freq.size() < 4) {
    o.frequencyValid = false;
    SetDefaultFrequency(v);
  } else {
    // The last three digits form the kHz part and the rest the MHz part: a formatted 7055 gives 7
    // and 055, and 14250 gives 14 and 250.
    v.mhz = freq.left(freq.size() - 3);
    v.khz = freq.right(3);
  }
  return o;
}

} // namespace

// A deleted or out-of-range record gives nullopt without a message. A bad frequency is only
// reported: the values still open, with the band's default in its place.
std::optional<EditValues> OpenEdit(Session& s, int recordIndex) {
  if (recordIndex < 0 || size_t(recordIndex) >= s.store.Records.size())
    return std::nullopt;
  const QsoRecord& r = s.store.Records[size_t(recordIndex)];
  if (r.Status == kStatusDeleted)
    return std::nullopt;
  if (r.Status == kStatusDupe) {
    s.prompter->message(DupeNotEditableText(), Icon::Critical, Buttons::Ok);
    return std::nullopt;
  }
  const OpenedValues o = ValuesOf(s, r);
  if (!o.frequencyValid)
    s.prompter->message(InvalidFrequencyText(), Icon::Critical, Buttons::Ok);
  return o.values;
}

QString NormaliseKhz(QStringView khz) {
  // The first three characters after trimming are padded with zeros on the right: '5' gives '500',
  // '05' gives '050', and an empty text gives '000'.
  const QString t = khz.trimmed().left(3).toString();
  return t + QStringLiteral("000").mid(t.size());
}

bool EditCallExistTest(const LogStore& store, int recordIndex, QStringView call, QStringView bandText,
                       QStringView modeText, QTime time) {
  const int band = int(LeadingNumber(bandText));
  const bool afternoon = IsAfternoon(time);
  // The call index is walked hit by hit, and a position of 0 ends the walk.
  for (qsizetype pos = store.FindCall(call); pos != 0; pos = store.FindCallFrom(call, pos + 1)) {
    const IndexEntry e = store.DecodeIndexEntry(pos);
    // A hit may name the edited record itself or an index outside the records; both are passed
    // over.
    if (e.index == recordIndex || e.index < 0 || size_t(e.index) >= store.Records.size())
      continue;
    const QsoRecord& r = store.Records[size_t(e.index)];
    // The district is not compared here, and only records with the normal status count, so dupes
    // and deleted QSOs never block a save.
    if (r.Call != call || r.Band != band || r.Mode != modeText || r.Status != kStatusNormal)
      continue;
    const auto other = ParseTimeOfDay(r.QsoTime);
    if (other && IsAfternoon(*other) == afternoon)
      return true;
  }
  return false;
}

namespace {

EditRefusal Refusal(const QString& message, Icon icon, EditField focus) { return {message, icon, focus}; }

// Digits only (blanks around them allowed): the kHz part can hold nothing else.
bool AllDigits(QStringView text) {
  text = text.trimmed();
  if (text.isEmpty())
    return false;
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9'))
      return false;
  return true;
}

} // namespace

std::optional<EditRefusal> CheckEdit(const Session& s, int recordIndex, EditValues& v) {
  const QString call = v.call.trimmed();
  const QString district = v.district.trimmed();
  // Checks 1 to 5 need at least three characters of call and two each of band, mode and both
  // reports, all counted after trimming.
  if (call.size() < 3)
    return Refusal(QStringLiteral("Ungültiges Rufzeichen"), Icon::None, EditField::Call);
  if (v.bandText.trimmed().size() < 2)
    return Refusal(QStringLiteral("BAND ungültig"), Icon::None, EditField::Band);
  if (v.modeText.trimmed().size() < 2)
    return Refusal(QStringLiteral("MODE ungültig"), Icon::None, EditField::Mode);
  if (v.rstSent.trimmed().size() < 2)
    return Refusal(QStringLiteral("RSTs ungültig"), Icon::None, EditField::RstSent);
  if (v.rstRcvd.trimmed().size() < 2)
    return Refusal(QStringLiteral("RSTe ungültig"), Icon::None, EditField::RstRcvd);
  if (district.size() != 2)
    return Refusal(QStringLiteral("BEZIRK ungültig"), Icon::None, EditField::District);
  // One of the table's codes, not just two characters of the code text ("A;").
  const int districtIndex = s.districts.DistrictIndex(district);
  if (districtIndex == 0 || s.districts[districtIndex].Code != district)
    return Refusal(QStringLiteral("BEZIRK ungültig"), Icon::None, EditField::District);
  const auto time = ParseTimeOfDay(v.time.trimmed());
  if (!time)
    return Refusal(QStringLiteral("Zeit Ungültige"), Icon::None, EditField::Time);
  if (!ParseDate(v.date.trimmed()))
    return Refusal(QStringLiteral("Datum Ungültige"), Icon::None, EditField::Date);
  // Check 10. Only once it passes is the kHz part normalised, so the duplicate test and SaveEdit
  // see three digits.
  if (!AllDigits(v.khz))
    return Refusal(QStringLiteral("Bei FREQUENZ dürfen nur Zahlen eingegeben werden!"), Icon::Information,
                   EditField::Khz);
  v.khz = NormaliseKhz(v.khz);
  // Check 11 gets the trimmed texts; the band text is reduced to its leading number inside the
  // test.
  if (EditCallExistTest(s.store, recordIndex, call, v.bandText.trimmed(), v.modeText.trimmed(), *time))
    return Refusal(QStringLiteral("Speichern nicht möglich. Station bereits geloggt!"), Icon::Information,
                   EditField::Call);
  const int band = int(LeadingNumber(v.bandText));
  const bool ownStateStation = s.store.Header.EntryClass == kEntryClassStateStation;
  // Checks 12 to 14: the own entry class and the worked call decide whether 40 m or 30 m is closed
  // to this QSO.
  if (band == 40 && ownStateStation)
    return Refusal(QStringLiteral("Staatsfunkstellen dürfen auf 40m nicht arbeiten!"), Icon::Information,
                   EditField::Band);
  if (IsStateStation(call) && band == 40)
    return Refusal(StateStationBandText(), Icon::Information, EditField::Band);
  if (!IsStateStation(call) && band == 30 && !ownStateStation)
    return Refusal(AmateurBandText(), Icon::Information, EditField::Band);
  return std::nullopt;
}

EditSaveOutcome SaveEdit(Session& s, int recordIndex, EditValues& v, const EditValues* opened) {
  if (recordIndex < 0 || size_t(recordIndex) >= s.store.Records.size() ||
      s.store.Records[size_t(recordIndex)].Status == kStatusDeleted) {
    s.prompter->message(DeletedWhileEditedText(), Icon::Information, Buttons::Ok);
    return {EditSaveResult::Refused, EditField::None};
  }
  // Rebuilt from the record as it is now, so without `opened` every field is compared with what
  // OpenEdit would show.
  const OpenedValues stored = ValuesOf(s, s.store.Records[size_t(recordIndex)]);
  const EditValues& shown = opened ? *opened : stored.values;
  // Copied before StorableText and CheckEdit change v, so the comparisons below see the text as
  // typed, not its normalised form.
  const EditValues typed = v;
  // Record, grid, call index and file get the same text: what the file can
  // hold, without the file's separators.
  for (QString* field : {&v.time, &v.call, &v.rstSent, &v.rstRcvd, &v.district, &v.date, &v.note, &v.opCall, &v.khz})
    *field = StorableText(*field);
  if (const auto refusal = CheckEdit(s, recordIndex, v)) {
    s.prompter->message(refusal->message, refusal->icon, Buttons::Ok);
    return {EditSaveResult::Refused, refusal->focus};
  }
  BusyPointer busy(*s.prompter);
  const StoreSnapshot before = StoreSnapshot::Of(s.store);

  // A field the operator left as it was shown keeps the stored value as it
  // is (seconds of the time, parts of a kHz, a report longer than the field,
  // the way the file wrote it); only a changed field is written anew.
  auto changed = [&](QString EditValues::*field) { return typed.*field != shown.*field; };
  // The dereference rests on check 8 having parsed this same text; the date below rests on check 9
  // in the same way.
  const QTime time = *ParseTimeOfDay(v.time.trimmed());
  QsoRecord& r = s.store.Records[size_t(recordIndex)];
  // Written fields are trimmed and cut to the record's width: 13 characters for call and operator,
  // 2 for the district, 4 for each report and 5 for the mode. The call and the reports are
  // upper-cased.
  if (changed(&EditValues::call))
    r.Call = v.call.trimmed().toUpper().left(13);
  if (changed(&EditValues::bandText))
    r.Band = std::int16_t(LeadingNumber(v.bandText));
  if (changed(&EditValues::district))
    r.District = FitDistrict(v.district.trimmed().left(2));
  if (changed(&EditValues::date))
    r.QsoDate = s.seps.FormatDate(*ParseDate(v.date.trimmed()));
  if (changed(&EditValues::time))
    r.QsoTime = s.seps.FormatTime(QTime(time.hour(), time.minute(), 0));
  if (changed(&EditValues::rstSent))
    r.RstSent = v.rstSent.trimmed().toUpper().left(4);
  if (changed(&EditValues::rstRcvd))
    r.RstRcvd = v.rstRcvd.trimmed().toUpper().left(4);
  if (typed.qsl != shown.qsl)
    r.Qsl = std::int16_t(v.qsl != 0 ? 1 : 0);
  if (changed(&EditValues::modeText)) {
    r.Mode = v.modeText.trimmed().left(5);
    // Mode2 is set to the same text whenever the mode changes.
    r.Mode2 = r.Mode;
  }
  if (changed(&EditValues::opCall))
    r.OpCall = v.opCall.trimmed().left(13);
  if (changed(&EditValues::note))
    r.Note = v.note;
  // The kHz part as typed is compared: check 10 wrote its normalised form into v.
  if (!stored.frequencyValid || changed(&EditValues::mhz) || changed(&EditValues::khz))
    r.FreqKhz = float(LeadingNumber(QString(v.mhz.trimmed() + v.khz)));

  // TooShort ends here as well as Cancelled. The store goes back to the snapshot either way, and
  // the caller sees Cancelled.
  if (WriteCorrectedLog(s, before) != CorrectionWrite::Written) {
    before.restore(s.store);
    return {EditSaveResult::Cancelled, EditField::None};
  }
  // Refreshes are requested only once the file holds the change.
  for (WindowId id : {WindowId::BZKarte, WindowId::GridKarte, WindowId::StatistikForm, WindowId::LogTracker})
    s.windows.requestRefresh(id);
  return {EditSaveResult::Saved, EditField::None};
}

} // namespace vk
