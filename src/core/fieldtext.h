#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vk {

// The text of a field of a QSO record. It reads like a QString (it converts to
// `const QString&` and offers the read-only QString calls the code uses) but
// takes 8 bytes in the record: the text lives in a shared, reference-counted
// block, and copies of a record share it. The log reader hands out one block
// per distinct value of a file, so the many equal dates, modes, reports and
// operators of a large log are held once. Assigning a text replaces the
// block; a block is never changed once made, so a `const QString&` taken from
// a field stays valid while that field keeps its text. A text becomes a field
// text by assignment or explicitly, so `cond ? text : field` is a QString.
//
// The count of a block is a plain integer, not an atomic one: records and
// their texts live on the thread that holds the log (the UI thread in the
// program), and an atomic count on every copy and release made loading a
// large log a third slower. To hand record data to another thread, hand over
// QStrings (`str()` copies are ordinary, thread-safe QStrings) or the file
// line, never a record or a FieldText.
class FieldText {
public:
  FieldText() noexcept = default;
  explicit FieldText(const QString& text) : m_node(Make(QString(text))) {}
  explicit FieldText(QString&& text) : m_node(Make(std::move(text))) {}
  explicit FieldText(QStringView text) : m_node(Make(text.toString())) {}
  explicit FieldText(QLatin1StringView text) : m_node(Make(QString(text))) {}
  explicit FieldText(const char* utf8) : m_node(Make(QString::fromUtf8(utf8))) {}
  FieldText(const FieldText& other) noexcept : m_node(other.m_node) { Retain(); }
  FieldText(FieldText&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) {}
  FieldText& operator=(const FieldText& other) noexcept {
    FieldText copy(other);
    std::swap(m_node, copy.m_node);
    return *this;
  }
  FieldText& operator=(FieldText&& other) noexcept {
    std::swap(m_node, other.m_node);
    return *this;
  }
  FieldText& operator=(const QString& text) { return *this = FieldText(text); }
  FieldText& operator=(QString&& text) { return *this = FieldText(std::move(text)); }
  FieldText& operator=(QStringView text) { return *this = FieldText(text); }
  FieldText& operator=(QLatin1StringView text) { return *this = FieldText(text); }
  FieldText& operator=(const char* utf8) { return *this = FieldText(utf8); }
  ~FieldText() { Release(); }

  // The text; an empty field gives a null QString, as a new record's fields do.
  const QString& str() const noexcept { return m_node ? m_node->text : Empty(); }
  operator const QString&() const noexcept { return str(); }
  operator QStringView() const noexcept { return str(); }

  // Whether both fields share one block (equal texts need not).
  bool sharesWith(const FieldText& other) const noexcept { return m_node == other.m_node; }

  bool isEmpty() const noexcept { return m_node == nullptr; }
  qsizetype size() const noexcept { return str().size(); }
  qsizetype length() const noexcept { return str().size(); }
  QChar at(qsizetype i) const { return str().at(i); }
  QChar operator[](qsizetype i) const { return str().at(i); }
  QChar front() const { return str().front(); }
  QChar back() const { return str().back(); }
  const QChar* constData() const noexcept { return str().constData(); }
  QString::const_iterator begin() const noexcept { return str().begin(); }
  QString::const_iterator end() const noexcept { return str().end(); }

  QString left(qsizetype n) const { return str().left(n); }
  QString right(qsizetype n) const { return str().right(n); }
  QString mid(qsizetype pos, qsizetype n = -1) const { return str().mid(pos, n); }
  QString trimmed() const { return str().trimmed(); }
  QString toUpper() const { return str().toUpper(); }
  QString toLower() const { return str().toLower(); }
  template <typename T> bool startsWith(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return str().startsWith(t, cs);
  }
  template <typename T> bool endsWith(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return str().endsWith(t, cs);
  }
  template <typename T> bool contains(const T& t, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return str().contains(t, cs);
  }
  template <typename T> qsizetype indexOf(const T& t, qsizetype from = 0) const { return str().indexOf(t, from); }
  int toInt(bool* ok = nullptr, int base = 10) const { return str().toInt(ok, base); }
  double toDouble(bool* ok = nullptr) const { return str().toDouble(ok); }
  QByteArray toUtf8() const { return str().toUtf8(); }
  QByteArray toLatin1() const { return str().toLatin1(); }
  std::string toStdString() const { return str().toStdString(); }
  QString arg(const QString& a) const { return str().arg(a); }

  void clear() noexcept { *this = FieldText(); }

  friend bool operator==(const FieldText& a, const FieldText& b) noexcept {
    return a.m_node == b.m_node || a.str() == b.str();
  }
  friend bool operator==(const FieldText& a, const QString& b) noexcept { return a.str() == b; }
  friend bool operator==(const FieldText& a, QStringView b) noexcept { return a.str() == b; }
  friend bool operator==(const FieldText& a, QLatin1StringView b) noexcept { return a.str() == b; }
  friend bool operator==(const FieldText& a, const char* b) { return a.str() == QString::fromUtf8(b); }
  friend bool operator<(const FieldText& a, const FieldText& b) noexcept { return a.str() < b.str(); }
  friend bool operator<(const FieldText& a, const QString& b) noexcept { return a.str() < b; }
  friend bool operator<(const QString& a, const FieldText& b) noexcept { return a < b.str(); }
  friend bool operator>(const FieldText& a, const FieldText& b) noexcept { return b.str() < a.str(); }
  friend bool operator<=(const FieldText& a, const FieldText& b) noexcept { return !(b.str() < a.str()); }
  friend bool operator>=(const FieldText& a, const FieldText& b) noexcept { return !(a.str() < b.str()); }

  friend QString operator+(const FieldText& a, const FieldText& b) { return a.str() + b.str(); }
  friend QString operator+(const FieldText& a, const QString& b) { return a.str() + b; }
  friend QString operator+(const QString& a, const FieldText& b) { return a + b.str(); }
  friend QString operator+(QString&& a, const FieldText& b) { return std::move(a) + b.str(); }
  friend QString operator+(const FieldText& a, QChar b) { return a.str() + b; }
  friend QString operator+(QChar a, const FieldText& b) { return a + b.str(); }
  friend QString operator+(const FieldText& a, const char* b) { return a.str() + QString::fromUtf8(b); }
  friend QString operator+(const char* a, const FieldText& b) { return QString::fromUtf8(a) + b.str(); }
  friend QString& operator+=(QString& a, const FieldText& b) { return a += b.str(); }

private:
  struct Node {
    int refs{1};
    QString text;
  };

  static const QString& Empty() noexcept {
    static const QString empty;
    return empty;
  }
  static Node* Make(QString&& text) {
    if (text.isEmpty())
      return nullptr;
    Node* node = new Node;
    node->text = std::move(text);
    return node;
  }
  void Retain() const noexcept {
    if (m_node)
      ++m_node->refs;
  }
  void Release() noexcept {
    if (m_node && --m_node->refs == 0)
      delete m_node;
  }

  Node* m_node = nullptr;
};

// Hands out one shared FieldText per distinct text, for building many records
// at once (the log reader): equal texts share one block. Only short texts are
// shared; a longer one (a note) gets a block of its own.
class FieldTextPool {
public:
  static constexpr qsizetype kLongest = 16;

  // `expected`: about how many distinct texts will come (the table grows
  // beyond it when needed).
  explicit FieldTextPool(size_t expected = 0);

  // The text of Windows-1252 bytes.
  FieldText fromCp1252(QByteArrayView bytes);
  // The same for a text.
  FieldText get(const QString& text);

private:
  size_t slotOf(std::uint32_t hash, QByteArrayView bytes) const;
  void grow();

  std::vector<std::uint32_t> m_hashes; // 0: unused slot
  std::vector<FieldText> m_texts;      // of the hashes
  size_t m_used = 0;
};

} // namespace vk
