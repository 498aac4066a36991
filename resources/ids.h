#pragma once
// The program's ids by name: the commands, the windows, the strings, the
// icons and the menu. The resources, the windows and their tests all use
// these names; the numbers themselves are fixed, since the profile stores a
// tool-bar command by its number and the resources are looked up by it.
//
// One number often names several things. A tool-bar button's window id is
// also its command id and the id of the string that is its text and its
// bubble text; its long help text is the string whose id is 1000 higher
// (string_id::longHelpOffset). A frame's id is also the id of its title
// string, and the main frame's id is also its icon's and its menu's. An
// icon's file in resources/icons/ carries its id at the start of its name.
//
// The ranges each kind uses:
//
//   commands  1, 2          the system's OK and Cancel (DID_OK, DID_CANCEL)
//             121 - 128     the tool bar's button view (121 - 123) and place
//                           (124 - 128, the items of the "Toolbar" menu)
//             129 - 145     the tool-bar buttons
//             2012          the about box's button
//   windows   101 - 104     the tool bar, the fly-over bubble, the info line
//             129 - 145     the tool-bar buttons (their command ids)
//             1000 - 1030   the main frame, its split and cell canvases and
//                           its three containers
//             2000 - 2012   the about box: its frame, canvas, lines, button
//   strings   1, 2          "OK" and "Cancel" (present, not used)
//             129 - 145     button texts and the commands' own texts (130,
//                           136, 137)
//             1000 - 1015   the main window's title and column headings, the
//                           floating tool bar's title
//             1129 - 1145   the buttons' long help texts (button id + 1000)
//             2000 - 2011   the about box's title and its seven lines
//             3001          the profile's section and the base of its name
//   icons     131 - 144     the tool-bar buttons' graphics
//             1000          the program's icon
//   menus     1000          the main window's menu bar; its submenu item 101

#include "platform/base/types.h"

namespace command_id {
constexpr USHORT ok = 1;
constexpr USHORT cancel = 2;
// The tool bar's button view.
constexpr USHORT toolbarBitmaps = 121;
constexpr USHORT toolbarTexts = 122;
constexpr USHORT toolbarBitmapsAndTexts = 123;
// The tool bar's place: the items of the "Toolbar" menu.
constexpr USHORT toolbarTop = 124;
constexpr USHORT toolbarBottom = 125;
constexpr USHORT toolbarLeft = 126;
constexpr USHORT toolbarRight = 127;
constexpr USHORT toolbarFloating = 128;
// The tool-bar buttons.
constexpr USHORT fonts = 129;
constexpr USHORT kill = 133;
constexpr USHORT refresh = 135;
constexpr USHORT showApplication = 138;
constexpr USHORT collapse = 142;
constexpr USHORT expand = 143;
constexpr USHORT about = 145;
// The about box's button.
constexpr USHORT aboutButton = 2012;
}  // namespace command_id

namespace window_id {
// The main window.
constexpr ULONG mainFrame = 1000;
constexpr ULONG toolBar = 101;
constexpr ULONG flyText = 103;
constexpr ULONG infoText = 104;
constexpr ULONG fontsButton = command_id::fonts;
constexpr ULONG killButton = command_id::kill;
constexpr ULONG refreshButton = command_id::refresh;
constexpr ULONG showApplicationButton = command_id::showApplication;
constexpr ULONG collapseButton = command_id::collapse;
constexpr ULONG expandButton = command_id::expand;
constexpr ULONG aboutButton = command_id::about;
constexpr ULONG mainSplit = 1001;
constexpr ULONG processTree = 1002;
constexpr ULONG processList = 1003;
constexpr ULONG detailsList = 1008;
constexpr ULONG treeCanvas = 1010;
constexpr ULONG listCanvas = 1011;
constexpr ULONG detailsCanvas = 1014;
// The two panes of the main split, the left and the right one, share it.
constexpr ULONG sideSplit = 1030;
// The about box.
constexpr ULONG aboutFrame = 2000;
constexpr ULONG aboutCanvas = 2001;
constexpr ULONG aboutLine1 = 2004;
constexpr ULONG aboutLine2 = 2005;
constexpr ULONG aboutLine3 = 2006;
constexpr ULONG aboutLine4 = 2007;
constexpr ULONG aboutLine5 = 2008;
constexpr ULONG aboutLine6 = 2009;
constexpr ULONG aboutLine7 = 2011;
constexpr ULONG aboutOkButton = command_id::aboutButton;
}  // namespace window_id

namespace string_id {
constexpr ULONG ok = 1;
constexpr ULONG cancel = 2;
// The main window's title, its button texts and their long help texts.
constexpr ULONG mainTitle = window_id::mainFrame;
constexpr ULONG fonts = command_id::fonts;
constexpr ULONG kill = command_id::kill;
constexpr ULONG refresh = command_id::refresh;
constexpr ULONG showApplication = command_id::showApplication;
constexpr ULONG collapse = command_id::collapse;
constexpr ULONG expand = command_id::expand;
constexpr ULONG about = command_id::about;
constexpr ULONG longHelpOffset = 1000;
constexpr ULONG fontsHelp = fonts + longHelpOffset;
constexpr ULONG killHelp = kill + longHelpOffset;
constexpr ULONG refreshHelp = refresh + longHelpOffset;
constexpr ULONG showApplicationHelp = showApplication + longHelpOffset;
constexpr ULONG collapseHelp = collapse + longHelpOffset;
constexpr ULONG expandHelp = expand + longHelpOffset;
constexpr ULONG aboutHelp = about + longHelpOffset;
// The column headings and the floating tool bar's title.
constexpr ULONG pidHeading = 1004;
constexpr ULONG ppidHeading = 1005;
constexpr ULONG detailsHeading = 1009;
constexpr ULONG floatingToolbarTitle = 1015;
// The commands' own texts.
constexpr ULONG fontDialogTitle = 130;
constexpr ULONG processGone = 136;
constexpr ULONG messageTitle = 137;
// The about box's title and lines (each line's string has its window's id).
constexpr ULONG aboutTitle = window_id::aboutFrame;
constexpr ULONG aboutLine1 = window_id::aboutLine1;
constexpr ULONG aboutLine2 = window_id::aboutLine2;
constexpr ULONG aboutLine3 = window_id::aboutLine3;
constexpr ULONG aboutLine4 = window_id::aboutLine4;
constexpr ULONG aboutLine5 = window_id::aboutLine5;
constexpr ULONG aboutLine6 = window_id::aboutLine6;
constexpr ULONG aboutLine7 = window_id::aboutLine7;
// The profile's section and the base of its file name.
constexpr ULONG appName = 3001;
}  // namespace string_id

namespace icon_id {
constexpr ULONG fonts = 131;
constexpr ULONG kill = 132;
constexpr ULONG refresh = 134;
constexpr ULONG showApplication = 139;
constexpr ULONG collapse = 140;
constexpr ULONG expand = 141;
constexpr ULONG about = 144;
constexpr ULONG program = window_id::mainFrame;
}  // namespace icon_id

namespace menu_id {
constexpr ULONG mainMenu = window_id::mainFrame;
// The item "~Toolbar" that opens the five places of the tool bar.
constexpr ULONG toolbarSubmenu = 101;
}  // namespace menu_id
