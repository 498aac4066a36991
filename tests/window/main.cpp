// Runs the process window's tests with one application object and the
// program's resources, headless.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  installProgramResources();
  ICurrentApplication::initialize(argc, argv);
  return RUN_ALL_TESTS();
}
