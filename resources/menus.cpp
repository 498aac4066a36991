// The program's menus.
#include "resources/ids.h"
#include "resources/tables.h"

std::vector<IMenuResource> programMenus() {
  // The main window's menu bar: "~Toolbar" opens the five places of the
  // tool bar.
  IMenuResource mainMenu{menu_id::mainMenu, {}};
  mainMenu.items.push_back(IMenuItem{menu_id::toolbarSubmenu,
                                     "~Toolbar",
                                     {
                                         IMenuItem{command_id::toolbarTop, "Top", {}},
                                         IMenuItem{command_id::toolbarBottom, "Bottom", {}},
                                         IMenuItem{command_id::toolbarLeft, "Left", {}},
                                         IMenuItem{command_id::toolbarRight, "Right", {}},
                                         IMenuItem{command_id::toolbarFloating, "Floating", {}},
                                     }});
  return {mainMenu};
}
