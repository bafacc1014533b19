/*
 * Implements the scripted Prompter. The expect… calls queue Steps in a deque. Each dialog call
 * (message, input, chooseColour, browseFolder, openFile, saveFile) records what it was asked, then
 * takes the front Step through next(). next() fails the test when the queue is empty or its front
 * is of another kind. A Step supplies the dialog's answer and, for message boxes and input
 * prompts, the text it must match, so Steps must be queued in the order the code under test opens
 * its dialogs. verify(), which the destructor runs unless the test already did, reports every Step
 * left over.
 */
#include "support/scriptedprompter.h"

#include <gtest/gtest.h>

namespace vk::test {

// Names the enum values for gtest messages, so a mismatch reads as two names rather than two
// numbers; a value outside the enum gives "?".
const char* ToString(Icon icon) {
  switch (icon) {
  case Icon::None: return "None";
  case Icon::Information: return "Information";
  case Icon::Question: return "Question";
  case Icon::Warning: return "Warning";
  case Icon::Critical: return "Critical";
  }
  return "?";
}

const char* ToString(Buttons buttons) {
  switch (buttons) {
  case Buttons::Ok: return "Ok";
  case Buttons::OkCancel: return "OkCancel";
  case Buttons::YesNo: return "YesNo";
  case Buttons::YesNoCancel: return "YesNoCancel";
  case Buttons::RetryCancel: return "RetryCancel";
  }
  return "?";
}

// Runs verify() only if the test has not, so leftover steps are reported once.
ScriptedPrompter::~ScriptedPrompter() {
  if (!m_verified)
    verify();
}

ScriptedPrompter& ScriptedPrompter::expect(const QString& text, Answer answer, std::optional<Icon> icon,
                                           std::optional<Buttons> buttons, bool contains) {
  // The aggregate order is kind, text, contains, icon, buttons, answer, value, colour; message
  // steps carry no value and no colour (-1).
  Step s{Kind::Message, text, contains, icon, buttons, answer, std::nullopt, -1};
  m_steps.push_back(s);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectErrorBox(Answer answer, const QString& descriptionFragment) {
  // With no fragment, the step only requires the box text to contain "FEHLER". A given fragment
  // replaces that check. Either way, the Critical icon and RetryCancel buttons are checked.
  Step s{Kind::Message, QStringLiteral("FEHLER") , true, Icon::Critical, Buttons::RetryCancel, answer, std::nullopt, -1};
  if (!descriptionFragment.isEmpty())
    s.text = descriptionFragment;
  m_steps.push_back(s);
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectInput(std::optional<QString> answer, const QString& promptFragment) {
  // Input steps always match by containment, so an empty fragment accepts any prompt; a nullopt
  // answer makes input() return nullopt.
  m_steps.push_back({Kind::Input, promptFragment, true, std::nullopt, std::nullopt, Answer::Ok, answer, -1});
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectFolder(const QString& folder) {
  // Folder and file steps check nothing about the dialog; only their kind and place in the queue
  // matter, and the stored path is what the dialog call returns.
  m_steps.push_back({Kind::Folder, {}, true, std::nullopt, std::nullopt, Answer::Ok, folder, -1});
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectOpenFile(const QString& path) {
  m_steps.push_back({Kind::OpenFile, {}, true, std::nullopt, std::nullopt, Answer::Ok, path, -1});
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectSaveFile(const QString& path) {
  m_steps.push_back({Kind::SaveFile, {}, true, std::nullopt, std::nullopt, Answer::Ok, path, -1});
  return *this;
}

ScriptedPrompter& ScriptedPrompter::expectColour(int colour) {
  // The colour goes into the colour field, which chooseColour() returns; value stays empty.
  m_steps.push_back({Kind::Colour, {}, true, std::nullopt, std::nullopt, Answer::Ok, std::nullopt, colour});
  return *this;
}

// True once every queued step has been taken by a dialog or cleared by verify().
bool ScriptedPrompter::allShown() const { return m_steps.empty(); }

void ScriptedPrompter::verify() {
  // Set first, so the destructor does not report the same steps a second time.
  m_verified = true;
  for (const Step& s : m_steps)
    ADD_FAILURE() << "expected box never shown: \"" << s.text.toStdString() << "\"";
  m_steps.clear();
}

// GCC 12 at -O2 warns that the optional text inside a copied step "may be used
// uninitialized", a known false positive of std::optional.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Takes the front step only when it is of the wanted kind. Otherwise the front stays queued, so
// one unexpected dialog does not shift the rest of the script; `what` names the dialog in the
// failure.
std::optional<ScriptedPrompter::Step> ScriptedPrompter::next(Kind kind, const QString& what) {
  if (m_steps.empty() || m_steps.front().kind != kind) {
    ADD_FAILURE() << "unexpected dialog: \"" << what.toStdString() << "\"";
    return std::nullopt;
  }
  Step s = m_steps.front();
  m_steps.pop_front();
  return s;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

Answer ScriptedPrompter::message(const QString& text, Icon icon, Buttons buttons, DefaultButton defaultButton,
                                 const QString& title) {
  // Recorded before the script is consulted, so `shown` also holds boxes that were not expected.
  shown.push_back({text, icon, buttons, defaultButton, title});
  // Called before the answer is returned, so a test sees the program's state while the box is
  // still open.
  if (onMessage)
    onMessage(text);
  auto s = next(Kind::Message, text);
  if (!s)
    return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
  if (s->contains) {
    EXPECT_TRUE(text.contains(s->text)) << "box text \"" << text.toStdString() << "\" lacks \""
                                        << s->text.toStdString() << "\"";
  } else {
    EXPECT_EQ(text.toStdString(), s->text.toStdString());
  }
  // Icon and buttons are checked only when the step named them, which expect() leaves to its
  // caller.
  if (s->icon) {
    EXPECT_STREQ(ToString(icon), ToString(*s->icon)) << "for box \"" << text.toStdString() << "\"";
  }
  if (s->buttons) {
    EXPECT_STREQ(ToString(buttons), ToString(*s->buttons)) << "for box \"" << text.toStdString() << "\"";
  }
  return s->answer;
}

std::optional<QString> ScriptedPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
  // All three are recorded before matching, so prompts that were not expected appear here too.
  inputPrompts.push_back(prompt);
  inputTitles.push_back(title);
  inputDefaults.push_back(defaultText);
  auto s = next(Kind::Input, prompt);
  if (!s)
    return std::nullopt;
  EXPECT_TRUE(prompt.contains(s->text)) << prompt.toStdString();
  return s->value;
}

int ScriptedPrompter::chooseColour(int initial, bool fullDialog) {
  colourDialogs.emplace_back(initial, fullDialog);
  auto s = next(Kind::Colour, QStringLiteral("colour dialog"));
  // -1 when the front step is missing or is not a colour step.
  return s ? s->colour : -1;
}

QString ScriptedPrompter::browseFolder(const QString& title, const QString&) {
  auto s = next(Kind::Folder, title);
  // An unexpected dialog gives an empty string.
  return s ? s->value.value_or(QString()) : QString();
}

QString ScriptedPrompter::openFile(const QString&, const QString&, const QString& title) {
  auto s = next(Kind::OpenFile, title);
  return s ? s->value.value_or(QString()) : QString();
}

QString ScriptedPrompter::saveFile(const QString& filter, const QString& folder, const QString& title,
                                   const QString&) {
  // Only save dialogs keep their arguments for the test to inspect.
  saveDialogs.push_back({filter, folder, title});
  auto s = next(Kind::SaveFile, title);
  return s ? s->value.value_or(QString()) : QString();
}

} // namespace vk::test
