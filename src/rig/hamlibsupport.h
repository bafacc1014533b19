#pragma once

// Small helpers around the Hamlib library shared by the engine and the model list.

namespace vk {

// Silences Hamlib's debug output and loads all its backends (once per process).
void PrepareHamlib();

// Hamlib's mode bits and the engine's mode constants (0: a mode without one).
int ModeConstantFromHamlib(unsigned long long hamlibMode);
unsigned long long HamlibModeFromConstant(int constant);

} // namespace vk
