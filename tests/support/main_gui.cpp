#include <QApplication>

#include <gtest/gtest.h>

#include "support/testenv.h"

// Hamlib keeps a few small blocks for the life of the process; the sanitizer
// build is there for memory errors, not for a library's leftovers at exit.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char** argv) {
  SetUpTestEnvironment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
