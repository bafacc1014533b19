#pragma once

namespace vk {

// The fields of the main window's entry line.
enum class EntryField { None, Date, Time, Band, Mode, Call, RstSent, RstRcvd, District, Qsl, Note, Operator };

} // namespace vk
