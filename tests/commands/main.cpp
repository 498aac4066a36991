// Runs the command tests headless, with one application object, the
// program's resources and a fresh temporary directory as the current
// directory (the profile file is written there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  testing::InitGoogleTest(&argc, argv);
  std::string dir = (std::filesystem::temp_directory_path() / "kelmsort-commands-XXXXXX").string();
  if (!mkdtemp(dir.data())) return 2;
  std::filesystem::current_path(dir);
  installProgramResources();
  ICurrentApplication::initialize(argc, argv);
  int rc = RUN_ALL_TESTS();
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return rc;
}
