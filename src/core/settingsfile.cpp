/*
 * Reads and writes INI settings. Each public call checks its names, loads the whole file into a
 * list of lines, finds the section and key by case-insensitive search, edits the list and stores
 * it back whole. A process-wide table keyed by path sits between load and store. While a
 * SettingsBatch for that path lives, the first load fills a cached copy, later loads read it, and
 * stores only replace it and mark it dirty. The outermost batch's destructor then writes the file
 * once. Failures go to the prompter as a critical message with an error code; without a prompter
 * they pass silently.
 */
#include "core/settingsfile.h"

#include "core/codepage.h"
#include "core/logfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <limits>
#include <optional>
#include <vector>

namespace vk {

QString IniReadNumberError() {
  return QStringLiteral("Es ist beim Lesen einer Zahl aus der INI-Datei ein FEHLER aufgetreten!");
}
QString IniReadError() { return QStringLiteral("Es ist beim lesen in einer INI-Datei ein FEHLER aufgetreten!"); }
QString IniWriteError() {
  return QStringLiteral("Es ist beim schreiben in einer INI-Datei ein FEHLER aufgetreten!");
}
QString IniDeleteError() {
  return QStringLiteral("Es ist beim löschen in einer INI-Datei ein FEHLER aufgetreten!");
}

// The file as a list of lines; the helpers work with indices into this list.
struct SettingsFile::Content {
  std::vector<QString> lines; // without line ends

  static bool isHeader(const QString& line) { return line.trimmed().startsWith(QLatin1Char('[')); }
  // The name runs from after the '[' to the first ']', or to the line's end when there is none.
  // For example, "  [ Log ]x" gives "Log".
  static QString headerName(const QString& line) {
    const QString t = line.trimmed();
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
  }
  // Index of the header line of the section, or -1.
  qsizetype findSection(const QString& section) const {
    // The first matching header wins; a later section with the same name is never found.
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i)
      if (isHeader(lines[i]) && headerName(lines[i]).compare(section.trimmed(), Qt::CaseInsensitive) == 0)
        return i;
    return -1;
  }
  // One past the last non-empty line of the section whose header is at h.
  qsizetype contentEnd(qsizetype h) const {
    // Trailing blank lines are left out, so a new key goes right after the last entry and the
    // blank line before the next header stays in place. For example, with lines "[A]", "a=1", "",
    // "[B]", sectionEnd(0) is 3 and contentEnd(0) is 2.
    qsizetype at = sectionEnd(h);
    while (at > h + 1 && lines[size_t(at - 1)].trimmed().isEmpty())
      --at;
    return at;
  }
  // One past the last line of the section whose header is at h.
  qsizetype sectionEnd(qsizetype h) const {
    qsizetype i = h + 1;
    while (i < qsizetype(lines.size()) && !isHeader(lines[i]))
      ++i;
    return i;
  }
  static std::optional<std::pair<QString, QString>> splitKey(const QString& line) {
    // The split is at the first '=', so a value may itself contain '='. "Pfad = a=b " gives
    // ("Pfad", "a=b").
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
      return std::nullopt;
    return std::make_pair(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
  }
  // Index of the key's line inside the section at h, or -1.
  qsizetype findKey(qsizetype h, const QString& key) const {
    const qsizetype end = sectionEnd(h);
    // Lines without '=' are skipped; the first matching key wins.
    for (qsizetype i = h + 1; i < end; ++i) {
      auto kv = splitKey(lines[i]);
      if (kv && kv->first.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
        return i;
    }
    return -1;
  }
};

void SettingsFile::beep() const {
  if (m_prompter)
    m_prompter->beep();
}

void SettingsFile::fail(const QString& text, int code) const {
  if (m_prompter)
    m_prompter->message(text + QStringLiteral("\nFehlercode: ") + QString::number(code), Icon::Critical,
                        Buttons::Ok, DefaultButton::First, QStringLiteral("Fehler"));
}

namespace {

// The settings files with a batch running: their collected lines, and whether
// anything was written to them.
struct Batch {
  // depth counts the live SettingsBatch objects for the path. loaded is set once the lines are
  // cached, and dirty is set once anything was stored.
  int depth = 0;
  bool loaded = false;
  bool dirty = false;
  std::vector<QString> lines;
};

QHash<QString, Batch>& Batches() {
  static QHash<QString, Batch> batches;
  return batches;
}

} // namespace

bool SettingsFile::exists() const {
  if (m_path.isEmpty())
    return false;
  // A batch holding lines counts as an existing file, even before the file is on disk.
  if (const auto it = Batches().constFind(m_path); it != Batches().cend() && it->loaded)
    return true;
  return QFileInfo(m_path).isFile();
}

bool SettingsFile::load(Content& content, const QString& errorText) const {
  // Looks the path up before using operator[], so a plain load never adds an entry to the table.
  Batch* batch = Batches().contains(m_path) ? &Batches()[m_path] : nullptr;
  if (batch && batch->loaded) {
    content.lines = batch->lines;
    return true;
  }
  QFile f(m_path);
  if (!f.open(QIODevice::ReadOnly)) {
    fail(errorText, int(f.error()));
    return false;
  }
  // The whole file is decoded from Windows-1252 before it is split into lines.
  const QString text = FromCp1252(f.readAll());
  if (f.error() != QFileDevice::NoError) {
    fail(errorText, int(f.error()));
    return false;
  }
  // Splits at LF and drops a CR before it. A final line end adds no empty line: "a\r\nb\r\n" gives
  // "a" and "b", while "a\n\nb" gives "a", "", "b".
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype nl = text.indexOf(QLatin1Char('\n'), start);
    if (nl < 0)
      nl = text.size();
    QString line = text.mid(start, nl - start);
    if (line.endsWith(QLatin1Char('\r')))
      line.chop(1);
    content.lines.push_back(line);
    start = nl + 1;
  }
  if (batch) {
    batch->lines = content.lines;
    batch->loaded = true;
  }
  return true;
}

bool SettingsFile::store(const Content& content, const QString& errorText) const {
  // Inside a batch nothing touches the disk, and the store always succeeds.
  if (const auto it = Batches().find(m_path); it != Batches().end()) {
    it->lines = content.lines;
    it->loaded = true;
    it->dirty = true;
    return true;
  }
  QString text;
  for (const QString& line : content.lines)
    text += line + QStringLiteral("\r\n");
  // The old file stays whole unless every byte of the new one reached the disk.
  if (const std::optional<QString> why = WriteFileAtomically(m_path, ToCp1252(text))) {
    fail(errorText + QLatin1Char('\n') + *why + QLatin1Char('.'), int(QFileDevice::WriteError));
    return false;
  }
  return true;
}

std::optional<QString> SettingsFile::value(const QString& section, const QString& key,
                                          const QString& errorText) const {
  // An empty name or a missing file beeps and reads as no value, without an error message.
  if (section.isEmpty() || key.isEmpty() || !exists()) {
    beep();
    return std::nullopt;
  }
  BusyPointer busy(m_prompter);
  Content c;
  if (!load(c, errorText))
    return std::nullopt;
  const qsizetype h = c.findSection(section);
  const qsizetype k = h < 0 ? -1 : c.findKey(h, key);
  if (k < 0)
    return std::nullopt;
  // findKey only matches lines that contain '=', so splitKey has a result here.
  return Content::splitKey(c.lines[k])->second;
}

int SettingsFile::ReadNumber(const QString& section, const QString& key) const {
  const std::optional<QString> found = value(section, key, IniReadNumberError());
  if (!found)
    return 0;
  // Like the Windows integer read: optional "-", then decimal digits.
  const QString& v = *found;
  // Reading stops at the first non-digit: "12px" gives 12, while "abc", "-" and "" give 0.
  qsizetype i = 0;
  bool negative = false;
  if (i < v.size() && (v[i] == QLatin1Char('-') || v[i] == QLatin1Char('+'))) {
    negative = v[i] == QLatin1Char('-');
    ++i;
  }
  // A number beyond the integer range counts as invalid, as a text does: no
  // window position, index or count is ever that large.
  qint64 n = 0;
  for (; i < v.size() && v[i] >= QLatin1Char('0') && v[i] <= QLatin1Char('9'); ++i) {
    n = n * 10 + (v[i].unicode() - '0');
    // Checking after each digit keeps the 64-bit sum from overflowing. "2147483648" gives 0, and
    // so does "-2147483648".
    if (n > std::numeric_limits<int>::max())
      return 0;
  }
  return negative ? -static_cast<int>(n) : static_cast<int>(n);
}

QString SettingsFile::ReadText(const QString& section, const QString& key) const {
  QString v = value(section, key, IniReadError()).value_or(QString());
  // Strips one pair of matching quotes only: "'abc'" gives abc, while a value opening with a
  // double quote and closing with a single quote stays as it is.
  if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) && v.back() == v.front())
    v = v.mid(1, v.size() - 2);
  return v.left(32767);
}

void SettingsFile::WriteText(const QString& section, const QString& key, const QString& value) const {
  if (m_path.isEmpty() || section.isEmpty() || key.isEmpty()) {
    beep();
    return;
  }
  BusyPointer busy(m_prompter);
  Content c;
  // With no file, the lines start empty and the store below creates the file.
  if (exists() && !load(c, IniWriteError()))
    return;
  const QString line = key + QLatin1Char('=') + value;
  qsizetype h = c.findSection(section);
  if (h < 0) {
    // A new section is appended at the end with its name in upper case. An existing section keeps
    // its spelling, while a key line is rewritten with the key as the caller spells it.
    c.lines.push_back(QLatin1Char('[') + section.toUpper() + QLatin1Char(']'));
    c.lines.push_back(line);
  } else if (const qsizetype k = c.findKey(h, key); k >= 0) {
    c.lines[k] = line;
  } else {
    // A new key goes after the section's last non-empty line (see contentEnd).
    c.lines.insert(c.lines.begin() + c.contentEnd(h), line);
  }
  store(c, IniWriteError());
}

QStringList SettingsFile::ReadSection(const QString& section) const {
  QStringList result;
  if (section.isEmpty() || !exists()) {
    beep();
    // The trailing empty element is added on every path, errors included.
    result << QString();
    return result;
  }
  BusyPointer busy(m_prompter);
  Content c;
  if (load(c, IniReadError())) {
    const qsizetype h = c.findSection(section);
    if (h >= 0) {
      // Plain lines without '=' are returned too; blank lines are dropped.
      for (qsizetype i = h + 1; i < c.sectionEnd(h); ++i) {
        const QString t = c.lines[i].trimmed();
        if (!t.isEmpty())
          result << t;
      }
    }
  }
  result << QString();
  return result;
}

void SettingsFile::WriteSection(const QString& section, const QStringList& lines) const {
  if (m_path.isEmpty() || section.isEmpty()) {
    beep();
    return;
  }
  BusyPointer busy(m_prompter);
  Content c;
  if (exists() && !load(c, IniWriteError()))
    return;
  std::vector<QString> body;
  // Only empty entries are dropped; blank-only lines are kept as given.
  for (const QString& l : lines)
    if (!l.isEmpty())
      body.push_back(l);
  qsizetype h = c.findSection(section);
  if (h < 0) {
    c.lines.push_back(QLatin1Char('[') + section.toUpper() + QLatin1Char(']'));
    c.lines.insert(c.lines.end(), body.begin(), body.end());
  } else {
    // The old content is removed only up to contentEnd, so the blank lines before the next header
    // survive.
    c.lines.erase(c.lines.begin() + h + 1, c.lines.begin() + c.contentEnd(h));
    c.lines.insert(c.lines.begin() + h + 1, body.begin(), body.end());
  }
  store(c, IniWriteError());
}

void SettingsFile::DeleteSection(const QString& section) const {
  if (!exists() || section.isEmpty()) {
    beep();
    return;
  }
  Content c;
  if (!load(c, IniDeleteError()))
    return;
  const qsizetype h = c.findSection(section);
  if (h < 0)
    return;
  // Removes the header, its lines and any blank lines up to the next header.
  c.lines.erase(c.lines.begin() + h, c.lines.begin() + c.sectionEnd(h));
  store(c, IniDeleteError());
}

} // namespace vk

namespace vk {

SettingsBatch::SettingsBatch(const SettingsFile& file) : m_file(file) {
  if (m_file.m_path.isEmpty())
    return;
  // operator[] creates the entry, which makes the later load and store calls for this path use the
  // cache.
  Batch& b = Batches()[m_file.m_path];
  m_outermost = b.depth++ == 0;
}

SettingsBatch::~SettingsBatch() {
  if (m_file.m_path.isEmpty())
    return;
  const auto it = Batches().find(m_file.m_path);
  // An inner batch only lowers the depth; the cached lines stay for the outer one.
  if (it == Batches().end() || --it->depth > 0)
    return;
  // The entry is copied and erased before the store, so store finds no batch and writes to disk.
  const Batch b = *it;
  Batches().erase(it);
  // When nothing was stored, the file is never rewritten.
  if (!m_outermost || !b.dirty)
    return;
  SettingsFile::Content content;
  content.lines = b.lines;
  m_file.store(content, IniWriteError());
}

} // namespace vk
