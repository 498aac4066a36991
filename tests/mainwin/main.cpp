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
  // An exception that escapes a handler is a failure of the test that let it
  // escape (instead of a message box that nobody answers).
  IApplication::current().setExceptionReporter(
      [](const IException& exception) { ADD_FAILURE() << "an exception escaped a handler: " << exception.text(); });
  return RUN_ALL_TESTS();
}
