/*
 * Holds the rules of the station-data window: callsign key filtering, line-ending and text
 * helpers, the operator-call list editor and StationLogLogic. StationLogLogic edits the session's
 * open header directly in settings mode, or a copy taken at construction in new-log mode.
 * initialForm fills the window, importLastLog can overwrite fields from the last log, and save
 * checks the form, writes it into the header and then the log file. After the log file is written,
 * save rewrites the operator-call section of the settings. In new-log mode a file name must come
 * from namePrompt before save can succeed; save runs the prompt itself when the name is still
 * empty.
 */
#include "station/stationlog_logic.h"

#include "core/codepage.h"
#include "core/contest.h"
#include "core/errorbox.h"
#include "core/filenames.h"
#include "core/logfile.h"
#include "core/logstore.h"
#include "core/numbers.h"
#include "core/prompter.h"
#include "core/vkerror.h"
#include "logmgmt/backup.h"
#include "session/lastlog.h"
#include "session/session.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <array>

namespace vk {

namespace {

const QString kPathe = QStringLiteral("Pathe");
// Settings section holding the operator-call list; it is read in the constructor and deleted and
// rewritten as a whole on every successful save.
const QString kOpCalls = QStringLiteral("OPCALLs");

// Normalises any mix of line endings to CR LF. Pairs are collapsed first so they are not doubled,
// e.g. "a\r\nb\rc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
QString Crlf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return text;
}

// Only CR LF pairs become LF; a lone CR is left as it is.
QString Lf(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}

// Splits a stored date such as "1.5.2024" into its three numbers.
std::optional<std::array<int, 3>> DateNumbers(const QString& text) {
  // A value of -1 means no digit has been seen since the last separator. The appended space
  // flushes the final number. Any non-digit, including a non-ASCII digit, acts as a separator, so
  // "1..5 2024" also gives three numbers.
  std::array<int, 3> n{};
  int count = 0;
  int value = -1;
  for (QChar c : text.trimmed() + QLatin1Char(' ')) {
    if (c.isDigit() && c.unicode() < 128) {
      value = (value < 0 ? 0 : value) * 10 + (c.unicode() - '0');
      // Caps each number at five digits so the running value cannot overflow; longer runs reject
      // the whole date.
      if (value > 99999)
        return std::nullopt;
    } else if (value >= 0) {
      // A fourth number rejects the text, as do fewer than three (checked after the loop), e.g.
      // "1.5" gives nullopt.
      if (count == 3)
        return std::nullopt;
      n[size_t(count++)] = value;
      value = -1;
    }
  }
  if (count != 3)
    return std::nullopt;
  return n;
}

// An option index read from a header or a file; nullopt when it is no option.
std::optional<int> OptionIndex(const QString& value, int count) {
  if (!IsNumeric(value))
    return std::nullopt;
  // The leading number is rounded half to even, so "2.5" with count 5 gives 2. Negative or
  // too-large values give nullopt, and callers keep their default.
  const double v = RoundHalfEven(LeadingNumber(value));
  if (v < 0 || v >= count)
    return std::nullopt;
  return int(v);
}

} // namespace

std::optional<QChar> FilterCallKey(QChar key) {
  const char16_t u = key.unicode();
  if (u == 3 || u == 8 || u == 24)
    return key;
  if ((u >= u'0' && u <= u'9') || u == u'/')
    return key;
  // ASCII lower-case letters become upper case by subtracting 32; letters outside ASCII are
  // dropped.
  if (u >= u'a' && u <= u'z')
    return QChar(char16_t(u - 32));
  if (u >= u'A' && u <= u'Z')
    return key;
  if (u == u'-')
    return QChar(u'/');
  return std::nullopt;
}

QString FilterCallText(const QString& text) {
  QString out;
  for (QChar c : text) {
    // Control characters are removed before the key filter, so the copy, backspace and cut codes
    // that FilterCallKey passes never end up in the text.
    if (c.unicode() < 32)
      continue;
    if (const auto f = FilterCallKey(c))
      out += *f;
  }
  return out;
}

QString RebreakText(const QStringList& displayedLines) {
  QString text;
  for (const QString& line : displayedLines)
    text += line + QStringLiteral("\r\n");
  // All trailing empty lines are stripped before exactly one CR LF is added; an empty list gives
  // just "\r\n".
  while (text.endsWith(QStringLiteral("\r\n")))
    text.chop(2);
  return text + QStringLiteral("\r\n");
}

QString EmergencyPowerText(const QString& mailContest) {
  return QStringLiteral("Die Station wurde in beiden Contestperioden unabhängig vom öffentlichen Stromnetz betrieben. "
                        "Dies zählt +2 Multiplikatorpunkte.\n"
                        "Bei Notstrombetrieb sind Fotos der Anlage an ") +
         mailContest + QStringLiteral(" zu senden.");
}

QString OverwriteLogQuestion(std::optional<int> qsos) {
  QString held;
  if (!qsos)
    held = QStringLiteral("Die Datei ist kein lesbares Log.");
  else if (*qsos == 1)
    held = QStringLiteral("Das Log enthält 1 QSO.");
  else
    held = QStringLiteral("Das Log enthält %1 QSOs.").arg(*qsos);
  return QStringLiteral("Datei existiert bereits! Überschreiben?\n\n") + held +
         QStringLiteral("\nDie alte Datei wird im Ordner 'Sicherung' aufbewahrt.");
}

// --- operator-call list editor ---------------------------------------------------

OpCallListEditor::OpCallListEditor(Prompter& prompter, QStringList calls) : m_p(prompter), m_calls(std::move(calls)) {}

bool OpCallListEditor::startNew() {
  // The list is full at kMaxOpCalls entries, the 10 named in the message.
  if (m_calls.size() >= kMaxOpCalls) {
    m_p.message(QStringLiteral("Es sind maximal 10 Rufzeichen möglich.\n"
                               "Du must zuerst ein Rufzeichen löschen um ein neues eingeben zu können!"),
                Icon::Information, Buttons::Ok);
    return false;
  }
  m_editing = true;
  // Clearing the row makes accept append rather than replace.
  m_row.reset();
  m_editText.clear();
  return true;
}

bool OpCallListEditor::startEdit(const QList<int>& selectedRows) {
  QList<int> rows;
  for (int r : selectedRows)
    if (r >= 0 && r < m_calls.size())
      rows << r;
  if (rows.isEmpty()) {
    m_p.message(QStringLiteral("Kein Rufzeichen ausgewählt!"), Icon::Information, Buttons::Ok);
    return false;
  }
  // Out-of-range rows are ignored, and the smallest valid index is edited whatever the order of
  // the selection.
  const int row = *std::min_element(rows.begin(), rows.end());
  m_editing = true;
  m_row = row;
  m_editText = m_calls[row];
  return true;
}

bool OpCallListEditor::accept(const QString& text) {
  const QString call = text.trimmed().toUpper();
  if (call.size() < 3) {
    m_p.message(QStringLiteral("Rufzeichen muss mindestens 3 Zeichen lang sein!"), Icon::Critical, Buttons::Ok);
    return false;
  }
  // When the edited row is no longer inside the list, the text is appended instead. A refused text
  // leaves the box open because cancelEdit is not reached.
  if (m_row && *m_row < m_calls.size())
    m_calls[*m_row] = call;
  else
    m_calls << call;
  cancelEdit();
  return true;
}

void OpCallListEditor::cancelEdit() {
  m_editing = false;
  m_row.reset();
  m_editText.clear();
}

void OpCallListEditor::remove(const QList<int>& selectedRows) {
  QList<int> rows;
  for (int r : selectedRows)
    if (r >= 0 && r < m_calls.size() && !rows.contains(r))
      rows << r;
  if (rows.isEmpty()) {
    m_p.message(QStringLiteral("Kein Rufzeichen ausgewählt!"), Icon::Information, Buttons::Ok);
    return;
  }
  // Sorting puts the questions in list order.
  std::sort(rows.begin(), rows.end());
  QList<int> removed;
  for (int r : rows) {
    const Answer a =
        m_p.message(QStringLiteral("Möchtest du '") + m_calls[r] + QStringLiteral("' wirklich aus der Liste löschen?"),
                    Icon::Question, Buttons::YesNoCancel);
    // Cancel stops the questions, but entries already confirmed with Yes are still removed below.
    if (a == Answer::Cancel)
      break;
    if (a == Answer::No) {
      m_p.beep();
      continue;
    }
    removed << r;
  }
  // Removing from the highest index down keeps the lower indices valid; for rows 1 and 3, row 3
  // goes first.
  for (auto it = removed.crbegin(); it != removed.crend(); ++it)
    m_calls.removeAt(*it);
}

// --- the window's rules ---------------------------------------------------------------

StationLogLogic::StationLogLogic(Session& session, StationLogMode mode)
    : m_s(session), m_mode(mode), m_newHeader(session.store.Header) {
  QStringList calls = m_s.settings.ReadSection(kOpCalls);
  if (!calls.isEmpty())
    calls.removeLast(); // the final empty element
  m_opCalls = calls;
  // In new-log mode the name stays empty until namePrompt chooses one.
  if (m_mode == StationLogMode::Settings)
    m_fileName = m_s.CurrentLogName;
  // Remembered so cancel can restore the emergency power that the open log's file holds.
  m_emergencyAtOpen = m_s.store.Header.EmergencyPower;
}

QDate StationLogLogic::today() const { return m_s.clock->now().date(); }

StationHeader& StationLogLogic::editedHeader() {
  // In settings mode the changes go straight into the open store's header, so they take effect
  // before any save.
  return m_mode == StationLogMode::Settings ? m_s.store.Header : m_newHeader;
}

const StationHeader& StationLogLogic::header() const {
  return m_mode == StationLogMode::Settings ? m_s.store.Header : m_newHeader;
}

QStringList StationLogLogic::districtEntries() const {
  QStringList entries;
  // Districts are indexed from 1 through count inclusive.
  for (int i = 1; i <= m_s.districts.count(); ++i)
    entries << m_s.districts[i].Code + QStringLiteral(" - ") + m_s.districts[i].Name;
  // Each entry starts with its code, so sorting orders the list by code.
  entries.sort();
  return entries;
}

QStringList StationLogLogic::monthNames() const {
  QStringList names;
  const QLocale locale = QLocale::system();
  for (int m = 1; m <= 12; ++m)
    names << locale.monthName(m, QLocale::LongFormat);
  return names;
}

QStringList StationLogLogic::yearEntries() const {
  QStringList years;
  const int y = today().year();
  for (int i = 0; i <= 3; ++i)
    years << QString::number(y - i);
  return years;
}

StationForm StationLogLogic::initialForm() const {
  StationForm f;
  const StationHeader& h = header();
  // Any nonzero stored value shows as "Ja"; setEmergencyPower stores 2 for it.
  f.emergency = h.EmergencyPower != 0 ? 1 : 0;
  if (m_mode != StationLogMode::Settings)
    return f;
  f.call = h.MyCall;
  f.locator = h.MyLocator;
  // The district is matched by its first two characters against MyBz. With no match the field
  // stays empty, and save refuses it.
  for (const QString& entry : districtEntries())
    if (entry.left(2) == h.MyBz) {
      f.district = entry;
      break;
    }
  // Stored values outside an option's range fall back to the defaults given here.
  f.omYl = OptionIndex(QString::number(h.OmYl), 2).value_or(0);
  f.opCall = h.OpCall;
  f.name = h.OpName;
  f.address = h.Address;
  f.plz = h.Plz;
  f.city = h.City;
  f.email = h.Email;
  f.entryClass = OptionIndex(QString::number(h.EntryClass), 5).value_or(kClassSsb);
  f.powerClass = OptionIndex(QString::number(h.PowerClass), 2).value_or(0);
  f.station = Lf(h.Station);
  f.comment = Lf(h.Comment);
  // The exam date is read only for the Newcomer class. Each part is taken only when it is valid,
  // and a year missing from the year list is left empty, so save then asks for a new date.
  if (ExamFrameVisible(f.entryClass)) {
    if (const auto d = DateNumbers(h.ExamDate)) {
      const auto [day, month, year] = *d;
      if (day >= 1 && day <= 31)
        f.examDay = QString::number(day);
      if (month >= 1 && month <= 12)
        f.examMonth = monthNames()[month - 1];
      if (yearEntries().contains(QString::number(year)))
        f.examYear = QString::number(year);
    }
  }
  f.opClass = OptionIndex(QString::number(h.OpClass), 3).value_or(0);
  return f;
}

// Option 1 is stored as 2; every other option is stored as 0.
void StationLogLogic::setEmergencyPower(int option) { editedHeader().EmergencyPower = option == 1 ? 2 : 0; }

void StationLogLogic::cancel() {
  // Only settings mode changes the open header; in new-log mode the edited copy is simply
  // discarded.
  if (m_mode != StationLogMode::Settings || m_s.store.Header.EmergencyPower == m_emergencyAtOpen)
    return;
  m_s.store.Header.EmergencyPower = m_emergencyAtOpen;
  m_s.windows.requestRefresh(WindowId::StatistikForm);
}

StationFocus StationLogLogic::namePrompt(const QString& call) {
  Prompter& p = *m_s.prompter;
  const QString trimmed = call.trimmed();
  // A call shorter than 3 characters after trimming sends the focus back to the call field.
  if (trimmed.size() < 3) {
    p.message(QStringLiteral("Bitte zuerst das Stationsrufzeichen eingeben!"), Icon::Information, Buttons::Ok);
    return StationFocus::Call;
  }
  // Proposes "KDRW_", today's date as yyyyMMdd, "_" and the upper-case call, with slashes turned
  // into underscores; a call of "oe1abc/p" ends in "OE1ABC_P".
  QString proposal =
      QStringLiteral("KDRW_") + today().toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + trimmed.toUpper();
  proposal.replace(QLatin1Char('/'), QLatin1Char('_'));
  // The prompt repeats only when an existing file is not confirmed for replacing. Cancel, an empty
  // answer or an invalid name returns without setting the file name.
  for (;;) {
    const std::optional<QString> answer =
        p.input(QStringLiteral("Namen für neues Log eingeben"), QStringLiteral("Dateiname"), proposal);
    if (!answer || answer->isEmpty())
      return StationFocus::None;
    QString name = *answer;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (!IsAcceptableFileName(name)) {
      p.message(QStringLiteral("Dateiname ungültig"), Icon::None, Buttons::Ok);
      return StationFocus::None;
    }
    const QString file = name + kLogExtension;
    // An existing file is only replaced when the new log is saved (and kept in
    // the backup folder then); cancelling the window leaves it as it is.
    const QString existing = m_s.folders.logsFolder + file;
    // The second button, "No", is the default of the overwrite question.
    if (QFileInfo::exists(existing) && p.message(OverwriteLogQuestion(CountLogQsos(m_s, existing)), Icon::Question,
                                                 Buttons::YesNo, DefaultButton::Second) != Answer::Yes)
      continue;
    m_fileName = file;
    return StationFocus::None;
  }
}

bool StationLogLogic::importLastLog(StationForm& form) {
  const QString last = LastLogName(m_s);
  const QString path = m_s.folders.logsFolder + last;
  if (last.isEmpty() || !QFileInfo(path).isFile())
    return false;
  QByteArray bytes;
  if (!RunStep(*m_s.prompter, [&] { bytes = ReadFileBytes(path); }))
    return false;
  // The file bytes are decoded as code page 1252.
  const QString text = FromCp1252(bytes);

  enum class Target {
    Call,
    Locator,
    District,
    OmYl,
    OpCall,
    Name,
    Address,
    Email,
    Class,
    Power,
    Station,
    Comment,
    ExamDate,
    OpClass,
    Plz,
    City,
    NPower
  };
  const std::pair<const char*, Target> tags[] = {
      {"[MYCALL:", Target::Call},        {"[MYLOCATOR:", Target::Locator}, {"[MYBZ:", Target::District},
      {"[MYOMYL:", Target::OmYl},        {"[MYOPCALL:", Target::OpCall},   {"[MYOPNAME:", Target::Name},
      {"[MYADRESS:", Target::Address},   {"[MYEMAIL:", Target::Email},     {"[MYWERTUNGSST:", Target::Class},
      {"[MYPWR:", Target::Power},        {"[MYSTATION:", Target::Station}, {"[MYKOMMENT:", Target::Comment},
      {"[MYEXAMDAT:", Target::ExamDate}, {"[MYOPKLASS:", Target::OpClass}, {"[MYPLZ:", Target::Plz},
      {"[MYCITY:", Target::City},        {"[MYNPOWER:", Target::NPower}};

  // Each tag is followed by a character count, "]" and then that many characters of value, e.g.
  // "[MYCALL:6]OE1ABC" gives "OE1ABC". Only the first occurrence of each tag is used.
  for (const auto& [tag, target] : tags) {
    const QString t = QLatin1String(tag);
    const qsizetype at = text.indexOf(t);
    if (at < 0)
      continue;
    const qsizetype lengthStart = at + t.size();
    const qsizetype close = text.indexOf(QLatin1Char(']'), lengthStart);
    const QString lengthText = close < 0 ? QString() : text.mid(lengthStart, close - lengthStart);
    // A malformed count on the last tag, NPower, is read as no emergency power and the import
    // still succeeds. For any other tag the file is refused, though fields taken from earlier tags
    // stay in the form.
    if (close < 0 || !IsNumeric(lengthText)) {
      if (target == Target::NPower) {
        form.emergency = 0;
        setEmergencyPower(0);
        return true;
      }
      m_s.prompter->message(RefusedLogText(path), Icon::Critical, Buttons::Ok);
      return false;
    }
    const double length = RoundHalfEven(LeadingNumber(lengthText));
    // A count below 1 after rounding skips the tag and leaves its field untouched.
    if (length < 1)
      continue;
    // The count is clamped to the text length; mid then returns whatever remains.
    const QString value = text.mid(close + 1, length > double(text.size()) ? text.size() : qsizetype(length));
    auto option = [&](int& field, int count) {
      // Only an index inside the option's range overwrites the field.
      if (const auto i = OptionIndex(value, count))
        field = *i;
    };
    switch (target) {
    case Target::Call:
      form.call = value;
      break;
    case Target::Locator:
      form.locator = value;
      break;
    case Target::OmYl:
      option(form.omYl, 2);
      break;
    case Target::OpCall:
      form.opCall = value;
      break;
    case Target::Name:
      form.name = value;
      break;
    case Target::Address:
      form.address = value;
      break;
    case Target::Email:
      form.email = value;
      break;
    case Target::Class:
      option(form.entryClass, 5);
      break;
    case Target::Power:
      option(form.powerClass, 2);
      break;
    case Target::Station:
      form.station = Lf(value);
      break;
    case Target::Comment:
      form.comment = Lf(value);
      break;
    case Target::OpClass:
      option(form.opClass, 3);
      break;
    case Target::Plz:
      form.plz = value;
      break;
    case Target::City:
      form.city = value;
      break;
    case Target::NPower:
      // Any nonzero leading number means "Ja", and the header follows at once through
      // setEmergencyPower.
      form.emergency = LeadingNumber(value) != 0 ? 1 : 0;
      setEmergencyPower(form.emergency);
      break;
    case Target::District:
    case Target::ExamDate:
      break; // checked for form, not taken over
    }
  }
  return true;
}

QString StationLogLogic::examDateText(const StationForm& form) const {
  // A month name not in the list gives indexOf -1 and so month 0. The day loses leading zeros via
  // toInt, and the session's date separator joins the parts, e.g. "05", the third month and year Y
  // give "5.3.Y" with ".".
  const int month = int(monthNames().indexOf(form.examMonth)) + 1;
  const QChar sep = m_s.seps.date;
  return QString::number(form.examDay.toInt()) + sep + QString::number(month) + sep + form.examYear;
}

StationLogLogic::SaveResult StationLogLogic::save(StationForm& form, const QStringList& stationLines,
                                                  const QStringList& commentLines) {
  Prompter& p = *m_s.prompter;
  // Shows the text as a critical message and reports failure with the field that should get the
  // focus.
  auto refuse = [&](const QString& text, StationFocus focus) {
    p.message(text, Icon::Critical, Buttons::Ok);
    return SaveResult{false, focus};
  };

  const QString call = form.call.trimmed();
  if (call.size() < 3)
    return refuse(QStringLiteral("Bitte ein gültiges Stationsrufzeichen eingeben!"), StationFocus::Call);
  // The state-station rule is checked both ways: such a call needs that class, and that class
  // needs such a call.
  const bool stateStation = IsStateStation(call.toUpper());
  if (stateStation && form.entryClass != kClassStateStation)
    return refuse(QStringLiteral("Für eine Staatsfunkstelle muss die Wertungsklasse 'Staatsfunkstelle' "
                                 "ausgewählt werden!"),
                  StationFocus::EntryClass);
  if (!stateStation && form.entryClass == kClassStateStation)
    return refuse(QStringLiteral("Wertungsklasse 'Staatsfunkstelle' mit diesem Rufzeichen nicht möglich!"),
                  StationFocus::Call);
  if (m_fileName.isEmpty()) {
    p.message(QStringLiteral("Kein Name für die Logdatei angegeben!"), Icon::Critical, Buttons::Ok);
    // A missing name starts the prompt at once, but this save still fails and must be repeated.
    return SaveResult{false, namePrompt(form.call)};
  }
  if (form.opCall.trimmed().size() < 3)
    return refuse(QStringLiteral("Bitte ein gültiges Operatorrufzeichen eingeben!"), StationFocus::OpCall);
  if (form.district.size() < 2)
    return refuse(QStringLiteral("Bitte den eigenen Bezirk auswählen!"), StationFocus::District);
  const bool examVisible = ExamFrameVisible(form.entryClass);
  if (examVisible) {
    const int month = int(monthNames().indexOf(form.examMonth)) + 1;
    const bool filled = !form.examDay.isEmpty() && month >= 1 && !form.examYear.isEmpty();
    // QDate rejects impossible days, such as the 31st of a 30-day month.
    if (!filled || !QDate(form.examYear.toInt(), month, form.examDay.toInt()).isValid())
      return refuse(QStringLiteral("Du hast kein gültiges Datum für deine Lizenzprüfung angegeben!"),
                    StationFocus::None);
  }
  // Without "@" the operator is asked: Yes returns to the email field, No saves anyway.
  if (!form.email.contains(QLatin1Char('@')) &&
      p.message(QStringLiteral("Du hast deine eMail-Adresse nicht angegeben!\nBitte gib sie zwecks Rückfragen ein!"),
                Icon::None, Buttons::YesNo) == Answer::Yes)
    return SaveResult{false, StationFocus::Email};

  BusyPointer busy(p);
  // The form keeps LF line breaks; the header gets CR LF through Crlf further down.
  form.station = Lf(RebreakText(stationLines));
  form.comment = Lf(RebreakText(commentLines));
  form.call = call;
  form.opCall = form.opCall.trimmed();
  form.locator = form.locator.trimmed();
  form.name = form.name.trimmed();
  form.address = form.address.trimmed();
  form.email = form.email.trimmed();
  form.plz = form.plz.trimmed();
  form.city = form.city.trimmed();
  // Whatever the file cannot hold (or would read as a separator) is stored and
  // shown as the file holds it, so window and file agree.
  for (QString* text : {&form.call, &form.opCall, &form.email, &form.locator, &form.name, &form.address, &form.plz,
                        &form.city, &form.station, &form.comment})
    *text = StorableText(*text);

  StationHeader& h = editedHeader();
  h.MyCall = form.call.toUpper();
  h.OpCall = form.opCall.toUpper();
  // Takes the district code from the entry, e.g. "WI - Wien" gives "WI".
  h.MyBz = form.district.trimmed().toUpper().left(2);
  h.OmYl = std::int16_t(form.omYl);
  h.EntryClass = std::int16_t(form.entryClass);
  h.PowerClass = std::int16_t(form.powerClass);
  h.OpClass = std::int16_t(form.opClass);
  // Outside the Newcomer class the header keeps whatever exam date it already held.
  if (examVisible)
    h.ExamDate = examDateText(form);
  h.Email = form.email;
  h.MyLocator = form.locator.toUpper();
  h.OpName = form.name;
  h.Address = form.address;
  h.Plz = form.plz.toUpper();
  h.City = form.city;
  h.Station = Crlf(form.station);
  h.Comment = Crlf(form.comment);
  h.EmergencyPower = form.emergency == 1 ? 2 : 0;

  const QString path = m_s.folders.logsFolder + m_fileName;
  const int year = today().year();
  bool written = false;
  if (m_mode == StationLogMode::Settings) {
    // Settings mode rebuilds the open store's text and writes it through SaveLog.
    BuildLogText(m_s.store, false, year);
    written = SaveLog(m_s.store, p);
  } else {
    // A log file of that name (the open log's too) is kept under a name of its
    // own in the backup folder before the new log replaces it.
    if (QFileInfo::exists(path) && !KeepReplacedLog(m_s, path))
      return SaveResult{false, StationFocus::None};
    // A new log holds the header and no QSO line.
    LogStore fresh;
    // The fresh store is cleared with the session's separators and then takes the edited header.
    fresh.Clear(m_s.seps);
    fresh.Header = h;
    BuildLogText(fresh, false, year);
    written = RunStep(p, [&] { SaveLogFileAtomically(path, fresh.LogBytes()); });
  }
  if (!written)
    return SaveResult{false, StationFocus::None};

  // Only settings mode adds the operator call to the list. The list is then cut back to
  // kMaxOpCalls from its end.
  if (m_mode == StationLogMode::Settings) {
    if (!m_opCalls.contains(h.OpCall))
      m_opCalls << h.OpCall;
    while (m_opCalls.size() > kMaxOpCalls)
      m_opCalls.removeLast();
  }
  // Deleting before writing drops removed entries; an empty list leaves no section at all.
  m_s.settings.DeleteSection(kOpCalls);
  if (!m_opCalls.isEmpty())
    m_s.settings.WriteSection(kOpCalls, m_opCalls);

  if (m_mode == StationLogMode::NewLog) {
    // New-log mode records the new file's name and the day it was created under "Pathe".
    m_s.settings.WriteText(kPathe, QStringLiteral("LastNewLogFile"), m_fileName);
    m_s.settings.WriteText(kPathe, QStringLiteral("LastNewLogDate"), today().toString(QStringLiteral("yyyyMMdd")));
  }
  m_s.windows.requestRefresh(WindowId::StatistikForm);
  return SaveResult{true, StationFocus::None};
}

} // namespace vk
