#pragma once

#include "core/prompter.h"

namespace vk {

// A Prompter for the command-line tool: messages go to standard error, every
// question is answered with its negative (Cancel, No), nothing waits for input.
class ConsolePrompter final : public HeadlessPrompter {
public:
  Answer message(const QString& text, Icon icon, Buttons buttons, DefaultButton defaultButton,
                 const QString& title) override;

  // The last message shown.
  QString lastMessage;
};

} // namespace vk
