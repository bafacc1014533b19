/*
 * Counts QSOs into a ScoreTally and into the per-district counters of a DistrictTable, then turns
 * those counts into the score. CountQso is the full-recount rule that Recount applies to every
 * record. CountAcceptedQso counts one newly entered QSO by slightly different rules. Both feed the
 * state, prefix, mode-by-band and period tables. ReadWholeLog loads a file and test-counts it on
 * copies, so a log that cannot be counted is rejected. ComputeSummary then derives the per-band
 * multipliers, the SSB/CW ratio and the final points from the filled tallies.
 */
#include "scoring/tally.h"

#include "core/logfile.h"

#include "core/contest.h"
#include "core/errorbox.h"
#include "core/numbers.h"
#include "core/separators.h"
#include "core/vkerror.h"

namespace vk {

int BandColumn(int band) {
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

void ResetTallies(ScoreTally& tally, DistrictTable& districts) {
  tally = ScoreTally{};
  for (DistrictEntry& d : districts.Entries) {
    d.QsoCount = 0;
    d.Count40 = 0;
    d.Count80 = 0;
    d.Count30 = 0;
  }
}

void CountStateBand(ScoreTally& tally, int state, int band) {
  const int col = BandColumn(band);
  // States outside 1..9 and bands other than 40, 80 and 30 are ignored.
  if (state < 1 || state > 9 || col < 0)
    return;
  Increment(tally.StateCounts[size_t(state - 1)][size_t(col)]);
}

QTime QsoTimeOfDay(QStringView text) {
  const auto t = ParseTimeOfDay(text);
  // A text that cannot be parsed becomes a VkError with the type-mismatch text; Recount later adds
  // the file line to it.
  if (!t)
    throw VkError(TypeMismatchText());
  return *t;
}

void CountModePeriod(ScoreTally& tally, int band, QStringView mode, QTime time, bool add) {
  const int col = BandColumn(band);
  if (col < 0)
    return;
  const bool ssb = mode == QLatin1String("SSB");
  const int modeRow = ssb ? kRowSsb : kRowCw;
  // Example: CW in the afternoon gives kCwMorning + 1, which is kCwAfternoon. Any mode other than
  // exactly "SSB" counts as CW.
  const int periodRow = (ssb ? kSsbMorning : kCwMorning) + (IsAfternoon(time) ? 1 : 0);
  auto& modeCell = tally.ModeBandCounts[size_t(modeRow)][size_t(col)];
  auto& periodCell = tally.PeriodCounts[size_t(periodRow)][size_t(col)];
  if (add) {
    Increment(modeCell);
    Increment(periodCell);
  } else {
    Decrement(modeCell);
    // On removal the period cell never goes below 0.
    if (periodCell > 0)
      --periodCell;
  }
}

namespace {

// Third character "A" to "Z" (codes 65 to 90): a state radio station.
bool ThirdIsCapital(QStringView call) {
  return call.size() >= 3 && call[2].unicode() >= u'A' && call[2].unicode() <= u'Z';
}

void CountPrefix(ScoreTally& tally, QStringView call, int band) {
  // The prefix is the first three characters of the call; a new entry starts with both counts at
  // 0.
  const QString prefix = call.left(3).toString();
  StationPrefixEntry* entry = nullptr;
  for (StationPrefixEntry& e : tally.StationPrefixes)
    if (e.Prefix == prefix) {
      entry = &e;
      break;
    }
  if (!entry) {
    tally.StationPrefixes.push_back({prefix, 0, 0});
    entry = &tally.StationPrefixes.back();
  }
  // Only 80 m and 30 m are counted per prefix; a 40 m QSO still creates the entry but adds nothing
  // to it.
  if (band == 80)
    Increment(entry->Count80);
  else if (band == 30)
    Increment(entry->Count30);
}

void CountDistrictBand(DistrictEntry& d, int band) {
  if (band == 40)
    Increment(d.Count40);
  else if (band == 80)
    Increment(d.Count80);
  else if (band == 30)
    Increment(d.Count30);
}

} // namespace

bool CountQso(const QsoRecord& r, ScoreTally& tally, DistrictTable& districts) {
  // A dupe is counted only as a dupe, with no valid QSO, district, state or period count.
  if (r.Status == kStatusDupe) {
    Increment(tally.DupeCount);
    return true;
  }
  // Everything that can fail on bad data is read before anything is counted,
  // so a Retry of the step never counts a record twice.
  const int i = districts.DistrictIndex(r.District);
  // The time is parsed only when the district is known, so a QSO with an unknown district and a
  // bad time raises no error.
  const QTime time = i != 0 ? QsoTimeOfDay(r.QsoTime) : QTime();
  // 30 m QSOs never add to the valid count or to the district's QsoCount, though they still count
  // per band below.
  if (r.Band != 30)
    tally.ValidQsoCount += 1;
  if (ThirdIsCapital(r.Call))
    CountPrefix(tally, r.Call, r.Band);
  // An unknown district still counts as valid and for its prefix, but not in the state, district
  // or period tables.
  if (i == 0)
    return false;
  DistrictEntry& d = districts[i];
  CountStateBand(tally, d.State, r.Band);
  if (r.Band != 30)
    Increment(d.QsoCount);
  CountDistrictBand(d, r.Band);
  CountModePeriod(tally, r.Band, r.Mode, time, true);
  return false;
}

void CountAcceptedQso(const QsoRecord& r, bool asDupe, ScoreTally& tally, DistrictTable& districts) {
  const QString call = r.Call.trimmed();
  const QTime time = QsoTimeOfDay(r.QsoTime);
  if (asDupe) {
    Increment(tally.DupeCount);
  } else {
    if (ThirdIsCapital(call))
      CountPrefix(tally, call, r.Band);
    if (const int i = districts.DistrictIndex(r.District); i != 0) {
      DistrictEntry& d = districts[i];
      CountStateBand(tally, d.State, r.Band);
      Increment(d.QsoCount);
      CountDistrictBand(d, r.Band);
    }
    if (r.Band != 30)
      tally.ValidQsoCount += 1;
  }
  // Unlike CountQso, this also runs for dupes, with the mode trimmed and cut to five characters.
  // The time was parsed first, so a bad time throws before anything is counted.
  CountModePeriod(tally, r.Band, QStringView(r.Mode).trimmed().left(5), time, true);
}

bool Recount(const LogStore& store, ScoreTally& tally, DistrictTable& districts, Prompter& prompter,
             std::vector<bool>* dupeRows) {
  ResetTallies(tally, districts);
  // Clearing dupeRows first makes its entries line up with store.Records from index 0.
  if (dupeRows)
    dupeRows->clear();
  for (size_t i = 0; i < store.Records.size(); ++i) {
    const QsoRecord& r = store.Records[i];
    bool dupe = false;
    // A record that cannot be counted is reported with the file line it came from.
    if (r.Status != kStatusDeleted && !RunStep(prompter, [&] {
          try {
            dupe = CountQso(r, tally, districts);
          } catch (const VkError& e) {
            throw VkError(ErrorInLine(e.description(), store.FilePath, FileLineOfRecord(store.LogBytes(), int(i))));
          }
        }))
      return false;
    // A false from RunStep has already ended the recount above; the tallies keep what was counted
    // so far.
    if (dupeRows)
      dupeRows->push_back(dupe);
  }
  return true;
}

ReadResult ReadWholeLog(LogStore& store, const QString& path, const DistrictTable& districts, Prompter& prompter,
                        const DateTimeSeparators& seps) {
  const ReadResult read = ReadLogFile(store, path, prompter, seps);
  if (read != ReadResult::Loaded)
    return read;
  ScoreTally tally;
  // Counting runs on a copy of the districts and a local tally, so the caller's counters stay
  // unchanged whatever the outcome.
  DistrictTable scratch = districts;
  if (Recount(store, tally, scratch, prompter))
    return ReadResult::Loaded;
  // A cancelled count empties the store again, so a half-counted log is never left open.
  store.Clear(seps);
  return ReadResult::Cancelled;
}

int EmergencyBonus(const StationHeader& header) { return header.EmergencyPower != 0 ? 2 : 0; }

QString SsbCwRatio(int ssb, int cw) {
  if (ssb == 0 && cw == 0)
    return QStringLiteral("0/0");
  // p is the SSB share in percent. Example: ssb 3 and cw 1 give 75, shown as "75/25".
  const double p = double(ssb) / ((double(ssb) + double(cw)) / 100.0);
  const int r = int(RoundHalfEven(p));
  return QString::number(r) + QLatin1Char('/') + QString::number(100 - r);
}

ScoreSummary ComputeSummary(const ScoreTally& t, const DistrictTable& districts, const StationHeader& header) {
  ScoreSummary s;
  for (const StationPrefixEntry& e : t.StationPrefixes) {
    s.prefixes80 += e.Count80 > 0;
    s.prefixes30 += e.Count30 > 0;
  }
  for (int i = 1; i <= districts.count(); ++i) {
    const DistrictEntry& d = districts[i];
    s.districts40 += d.Count40 > 0;
    s.districts80 += d.Count80 > 0;
    s.districts30 += d.Count30 > 0;
  }
  // The 30 m counts are computed alongside, but only 40 m and 80 m enter districtsScored and
  // statesScored.
  s.districtsScored = s.districts40 + s.districts80;
  for (const auto& state : t.StateCounts) {
    s.states40 += state[0] > 0;
    s.states80 += state[1] > 0;
    s.states30 += state[2] > 0;
  }
  s.statesScored = s.states40 + s.states80;
  s.qsos40 = t.ModeBandCounts[kRowSsb][0] + t.ModeBandCounts[kRowCw][0];
  s.qsos80 = t.ModeBandCounts[kRowSsb][1] + t.ModeBandCounts[kRowCw][1];
  s.qsos30 = t.ModeBandCounts[kRowSsb][2] + t.ModeBandCounts[kRowCw][2];
  s.ratio = SsbCwRatio(t.ModeBandCounts[kRowSsb][0] + t.ModeBandCounts[kRowSsb][1],
                       t.ModeBandCounts[kRowCw][0] + t.ModeBandCounts[kRowCw][1]);
  s.valid = t.ValidQsoCount;
  // States and 80 m station prefixes count double. Example: 12 scored districts, 3 scored states
  // and 1 prefix give 12 + 6 + 2 = 20. With 10 valid QSOs and a bonus of 2, the final score is 10
  // * 22 = 220.
  s.multiplier = double(s.districtsScored) + 2.0 * s.statesScored + 2.0 * s.prefixes80;
  s.bonus = EmergencyBonus(header);
  s.final = s.valid * (double(s.bonus) + s.multiplier);
  s.dupes = t.DupeCount;
  return s;
}

} // namespace vk
