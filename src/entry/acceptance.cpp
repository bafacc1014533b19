#include "entry/acceptance.h"

#include "core/contest.h"
#include "core/errorbox.h"
#include "core/logfile.h"
#include "core/numbers.h"
#include "scoring/tally.h"
#include "session/qsochecks.h"
#include "session/session.h"

namespace vk {

QString InvalidCallText() { return QStringLiteral("Ungültiges Rufzeichen"); }
QString DupeQuestionText() { return QStringLiteral("Soll das QSO als DUPE geloggt werden?"); }

namespace {

AcceptOutcome Refuse(const QString& status, EntryField focus) {
  AcceptOutcome o;
  o.kind = AcceptOutcome::Refused;
  o.status = status;
  o.focus = focus;
  return o;
}

} // namespace

AcceptOutcome Uebernehmen(Session& s, const EntryValues& typed, LogGrid& grid, bool ownStateStation,
                          const AcceptHooks& hooks) {
  // Grid, record and file get the same text: what the file can hold, without
  // the file's separators.
  EntryValues e = typed;
  for (QString* field : {&e.date, &e.time, &e.bandText, &e.modeText, &e.call, &e.rstSent, &e.rstRcvd, &e.district,
                         &e.note, &e.opCall})
    *field = StorableText(*field);
  const QString call = e.call.trimmed();

  // Checks, in this order; the first that fails ends the procedure. The band
  // rules are told in a message box, the others in the status line.
  const QsoCheck rules = CheckQsoFields(
      {e.call, e.bandText, e.modeText, e.rstSent, e.rstRcvd, e.district, e.time, e.date}, s.districts, ownStateStation);
  if (!rules.ok) {
    if (!rules.boxText.isEmpty())
      s.prompter->message(rules.boxText, Icon::Information, Buttons::Ok);
    return Refuse(rules.status, rules.focus);
  }
  const int band = rules.band;

  AcceptOutcome out;
  if (s.store.FindCall(call) != 0) {
    DupeCheckResult check;
    if (!RunStep(*s.prompter, [&] { check = CallExistTest(s.store, call, e.bandText, e.modeText, e.time, s.seps); }))
      return Refuse(QString(), EntryField::Call);
    out.dupeCheck = check;
    if (check.dupe) {
      if (s.prompter->message(DupeQuestionText(), Icon::Question, Buttons::YesNo, DefaultButton::Second) !=
          Answer::Yes) {
        out.kind = AcceptOutcome::DupeDeclined;
        out.focus = EntryField::Call;
        return out;
      }
      out.dupe = true;
    }
  }

  // A log another program changed is not written over: say so before the QSO
  // is counted, painted or shown in the grid.
  if (!s.store.Disk.stillOnDisk(s.store.FilePath)) {
    s.prompter->message(LogChangedOnDiskText(s.store.FilePath), Icon::Warning, Buttons::Ok);
    out.kind = AcceptOutcome::SaveCancelled;
    out.focus = EntryField::Call;
    return out;
  }

  // The record, as it goes into the log.
  QsoRecord r;
  r.Call = call.toUpper().left(13);
  r.Band = std::int16_t(band);
  r.District = FitDistrict(e.district.left(2));
  r.QsoDate = s.seps.FormatDate(rules.date);
  r.QsoTime = s.seps.FormatTime(rules.time);
  r.RstSent = e.rstSent.toUpper().left(4);
  r.RstRcvd = e.rstRcvd.toUpper().left(4);
  r.Qsl = std::int16_t(e.qsl);
  r.Mode = e.modeText.trimmed().left(5);
  r.Mode2 = r.Mode;
  r.Status = out.dupe ? kStatusDupe : kStatusNormal;
  r.OpCall = e.opCall.trimmed().left(13);
  r.Note = e.note;
  r.Reserved13 = QStringLiteral("0");

  // Everything below is undone when the save is cancelled.
  const ScoreTally tallyBefore = s.tally;
  const std::vector<DistrictEntry> districtsBefore = s.districts.Entries;
  const qsizetype indexBefore = s.store.CallIndex.size();
  const qsizetype textBefore = s.store.LogBytes().size();

  // Tallies.
  if (!RunStep(*s.prompter, [&] {
        s.tally = tallyBefore;
        s.districts.Entries = districtsBefore;
        CountAcceptedQso(r, out.dupe, s.tally, s.districts);
      })) {
    s.tally = tallyBefore;
    s.districts.Entries = districtsBefore;
    out.kind = AcceptOutcome::SaveCancelled;
    out.focus = EntryField::Call;
    return out;
  }
  if (!out.dupe) {
    if (const int i = s.districts.DistrictIndex(r.District); i != 0) {
      const DistrictEntry& d = s.districts[i];
      if (hooks.fillDistrict)
        hooks.fillDistrict(d.Code);
      // The federal state counts for a state station too: its cell is painted
      // with the prefix, so the table shows what the score counts.
      if (hooks.gridCellColor)
        hooks.gridCellColor(d.Code, d.State, IsStateStation(call) ? StationPrefix(call) : QString());
    }
  }

  // Frequency: the frequency window's, or the band's default.
  std::optional<float> freq;
  if (hooks.frequencyWindowKhz)
    freq = hooks.frequencyWindowKhz(e.bandIndex);
  r.FreqKhz = freq ? *freq : DefaultFrequencyKhz(BandFromIndex(e.bandIndex));
  if (!freq && (e.bandIndex < 0 || e.bandIndex > 2))
    r.FreqKhz = 0;
  // Unique in the log (deleted records and QSOs of the team included), so every
  // window that finds a QSO by its number finds this one.
  r.SeqNo = s.store.NextSeqNo();

  // Grid row, as typed.
  GridRow row;
  row.cells = {e.date.trimmed(),
               e.time.trimmed(),
               e.bandText.trimmed(),
               e.modeText.trimmed(),
               call,
               e.rstSent.trimmed(),
               e.rstRcvd.trimmed(),
               e.district,
               QString::number(e.qsl),
               e.note,
               e.opCall.trimmed(),
               QString(),
               e.modeText.trimmed(),
               QStringLiteral("0"),
               FormatSingle(r.FreqKhz),
               QStringLiteral("0"),
               FormatSingle(r.SeqNo)};
  if (out.dupe) {
    row.dupeRed = true;
    row.cells[kDupeColumn] = QStringLiteral("Dupe");
  }
  grid.addRow(row);

  // Record, index entry, file line, durable save.
  out.recordIndex = s.store.Append(r, r.Call);
  if (!SaveLog(s.store, *s.prompter)) {
    s.store.UndoAppend(out.recordIndex, indexBefore, textBefore);
    grid.removeLastRow();
    s.tally = tallyBefore;
    s.districts.Entries = districtsBefore;
    out.kind = AcceptOutcome::SaveCancelled;
    out.recordIndex = -1;
    out.focus = EntryField::Call;
    return out;
  }

  s.windows.requestRefresh(WindowId::StatistikForm);
  if (hooks.startBackupTimer)
    hooks.startBackupTimer();
  if (hooks.additionalBackup)
    hooks.additionalBackup();
  s.SubmittedPeriod1 = false;
  s.SubmittedPeriod2 = false;
  s.windows.requestRefresh(WindowId::LogTracker);
  out.kind = AcceptOutcome::Accepted;
  out.focus = EntryField::Call;
  return out;
}

} // namespace vk
