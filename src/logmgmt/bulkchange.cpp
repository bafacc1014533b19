/*
 * Gives the bulk-change window its texts, the contents of its value combo per unit, and the
 * `BulkChange` rules. `apply` checks a value and an optional QSO range, then changes that range of
 * a private working copy. `save` later carries only the changed fields into the live log, matching
 * records by identity. It then writes the file, reads it back, recounts the tallies and lists QSOs
 * that arrived or vanished meanwhile. `m_orig` and `m_copy` stay index-aligned from construction
 * until the next successful save resets both.
 */
#include "logmgmt/bulkchange.h"

#include "core/contest.h"
#include "core/logfile.h"
#include "core/logstore.h"
#include "core/numbers.h"
#include "logmgmt/correctionsave.h"
#include "scoring/tally.h"
#include "session/session.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace vk {

QString ApplyQuestionText() { return QStringLiteral("Möchtest du die Änderungen wirklich übernehmen?"); }
QString AppliedText() {
  return QStringLiteral("Änderungen erfolgreich abgeschlossen\n\nDie Änderungen wurden noch nicht gespeichert.\n"
                        "Du musst noch auf 'Speichern' klicken um die Änderungen dauerhaft zu übernehmen!");
}
QString SaveQuestionText() {
  return QStringLiteral("Möchtest du die Änderungen wirklich speichern?\n\n"
                        "Die Änderungen können dann nicht mehr rückgängig gemacht werden!");
}
QString CloseQuestionText() { return QStringLiteral("Möchtest du das Fenster wirklich schließen ohne zu speichern?"); }
QString ChooseStartText() { return QStringLiteral("Wähle das QSO bei dem die Änderungen beginnen sollen."); }
QString ChooseEndNowText() {
  return QStringLiteral("Wähle jetzt das QSO bis zu dem die Änderungen durchgeführt werden sollen.");
}

QString DateUnitLabel(const QString& yearText, const DateTimeSeparators& seps) {
  // The year is checked with dots as separators whatever `seps` holds; the label itself uses
  // seps.date, so "2024" with "/" gives "1/5/2024".
  if (!ParseDate(QString(QStringLiteral("1.5.") + yearText)))
    return QStringLiteral("ungültig");
  return QStringLiteral("1") + seps.date + QStringLiteral("5") + seps.date + yearText;
}

BulkComboSetup ComboFor(BulkUnit unit, int currentYear, const QStringList& opCalls, const DateTimeSeparators& seps) {
  BulkComboSetup c;
  // Appends every number from `from` to `to` inclusive: hours give 49 entries (-24 to 24), minutes
  // 121.
  auto numbers = [&](int from, int to) {
    for (int i = from; i <= to; ++i)
      c.list << QString::number(i);
  };
  switch (unit) {
  case BulkUnit::Hours:
  case BulkUnit::Minutes: {
    const bool hours = unit == BulkUnit::Hours;
    c.valueCaption = hours ? QStringLiteral("Stunden") : QStringLiteral("Minuten");
    c.unitLabel = QStringLiteral("+/-");
    numbers(hours ? -24 : -60, hours ? 24 : 60);
    c.preset = QStringLiteral("0");
    break;
  }
  case BulkUnit::Date:
    c.valueCaption = QStringLiteral("Jahr");
    // Five years centred on the current one; index 2 is the current year, so 2024 offers 2022 to
    // 2026 with "2024" preset.
    numbers(currentYear - 2, currentYear + 2);
    c.presetIndex = 2;
    c.preset = c.list[2];
    c.unitLabel = DateUnitLabel(c.preset, seps);
    break;
  case BulkUnit::OpCall:
    c.valueCaption = QStringLiteral("Operator-Call");
    c.list = opCalls;
    if (!c.list.isEmpty()) {
      c.presetIndex = 0;
      c.preset = c.list[0];
    }
    break;
  case BulkUnit::Band:
    c.valueCaption = QStringLiteral("Band");
    c.list = BandNames();
    c.presetIndex = 0;
    c.preset = c.list[0];
    break;
  case BulkUnit::Mode:
    c.valueCaption = QStringLiteral("Mode");
    c.list = ModeNames();
    c.presetIndex = 0;
    c.preset = c.list[0];
    break;
  case BulkUnit::None:
    break;
  }
  return c;
}

QStringList OperatorCallList(const Session& session) {
  // removeLast drops the section's last line whatever it holds.
  QStringList calls = session.settings.ReadSection(QStringLiteral("OPCALLs"));
  if (!calls.isEmpty())
    calls.removeLast();
  return calls;
}

namespace {

using Outcome = BulkChange::ApplyOutcome;

Outcome Refuse(Prompter& p, const QString& text, Icon icon, bool focusCombo = true) {
  p.message(text, icon, Buttons::Ok);
  return {Outcome::Refused, focusCombo};
}

// A QSO number of a range label (the number the window shows, the record's
// sequence number): the index of that QSO in the copy.
std::optional<int> QsoNumber(const QString& text, const std::vector<QsoRecord>& copy) {
  // Non-numbers and negative numbers give nullopt. The fast path takes index n when that record's
  // SeqNo is n; otherwise the first record with that SeqNo is searched for.
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok || n < 0)
    return std::nullopt;
  if (size_t(n) < copy.size() && int(copy[size_t(n)].SeqNo) == n)
    return n;
  for (size_t i = 0; i < copy.size(); ++i)
    if (int(copy[i].SeqNo) == n)
      return int(i);
  return std::nullopt;
}

// What finds a QSO again in the log after it changed meanwhile: its team
// identity, else its sequence number (unique while the log is open).
QString Identity(const QsoRecord& r) {
  // The prefixes "T" and "S" keep a team identity from ever equalling a sequence-number key.
  if (!r.Extra16.isEmpty())
    return QStringLiteral("T") + r.Extra16;
  return QStringLiteral("S") + FormatSingle(r.SeqNo);
}

QString Describe(const QsoRecord& r) {
  // Call, first five characters of the time, band followed by "m", and mode.
  return QStringLiteral("%1 %2 %3m %4").arg(QString(r.Call), QString(r.QsoTime).left(5)).arg(r.Band).arg(QString(r.Mode));
}

// Copies into `to` every field a bulk change may change in which `changed`
// differs from `orig`; true when there was one.
bool ApplyChangedFields(const QsoRecord& orig, const QsoRecord& changed, QsoRecord& to) {
  bool any = false;
  // Only these fields and Band and FreqKhz are compared and copied, so other fields changed in the
  // live log meanwhile are kept.
  for (FieldText QsoRecord::*f : {&QsoRecord::QsoTime, &QsoRecord::QsoDate, &QsoRecord::OpCall, &QsoRecord::Mode,
                                  &QsoRecord::Mode2}) {
    if (QString(orig.*f) != QString(changed.*f)) {
      to.*f = changed.*f;
      any = true;
    }
  }
  if (orig.Band != changed.Band) {
    to.Band = changed.Band;
    any = true;
  }
  if (orig.FreqKhz != changed.FreqKhz) {
    to.FreqKhz = changed.FreqKhz;
    any = true;
  }
  return any;
}

// The value as a whole number other than 0, or nullopt.
std::optional<int> NonZeroNumber(const QString& value) {
  // 0 and non-numeric text are refused; other values are rounded with RoundHalfEven before the
  // range check.
  if (!IsNumeric(value) || LeadingNumber(value) == 0)
    return std::nullopt;
  const double v = RoundHalfEven(LeadingNumber(value));
  if (v < -100000 || v > 100000)
    return 100000; // outside every allowed range
  return int(v);
}

} // namespace

Outcome BulkChange::apply(Prompter& p, BulkUnit unit, const QString& comboText, const QString& unitLabel,
                          const std::optional<Range>& range, const DateTimeSeparators& seps, bool interactive) {
  // Uppercasing lets "40m" match "40M" and "ssb" match "SSB".
  const QString value = comboText.trimmed().toUpper();
  if (value.isEmpty() || unit == BulkUnit::None)
    return Refuse(p, QStringLiteral("Bitte einen gültigen Wert eingeben!"), Icon::Information);

  size_t first = 0;
  size_t last = m_copy.size(); // one past
  // Without a range all of the copy changes; with one, `last` is the end index plus one, so the
  // end QSO is included.
  if (range) {
    // The start is asked for before the end, so with neither chosen the outcome is ChooseStart.
    if (range->start.trimmed().isEmpty()) {
      p.message(QStringLiteral("Start-QSO auswählen!"), Icon::Information, Buttons::Ok);
      return {Outcome::ChooseStart, false};
    }
    if (range->end.trimmed().isEmpty()) {
      p.message(QStringLiteral("End-QSO auswählen!"), Icon::Information, Buttons::Ok);
      return {Outcome::ChooseEnd, false};
    }
    const auto start = QsoNumber(range->start, m_copy);
    const auto end = QsoNumber(range->end, m_copy);
    if (!start || !end)
      return Refuse(p, QStringLiteral("Es gibt kein QSO mit der Nummer %1!").arg(!start ? range->start : range->end),
                    Icon::Critical, false);
    // Start equal to end is accepted and changes a single QSO.
    if (*end < *start)
      return Refuse(p, QStringLiteral("Start-QSO-Nummer muss kleiner sein als End-QSO-Nummer"), Icon::Critical, false);
    first = size_t(*start);
    last = size_t(*end) + 1;
  }

  // The value checks of each unit run only after this question, so a refusal can still follow a
  // Yes.
  if (interactive && p.message(ApplyQuestionText(), Icon::Question, Buttons::YesNoCancel) != Answer::Yes)
    return {Outcome::Declined, false};
  BusyPointer busy(p);

  switch (unit) {
  case BulkUnit::Hours:
  case BulkUnit::Minutes: {
    const bool hours = unit == BulkUnit::Hours;
    const auto n = NonZeroNumber(value);
    if (!n)
      return Refuse(p, QStringLiteral("Zahl ungültig!"), Icon::Information);
    const int limit = hours ? 24 : 60;
    if (*n < -limit || *n > limit)
      return Refuse(p, QStringLiteral("Es sind nur Zahlen von -%1 bis %1 möglich!").arg(limit), Icon::Critical);
    // Hours ±24 give at most ±86400 seconds; records whose time does not parse are left as they
    // are.
    const int seconds = *n * (hours ? 3600 : 60);
    for (size_t i = first; i < last; ++i) {
      QsoRecord& r = m_copy[i];
      if (const auto t = ParseTimeOfDay(r.QsoTime))
        r.QsoTime = seps.FormatTime(t->addSecs(seconds)); // wraps at midnight; the date stays
    }
    break;
  }
  case BulkUnit::Date: {
    const auto n = NonZeroNumber(value);
    if (!n)
      return Refuse(p, QStringLiteral("Zahl ungültig!"), Icon::Information);
    if (*n < 1900 || *n > 3000)
      return Refuse(p, QStringLiteral("Es sind nur Zahlen von 1900 bis 3000 möglich!"), Icon::Critical);
    // The year was only range-checked; the date written is the one parsed from the unit label.
    const auto date = ParseDate(unitLabel);
    if (!date)
      return Refuse(p, QStringLiteral("Das angegebene Datum ist ungültig!"), Icon::Critical);
    for (size_t i = first; i < last; ++i)
      m_copy[i].QsoDate = seps.FormatDate(*date);
    break;
  }
  case BulkUnit::OpCall:
    // The length is checked after trimming and uppercasing, so "DL1" is refused.
    if (value.size() < 4)
      return Refuse(p, QStringLiteral("Rufzeichen zu kurz!"), Icon::Critical);
    // The file's separators and what its code page cannot hold never reach the log.
    for (size_t i = first; i < last; ++i)
      m_copy[i].OpCall = StorableText(value);
    break;
  case BulkUnit::Mode:
    if (value != QLatin1String("SSB") && value != QLatin1String("CW"))
      return Refuse(p, QStringLiteral("Mode ungültig!\n\nEs ist nur SSB oder CW möglich!"), Icon::Critical);
    for (size_t i = first; i < last; ++i) {
      // Both mode fields get the same value.
      m_copy[i].Mode = value;
      m_copy[i].Mode2 = value;
    }
    break;
  case BulkUnit::Band: {
    int band = 0;
    if (value == QLatin1String("40M"))
      band = 40;
    else if (value == QLatin1String("80M"))
      band = 80;
    else if (value == QLatin1String("30M"))
      band = 30;
    else
      return Refuse(p, QStringLiteral("Band ungültig!\n\nEs ist nur 40m, 80m oder 30m möglich!"), Icon::Critical);
    for (size_t i = first; i < last; ++i) {
      m_copy[i].Band = std::int16_t(band);
      // The frequency is reset to the band's default, replacing whatever was logged.
      m_copy[i].FreqKhz = DefaultFrequencyKhz(band);
    }
    break;
  }
  case BulkUnit::None:
    break;
  }
  m_unsaved = true;
  // Once any change covered the whole copy, the flag stays set until a successful save clears it.
  m_wholeLog = m_wholeLog || !range;
  if (interactive)
    p.message(AppliedText(), Icon::Information, Buttons::Ok);
  return {Outcome::Applied, false};
}

BulkChange::SaveResult BulkChange::save(Session& s, bool interactive) {
  if (interactive && s.prompter->message(SaveQuestionText(), Icon::Question, Buttons::YesNoCancel) != Answer::Yes)
    return SaveResult::Declined;
  BusyPointer busy(*s.prompter);
  // The snapshot puts the store back when SaveLog fails and the operator cancels.
  const StoreSnapshot before = StoreSnapshot::Of(s.store);

  // The changes go into the log as it is now, not into the copy of before.
  m_arrived.clear();
  m_vanished.clear();
  QHash<QString, size_t> now;
  // Deleted records are left out, so a changed QSO deleted meanwhile is not found and is reported
  // as vanished; for a duplicated identity the later index wins.
  for (size_t i = 0; i < s.store.Records.size(); ++i)
    if (s.store.Records[i].Status != kStatusDeleted)
      now.insert(Identity(s.store.Records[i]), i);
  QSet<QString> shown;
  for (size_t i = 0; i < m_orig.size() && i < m_copy.size(); ++i) {
    // A QSO deleted when the window opened is no QSO of the change, even if it
    // has come back since (another station brought it back).
    if (m_orig[i].Status == kStatusDeleted)
      continue;
    const QString id = Identity(m_orig[i]);
    shown.insert(id);
    // A scratch copy, used only to learn whether anything changed, so unchanged QSOs never touch
    // the live record.
    QsoRecord probe = m_orig[i];
    if (!ApplyChangedFields(m_orig[i], m_copy[i], probe))
      continue;
    const auto at = now.constFind(id);
    if (at == now.constEnd()) {
      if (m_orig[i].Status != kStatusDeleted)
        m_vanished << Describe(m_orig[i]);
      continue;
    }
    // Writes only the fields the window changed into the live record found by identity.
    ApplyChangedFields(m_orig[i], m_copy[i], s.store.Records[*at]);
  }
  // Arrivals are listed only after a whole-log change; a range change would not have covered them.
  if (m_wholeLog)
    for (const QsoRecord& r : s.store.Records)
      if (r.Status != kStatusDeleted && !shown.contains(Identity(r)))
        m_arrived << Describe(r);
  // A text of 10 characters or fewer is not written, yet it is still read back from the file
  // below.
  if (BuildLogText(s.store, false).size() > 10 && !SaveLog(s.store, *s.prompter)) {
    before.restore(s.store);
    return SaveResult::Cancelled;
  }

  // Read the log again from the file just written: new QSO numbers, a fresh
  // index, tallies counted from what the file holds.
  const QString path = s.store.FilePath;
  QByteArray bytes;
  QFile f(path);
  bool readable = f.open(QIODevice::ReadOnly);
  if (readable)
    bytes = f.readAll();
  LogStore fresh;
  fresh.Clear(s.seps);
  // On failure s.store is not replaced and keeps the merged records.
  if (!readable || ParseLogBytes(fresh, bytes, *s.prompter, s.seps) != ReadResult::Loaded) {
    s.prompter->message(RefusedLogText(path) + QStringLiteral("\n\nVelkaKDRW muss beendet werden."), Icon::Critical,
                        Buttons::Ok);
    return SaveResult::EndProgram;
  }
  fresh.FilePath = path;
  s.store = std::move(fresh);
  // Tallies are reset before recounting, so counts from the old store do not add up twice.
  ResetTallies(s.tally, s.districts);
  Recount(s.store, s.tally, s.districts, *s.prompter);
  // Both vectors restart from the file's records, so a later apply or save works on the new QSO
  // numbers.
  m_orig = m_copy = s.store.Records;
  m_unsaved = false;
  m_wholeLog = false;
  if (!m_arrived.isEmpty() || !m_vanished.isEmpty()) {
    QString text;
    if (!m_arrived.isEmpty())
      text += QStringLiteral("Während das Fenster offen war, kamen %1 QSOs dazu. Sie wurden nicht geändert:\n")
                  .arg(m_arrived.size()) +
              m_arrived.join(QLatin1Char('\n'));
    if (!m_vanished.isEmpty())
      text += QString(text.isEmpty() ? QString() : QStringLiteral("\n\n")) +
              QStringLiteral("%1 QSOs wurden inzwischen gelöscht und nicht geändert:\n").arg(m_vanished.size()) +
              m_vanished.join(QLatin1Char('\n'));
    s.prompter->message(text, Icon::Information, Buttons::Ok);
  }
  return SaveResult::Saved;
}

bool BulkChange::confirmClose(Prompter& p) const {
  if (!m_unsaved)
    return true;
  // No and Cancel both keep the window open.
  return p.message(CloseQuestionText(), Icon::Question, Buttons::YesNoCancel) == Answer::Yes;
}

} // namespace vk
