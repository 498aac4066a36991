// The program's entry point: builds the main window, shows it, runs the
// message loop until the window is closed, and destroys the window.
#include <csignal>
#include <iostream>

#include "platform/base/iexcept.h"
#include "platform/base/iresource.h"
#include "platform/ui/iapp.h"
#include "platform/ui/imsgbox.h"
#include "window/partlist.h"

int main() {
  // A file-size limit below what a write needs fails that write with an
  // error, as a full disk does, which the profile reports in a box; the
  // signal would otherwise end the program without a word. The program
  // decides this for itself, as a disposition holds for the whole process.
  std::signal(SIGXFSZ, SIG_IGN);
  // The program takes no arguments: none are passed on to the window system.
  installProgramResources();
  ICurrentApplication::initialize();
  try {
    PartsList partsList;
    partsList.restoreAndShow();
    IApplication::current().run();
  } catch (const IException& exception) {
    // A failure while the window is built (a profile that cannot be read,
    // a window that cannot be made) ends the program without a window. It
    // is told on standard error and, as a user who started the viewer from
    // a desktop menu sees no standard error, in a box as well.
    std::cerr << "kelmsort: " << exception.text() << '\n';
    if (ICurrentApplication::hasDisplay()) {
      try {
        IMessageBox(nullptr).show(exception);
      } catch (const IException&) {
        // The message is on standard error already.
      }
    }
    return 1;
  }
  return 0;
}
