// The program's entry point: builds the main window, shows it, runs the
// message loop until the window is closed, and destroys the window.
#include <iostream>

#include "platform/base/iexcept.h"
#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"
#include "window/partlist.h"

int main() {
  // The program takes no arguments: none are passed on to the window system.
  installProgramResources();
  ICurrentApplication::initialize();
  try {
    PartsList partsList;
    partsList.restoreAndShow();
    IApplication::current().run();
  } catch (const IException& exception) {
    // A failure while the window is built (a profile that cannot be read,
    // a window that cannot be made) ends the program without a window.
    std::cerr << "kelmsort: " << exception.text() << '\n';
    return 1;
  }
  return 0;
}
