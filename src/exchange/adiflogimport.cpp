/*
 * Plans and carries out the import of an ADIF document into the log. PlanAdifImport converts and
 * checks each record against a copy of the log, skipping records already logged and marking dupes,
 * without changing the session. AppendAdifRecords appends the planned records to the real store,
 * counts them into the score and saves, and it takes everything back if counting or saving fails.
 * ImportAdifIntoLog runs plan, callback, question and append through the prompter, then clears the
 * submission flags and asks dependent windows to refresh.
 */
#include "exchange/adiflogimport.h"

#include "core/errorbox.h"
#include "core/logfile.h"
#include "core/stationheader.h"
#include "core/vkerror.h"
#include "session/dupecheck.h"
#include "session/qsochecks.h"
#include "session/session.h"

#include <QSet>

#include <limits>

namespace vk {

namespace {

QString BandField(int band) { return QString::number(band) + QLatin1Char('m'); }

// Call, band, mode, date and time to the minute.
QString SameQsoKey(const QsoRecord& r) {
  // With both parsed, the moment is the Julian day and minutes since midnight, so different
  // spellings of one minute match (14:05 gives 845) and seconds are dropped. Otherwise the raw
  // texts are compared as written.
  const auto date = ParseDate(r.QsoDate.trimmed());
  const auto time = ParseTimeOfDay(r.QsoTime.trimmed());
  const QString when = date && time ? QString::number(date->toJulianDay()) + QLatin1Char(' ') +
                                          QString::number(time->hour() * 60 + time->minute())
                                    : r.QsoDate + QLatin1Char(' ') + r.QsoTime;
  return r.Call.trimmed() + QLatin1Char('|') + QString::number(r.Band) + QLatin1Char('|') + r.Mode.trimmed() +
         QLatin1Char('|') + when;
}

} // namespace

AdifImportPlan PlanAdifImport(const AdifDocument& doc, const AdifMapping& mapping, const LogStore& store,
                              const DistrictTable& districts, const DateTimeSeparators& seps) {
  AdifImportPlan plan;
  const bool ownStateStation = store.Header.EntryClass == kEntryClassStateStation;
  // The log as it will be after the records taken so far.
  LogStore log = store;
  QSet<QString> logged;
  // Deleted records are left out of the keys, so a QSO deleted from the log can be imported again.
  for (const QsoRecord& r : log.Records)
    if (r.Status != kStatusDeleted)
      logged.insert(SameQsoKey(r));

  auto callOf = [&](const AdifFields& fields) { return MappedValue(fields, mapping, kMapCall).trimmed(); };
  for (const AdifFields& fields : doc.records) {
    auto refuse = [&](const QString& error) { plan.refused.push_back({error, fields, callOf(fields)}); };
    AdifConversion c = ConvertAdifRecord(fields, mapping, districts, seps);
    if (!c.ok) {
      refuse(c.error);
      continue;
    }
    QsoRecord& r = c.record;
    const QString bandText = BandField(r.Band);
    const QsoCheck rules = CheckQsoFields(
        {r.Call, bandText, r.Mode, r.RstSent, r.RstRcvd, r.District, r.QsoTime, r.QsoDate}, districts, ownStateStation);
    if (!rules.ok) {
      refuse(rules.message());
      continue;
    }
    const QString key = SameQsoKey(r);
    // A record matching a logged QSO to the minute is only counted. It is neither refused nor
    // shown in the preview.
    if (logged.contains(key)) {
      ++plan.present;
      continue;
    }
    // CallExistTest runs only when the call is already in the copy. Its VkError refuses this
    // record alone, and planning goes on.
    if (log.FindCall(r.Call) != 0) {
      try {
        if (CallExistTest(log, r.Call, bandText, r.Mode, r.QsoTime, seps).dupe) {
          r.Status = kStatusDupe;
          ++plan.dupes;
        }
      } catch (const VkError& e) {
        refuse(e.description());
        continue;
      }
    }
    // Numbers given here serve the copy only. AppendAdifRecords numbers the records again from the
    // real store.
    r.SeqNo = log.NextSeqNo();
    log.Append(r, r.Call);
    logged.insert(key);
    // A cut note does not refuse the record. It is taken and also listed in plan.cut with the flag
    // set.
    if (c.noteCut)
      plan.cut.push_back({NoteCutText(), fields, r.Call, true});
    plan.records.push_back(std::move(r));
  }
  // Fields after the last end of record become one more refused entry, after all the records.
  if (!doc.unterminated.empty())
    plan.refused.push_back({UnterminatedRecordText(), doc.unterminated, callOf(doc.unterminated)});
  return plan;
}

namespace {

// The score counters are 16-bit, so a counter at this value is the one that could not be raised.
constexpr std::int16_t kCounterLimit = std::numeric_limits<std::int16_t>::max();

// Which counter of the score a record could not be counted in: the first one
// at its limit in the order CountQso counts.
QString FullCounter(const QsoRecord& r, const ScoreTally& tally, const DistrictTable& districts) {
  // Reads the tally as it stood when CountQso threw. Checks run in order: the dupe count, the
  // prefix counts on 80 and 30 m, the state per band column, the district total (not on 30 m) and
  // per band, then the mode and half-day counts. Falls back to a general text.
  if (r.Status == kStatusDupe)
    return QStringLiteral("die Zahl der Dupes");
  const QString band = BandField(r.Band);
  const int col = BandColumn(r.Band);
  for (const StationPrefixEntry& e : tally.StationPrefixes)
    if (e.Prefix == r.Call.left(3) &&
        ((r.Band == 80 && e.Count80 == kCounterLimit) || (r.Band == 30 && e.Count30 == kCounterLimit)))
      return QStringLiteral("die Zahl der QSOs mit %1 auf %2").arg(e.Prefix, band);
  // An index of 0 skips the district and state checks.
  if (const int i = districts.DistrictIndex(r.District); i != 0) {
    const DistrictEntry& d = districts[i];
    if (col >= 0 && d.State >= 1 && d.State <= 9 &&
        tally.StateCounts[size_t(d.State - 1)][size_t(col)] == kCounterLimit)
      return QStringLiteral("die Zahl der QSOs mit dem Bundesland %1 auf %2").arg(d.State).arg(band);
    if (r.Band != 30 && d.QsoCount == kCounterLimit)
      return QStringLiteral("die Zahl der QSOs mit dem Bezirk %1").arg(d.Code);
    if ((r.Band == 40 && d.Count40 == kCounterLimit) || (r.Band == 80 && d.Count80 == kCounterLimit) ||
        (r.Band == 30 && d.Count30 == kCounterLimit))
      return QStringLiteral("die Zahl der QSOs mit dem Bezirk %1 auf %2").arg(d.Code, band);
  }
  if (col >= 0) {
    const bool ssb = r.Mode.trimmed() == QLatin1String("SSB");
    // Every mode but SSB is looked up in the CW row.
    if (tally.ModeBandCounts[size_t(ssb ? kRowSsb : kRowCw)][size_t(col)] == kCounterLimit)
      return QStringLiteral("die Zahl der %1-QSOs auf %2").arg(r.Mode.trimmed(), band);
    for (const auto& row : tally.PeriodCounts)
      if (row[size_t(col)] == kCounterLimit)
        return QStringLiteral("die Zahl der %1-QSOs einer Tageshälfte auf %2").arg(r.Mode.trimmed(), band);
  }
  return QStringLiteral("ein Zähler der Wertung");
}

} // namespace

// number counts from 1 among the appended records, so the third new record reads "3.".
QString ImportOverflowText(const QsoRecord& r, int number, const QString& counter) {
  return QStringLiteral("Überlauf beim Zählen des %1. übernommenen QSOs (%2): %3 kann höchstens %4 "
                        "betragen.\n\nEs wurde kein QSO übernommen.")
      .arg(number)
      .arg(r.Call.trimmed(), counter)
      .arg(kCounterLimit);
}

bool AppendAdifRecords(const AdifImportPlan& plan, LogStore& store, ScoreTally& tally, DistrictTable& districts,
                       Prompter& prompter) {
  // These snapshots let undo restore the records, the call index, the log text, the tally and the
  // district counts exactly.
  const ScoreTally tallyBefore = tally;
  const std::vector<DistrictEntry> districtsBefore = districts.Entries;
  const int firstIndex = int(store.Records.size());
  const qsizetype indexBefore = store.CallIndex.size();
  const qsizetype textBefore = store.LogBytes().size();
  auto undo = [&] {
    store.UndoAppend(firstIndex, indexBefore, textBefore);
    tally = tallyBefore;
    districts.Entries = districtsBefore;
  };

  // Each record is copied, so the plan keeps its own. Numbering continues from the store as it is
  // now.
  for (QsoRecord r : plan.records) {
    r.SeqNo = store.NextSeqNo();
    const QString call = r.Call;
    store.Append(std::move(r), call);
  }
  // Counting starts from the snapshot, and only the records from firstIndex on are counted.
  const bool counted = RunStep(prompter, [&] {
    tally = tallyBefore;
    districts.Entries = districtsBefore;
    for (size_t i = size_t(firstIndex); i < store.Records.size(); ++i) {
      const QsoRecord& r = store.Records[i];
      try {
        CountQso(r, tally, districts);
      } catch (const VkError& e) {
        // Only the overflow error is rewritten with the record's number and the full counter. Any
        // other error passes through unchanged.
        if (e.description() != OverflowText())
          throw;
        throw VkError(ImportOverflowText(r, int(i) - firstIndex + 1, FullCounter(r, tally, districts)));
      }
    }
  });
  // On a counting failure or a failed save every appended record is taken back, so the log gets
  // either all planned records or none.
  if (!counted || !SaveLog(store, prompter)) {
    undo();
    return false;
  }
  return true;
}

namespace {

// The lines shared by the question, the nothing-to-import box and the summary. The cut-note line
// appears only when some note was cut.
QString Counts(const AdifImportPlan& plan) {
  QString text =
      QStringLiteral("Fehlerhafte Datensätze: %1\nBereits im Log: %2").arg(plan.refused.size()).arg(plan.present);
  if (!plan.cut.empty())
    text += QStringLiteral("\nNotiz auf 250 Zeichen gekürzt: %1").arg(plan.cut.size());
  return text;
}

} // namespace

QString AdifImportQuestion(const AdifImportPlan& plan) {
  return QStringLiteral("QSOs zum Übernehmen: %1, davon als DUPE markiert: %2\n")
             .arg(plan.records.size())
             .arg(plan.dupes) +
         Counts(plan) + QStringLiteral("\n\nSollen die QSOs in das Log übernommen werden?");
}

QString AdifNothingToImportText(const AdifImportPlan& plan) {
  return QStringLiteral("Keine neuen QSOs zum Übernehmen.\n\n") + Counts(plan);
}

QString AdifImportSummary(const AdifImportPlan& plan) {
  return QStringLiteral("%1 QSOs wurden in das Log übernommen, davon %2 als DUPE.\n\n")
             .arg(plan.records.size())
             .arg(plan.dupes) +
         Counts(plan);
}

AdifImportOutcome ImportAdifIntoLog(Session& s, const AdifDocument& doc, const AdifMapping& mapping,
                                    const std::function<void(const AdifImportPlan&)>& planned) {
  AdifImportOutcome out;
  out.plan = PlanAdifImport(doc, mapping, s.store, s.districts, s.seps);
  if (planned)
    planned(out.plan);
  Prompter& p = *s.prompter;
  // The callback has already run, so the preview holds the refusals even when nothing can be
  // taken. taken stays false.
  if (out.plan.records.empty()) {
    p.message(AdifNothingToImportText(out.plan), Icon::Information, Buttons::Ok);
    return out;
  }
  // Any answer but Yes leaves the log, tally and districts unchanged.
  if (p.message(AdifImportQuestion(out.plan), Icon::Question, Buttons::YesNo) != Answer::Yes)
    return out;
  {
    BusyPointer busy(p);
    if (!AppendAdifRecords(out.plan, s.store, s.tally, s.districts, p))
      return out;
  }
  out.taken = true;
  // The log changed: a submission made before must be made again.
  s.SubmittedPeriod1 = false;
  s.SubmittedPeriod2 = false;
  // Refreshes are requested only after a successful append, since only then have the log and score
  // changed.
  s.windows.requestRefresh(WindowId::StatistikForm);
  s.windows.requestRefresh(WindowId::LogTracker);
  p.message(AdifImportSummary(out.plan), Icon::Information, Buttons::Ok);
  return out;
}

} // namespace vk
