// Makes the compiled-in tables the program's resource library.
#include "resources/tables.h"

void installProgramResources() {
  static const bool installed = [] {
    IResourceTable table;
    table.strings = programStrings();
    table.icons = embeddedIcons();
    table.menus = programMenus();
    IResourceLibrary::program().install(table);
    return true;
  }();
  (void)installed;
}
