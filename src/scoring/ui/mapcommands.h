#pragma once

namespace vk {

class MainWindowHost;

// Binds the district map (F5), the multiplier table (F6) and "&Bezirke Liste"
// to the main window, and lets acceptance fill the map and paint the table
// while they are open. Called from the scoring extension's attach().
void AttachMapWindows(MainWindowHost& host);

} // namespace vk
