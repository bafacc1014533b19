#pragma once

#include "core/fieldchars.h"

#include <QString>
#include <QValidator>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace vk {

// A field runs its text through its CharRule (core/fieldchars.h) again after
// every change, so the rule must keep what it gives ("-" to "/" keeps "/").

// A validator that runs the whole text of a line edit through a character rule.
// A line edit validates after every change, so the rule holds for every way
// text arrives: keys, paste (shortcut or context menu), drag and drop and the
// input method. Dropped characters beep while the field has the focus.
//
// The field's length limit is kept here too (`limit`, 0 for none), applied to
// the text after the rule: a paste of "¶Жb" into a two-character field keeps
// "B" where a limit applied first would have cut the text to "¶Ж" and kept
// nothing. As the line edit's own limit does, what does not fit is cut from
// the text just inserted (before the cursor).
class CharRuleValidator : public QValidator {
public:
  CharRuleValidator(CharRule rule, int limit, QObject* parent);
  State validate(QString& input, int& pos) const override;

private:
  CharRule m_rule;
  int m_limit;
};

// The rule of one-line free-text fields that are stored in the log file:
// characters the file cannot hold, its separators "¶" and "×" and control
// characters are refused.
CharRule StorableCharRule();

// Keeps the field to `rule` (StorableCharRule() when none is given). The line
// edit's maximum length moves into the validator (see above).
void GuardText(QLineEdit* edit, CharRule rule = {});
void GuardText(QComboBox* editableCombo, CharRule rule = {});
// The same for a multi-line box (line breaks and tabs stay): refused characters
// are removed after every change.
void GuardText(QPlainTextEdit* box);

} // namespace vk
