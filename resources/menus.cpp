// The program's menus.
#include "resources/tables.h"

std::vector<IMenuResource> programMenus() {
  // Menu 1000, the main window's menu bar: "~Toolbar" opens the five places
  // of the tool bar.
  IMenuResource mainMenu{1000, {}};
  mainMenu.items.push_back(IMenuItem{101,
                                     "~Toolbar",
                                     {
                                         IMenuItem{124, "Top", {}},
                                         IMenuItem{125, "Bottom", {}},
                                         IMenuItem{126, "Left", {}},
                                         IMenuItem{127, "Right", {}},
                                         IMenuItem{128, "Floating", {}},
                                     }});
  return {mainMenu};
}
