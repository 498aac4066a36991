// Runs the window tests with one application object, headless, and the
// program's resources installed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  ICurrentApplication::initialize(argc, argv);
  installProgramResources();
  return RUN_ALL_TESTS();
}
