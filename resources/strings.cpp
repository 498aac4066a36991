// The program's string table. Texts are single-byte characters and stand
// exactly as the windows show them.
#include "resources/tables.h"

std::vector<IResourceTable::Text> programStrings() {
  return {
      {1, "OK"},
      {2, "Cancel"},

      // Main window: its title, the tool bar buttons, their long help texts
      // (button id + 1000), the column headings and the floating tool bar's
      // title.
      {1000, "Torvane Ostrelle 1998"},
      {129, "Fonts"},
      {133, "Kill"},
      {135, "Refresh"},
      {138, "Show application"},
      {142, "Collapse"},
      {143, "Expand"},
      {145, "About..."},
      {1129, "Change the container fonts."},
      {1133, "Kills the selected process."},
      {1135, "Queries the latest process state."},
      {1138, "Show the application in the foreground."},
      {1142, "Collapse the prcess tree."},
      {1143, "Expand the process tree."},
      {1145, "Info about the author."},
      {1004, "PID"},
      {1005, "PPID"},
      {1009, "Process Details"},
      {1015, "Torvane's Toolbar"},

      // Commands: the font dialog's title and the message boxes.
      {130, "Select a font...."},
      {136, "The process selected before the refresh doesn't exist anymore."},
      {137, "A message for you ..."},

      // The about box: its title and its seven lines.
      {2000, "About torvane"},
      {2004, "kelmsort 1.0"},
      {2005, "shows the running processes as a tree, with the details of each"},
      {2006, "and commands to refresh, kill and switch to them."},
      {2007, "you may look for QZ7 by the same author and"},
      {2008, "register QZ7.EXE - the ultimate search/replace"},
      {2009, "utility for the best OS on earth: OS/2 :-)"},
      {2011, "Contact: see the project's issue tracker"},

      // The profile's section and the base of its file name.
      {3001, "kelmsort"},
  };
}
