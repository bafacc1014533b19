/*
 * Maps between Hamlib's mode bits and the engine's mode constants through one table searched both
 * ways, and readies the library once per process.
 */
#include "rig/hamlibsupport.h"
#include "rig/rigparams.h"

#include <hamlib/rig.h>

#include <mutex>

namespace vk {

void PrepareHamlib() {
  static std::once_flag once;
  // std::call_once runs the setup once even when callers race; later calls return at once.
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_load_all_backends();
  });
}

namespace {
struct ModePair {
  rmode_t hamlib;
  int constant;
};
constexpr ModePair kModes[] = {
    {RIG_MODE_CW, ModeCwU},      {RIG_MODE_CWR, ModeCwL},     {RIG_MODE_USB, ModeUsb}, {RIG_MODE_LSB, ModeLsb},
    {RIG_MODE_PKTUSB, ModeDigU}, {RIG_MODE_PKTLSB, ModeDigL}, {RIG_MODE_AM, ModeAm},   {RIG_MODE_FM, ModeFm},
};
} // namespace

// Exact match only, so a value combining several mode bits yields 0.
int ModeConstantFromHamlib(unsigned long long hamlibMode) {
  for (const ModePair& m : kModes)
    if (m.hamlib == hamlibMode)
      return m.constant;
  return 0;
}

// An unknown constant, 0 included, yields RIG_MODE_NONE.
unsigned long long HamlibModeFromConstant(int constant) {
  for (const ModePair& m : kModes)
    if (m.constant == constant)
      return m.hamlib;
  return RIG_MODE_NONE;
}

} // namespace vk
