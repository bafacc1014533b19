/*
 * Deletes one QSO. DeleteEntry finds the record again by its sequence number after the question,
 * and lets DupeToPromote turn a matching dupe into an ordinary QSO. It then marks the record
 * deleted and hands the store to WriteCorrectedLog together with a snapshot taken beforehand, so a
 * failed write can be undone. Only deleting the last QSO empties the array; otherwise every other
 * index stays valid.
 */
#include "logmgmt/deleteentry.h"

#include "core/contest.h"
#include "core/logstore.h"
#include "logmgmt/correctionsave.h"
#include "session/session.h"

#include <algorithm>
#include <vector>

namespace vk {

QString DeleteQuestionText() { return QStringLiteral("Soll dieser Eintrag wirklich gelöscht werden?"); }
QString DeleteNotFoundText() { return QStringLiteral("Eintrag im Log nicht gefundne!"); }
QString LogTextFailedText() {
  return QStringLiteral("Fehler beim erzeugen der Logdatei.\n\nVelkaKDRW muss beendet werden.");
}

// Two matching dupes at 15:10 and 14:30 in the same half give 14:30; the strict < keeps the
// earlier array entry among equal times. A deleted QSO whose time does not parse promotes nothing.
int DupeToPromote(const LogStore& store, int deletedIndex) {
  const QsoRecord& del = store.Records[size_t(deletedIndex)];
  const auto delTime = ParseTimeOfDay(del.QsoTime);
  if (!delTime)
    return -1;
  const bool afternoon = IsAfternoon(*delTime);
  int best = -1;
  int bestMs = 0;
  for (size_t i = 0; i < store.Records.size(); ++i) {
    const QsoRecord& r = store.Records[i];
    if (int(i) == deletedIndex || r.Status != kStatusDupe)
      continue;
    if (r.Call != del.Call || r.Band != del.Band || r.District != del.District || r.Mode != del.Mode)
      continue;
    const auto t = ParseTimeOfDay(r.QsoTime);
    if (!t || IsAfternoon(*t) != afternoon)
      continue;
    if (best < 0 || t->msecsSinceStartOfDay() < bestMs) {
      best = int(i);
      bestMs = t->msecsSinceStartOfDay();
    }
  }
  return best;
}

DeleteOutcome DeleteEntry(Session& s, int recordIndex, bool ask) {
  DeleteOutcome out;
  // While the question is open, QSOs of the team may come in before this one:
  // it is found again by its number afterwards.
  const int seqNo =
      recordIndex >= 0 && size_t(recordIndex) < s.store.Records.size() ? int(s.store.Records[size_t(recordIndex)].SeqNo) : -1;
  // Declined is the outcome's default, so No returns it unchanged.
  if (ask &&
      s.prompter->message(DeleteQuestionText(), Icon::Question, Buttons::YesNo, DefaultButton::Second) != Answer::Yes)
    return out;
  if (seqNo >= 0)
    recordIndex = s.store.IndexOfSeqNo(seqNo);
  // The index holds every record still in the file under its array index.
  const QString key = kIndexMark + QString::number(recordIndex) + kIndexSep;
  // An index outside the records, or one the call index no longer lists, is reported and nothing
  // changes.
  if (recordIndex < 0 || size_t(recordIndex) >= s.store.Records.size() || !s.store.CallIndex.contains(key)) {
    s.prompter->message(DeleteNotFoundText(), Icon::Information, Buttons::Ok);
    out.result = DeleteResult::NotFound;
    return out;
  }
  BusyPointer busy(*s.prompter);
  // Taken before the promotion and the status change, so a restore undoes both.
  const StoreSnapshot before = StoreSnapshot::Of(s.store);

  QsoRecord& r = s.store.Records[size_t(recordIndex)];
  if (r.Status != kStatusDupe) {
    out.promoted = DupeToPromote(s.store, recordIndex);
    if (out.promoted >= 0)
      s.store.Records[size_t(out.promoted)].Status = kStatusNormal;
  }
  // Counted before r is marked, so r itself is included: a count of 1 means r is the last QSO
  // left, and the records are emptied instead of marking it.
  const auto remaining = std::count_if(s.store.Records.begin(), s.store.Records.end(),
                                       [](const QsoRecord& q) { return q.Status != kStatusDeleted; });
  if (remaining > 1) {
    r.Status = kStatusDeleted;
  } else {
    s.store.Records.clear();
    out.emptied = true;
  }

  switch (WriteCorrectedLog(s, before)) {
  case CorrectionWrite::Written:
    break;
  // TooShort leaves the store as changed, so it is restored here; on Cancelled, WriteCorrectedLog
  // has already restored it. Both paths reset promoted and emptied, since nothing was kept.
  case CorrectionWrite::TooShort:
    before.restore(s.store);
    s.prompter->message(LogTextFailedText(), Icon::Critical, Buttons::Ok);
    out = {DeleteResult::EndProgram, -1, false};
    return out;
  case CorrectionWrite::Cancelled:
    out = {DeleteResult::Cancelled, -1, false};
    return out;
  }
  for (WindowId id :
       {WindowId::BZKarte, WindowId::GridKarte, WindowId::StatistikForm, WindowId::LogTracker, WindowId::DBLog})
    s.windows.requestRefresh(id);
  out.result = DeleteResult::Deleted;
  return out;
}

} // namespace vk
