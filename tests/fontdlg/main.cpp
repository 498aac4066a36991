// Runs the font dialog's tests with one application object, headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/ui/iapp.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  ICurrentApplication::initialize(argc, argv);
  return RUN_ALL_TESTS();
}
