#pragma once

// The subcommands that draw (pictures and PDF pages with the windows' drawing
// code). They live in a program of their own beside vkdrz, `vkdrz-draw`, so
// that the other commands start without Qt's GUI libraries; vkdrz hands such a
// command over to it with the same command line, and its exit code is vkdrz's.

namespace vk::tool {

struct DrawCommandInfo {
  const char* name;
  const char* usage;
};

inline constexpr DrawCommandInfo kMapCommand{"map", "map LOG [--view 0-8] [--districts DATEI] -o BILD.png"};
inline constexpr DrawCommandInfo kPrintCommand{"print", "print LOG [--districts DATEI] -o DATEI.pdf"};
inline constexpr DrawCommandInfo kDistrictsCommand{"districts", "districts [--districts DATEI] -o DATEI.pdf"};

// The file name of the drawing program, in the folder of vkdrz.
inline constexpr char kDrawProgramName[] = "vkdrz-draw";

} // namespace vk::tool
