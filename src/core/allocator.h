#pragma once

namespace vk {

// Keeps large blocks (the records of a big log, its text and index) inside the
// heap instead of mapping and unmapping them for every load. Without it, each
// reload of a log above about 30 MB of records pays for tens of thousands of
// fresh pages, and loading grows faster than the file. Call once at the start
// of a program.
void TuneAllocator();

} // namespace vk
