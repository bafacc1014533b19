#include "core/ui/textguard.h"

#include "core/fieldchars.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <algorithm>
#include <memory>

namespace vk {

namespace {

bool HasFocus(const QObject* o) {
  const auto* w = qobject_cast<const QWidget*>(o);
  return w && w->hasFocus();
}

} // namespace

CharRuleValidator::CharRuleValidator(CharRule rule, int limit, QObject* parent)
    : QValidator(parent), m_rule(std::move(rule)), m_limit(limit) {}

QValidator::State CharRuleValidator::validate(QString& input, int& pos) const {
  // Accents typed as separate marks are composed first, so "ó" typed that way
  // is kept as the one character the file holds.
  const QString composed = input.normalized(QString::NormalizationForm_C);
  const qsizetype composedPos =
      composed.size() == input.size() ? pos : input.left(pos).normalized(QString::NormalizationForm_C).size();
  int outPos = int(composedPos);
  bool dropped = false;
  QString out = ApplyCharRule(composed, m_rule, &outPos, &dropped);
  if (m_limit > 0 && out.size() > m_limit) {
    const int excess = int(out.size()) - m_limit;
    const int cut = std::max(0, outPos - excess);
    out.remove(cut, outPos - cut);
    outPos = cut;
    if (out.size() > m_limit)
      out.truncate(m_limit);
  }
  if (out != input) {
    input = out;
    pos = outPos;
  }
  if (dropped && HasFocus(parent()))
    QApplication::beep();
  return Acceptable;
}

CharRule StorableCharRule() {
  return [](QChar c) -> std::optional<QString> {
    // A one-line field holds no line breaks or other control characters either.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || !IsStorableChar(c))
      return std::nullopt;
    return QString(c);
  };
}

void GuardText(QLineEdit* edit, CharRule rule) {
  constexpr int kNoLimit = 32767; // QLineEdit's default maximum length
  const int limit = edit->maxLength() < kNoLimit ? edit->maxLength() : 0;
  edit->setMaxLength(kNoLimit);
  edit->setValidator(new CharRuleValidator(rule ? std::move(rule) : StorableCharRule(), limit, edit));
}

void GuardText(QComboBox* editableCombo, CharRule rule) {
  if (QLineEdit* e = editableCombo->lineEdit())
    GuardText(e, std::move(rule));
}

void GuardText(QPlainTextEdit* box) {
  auto busy = std::make_shared<bool>(false);
  QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, busy] {
    if (*busy)
      return;
    // Positions in the plain text are positions in the document (one per
    // character, one per line break).
    const QString text = box->toPlainText();
    // Runs of refused characters, removed from the last to the first so the
    // positions before stay valid (a character outside the BMP is one run).
    QList<std::pair<int, int>> runs;
    for (int i = 0; i < text.size(); ++i) {
      const QChar ch = text[i];
      const bool control =
          (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\t')) || ch.unicode() == 0x7F;
      if (IsStorableChar(ch) && !control)
        continue;
      if (!runs.isEmpty() && runs.last().second == i)
        runs.last().second = i + 1;
      else
        runs.append({i, i + 1});
    }
    if (runs.isEmpty())
      return;
    *busy = true;
    QTextCursor c(box->document());
    c.beginEditBlock();
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
      c.setPosition(it->first);
      c.setPosition(it->second, QTextCursor::KeepAnchor);
      c.removeSelectedText();
    }
    c.endEditBlock();
    *busy = false;
    if (box->hasFocus())
      QApplication::beep();
  });
}

} // namespace vk
