#pragma once

#include "core/settingsfile.h"

#include <QString>

namespace vk {

// The contest manager's address: section "SERVER", key "MailContest" of the
// settings file. Every text that names the contest manager takes it from here.
QString DefaultMailContest();
QString MailContest(const SettingsFile& settings);

} // namespace vk
