// The program's string table. Texts are single-byte characters and stand
// exactly as the windows show them.
#include "resources/ids.h"
#include "resources/tables.h"

std::vector<IResourceTable::Text> programStrings() {
  return {
      {string_id::ok, "OK"},
      {string_id::cancel, "Cancel"},

      // Main window: its title, the tool bar buttons, their long help texts
      // (button id + 1000), the column headings and the floating tool bar's
      // title.
      {string_id::mainTitle, "Torvane Ostrelle 1998"},
      {string_id::fonts, "Fonts"},
      {string_id::kill, "Kill"},
      {string_id::refresh, "Refresh"},
      {string_id::showApplication, "Show application"},
      {string_id::collapse, "Collapse"},
      {string_id::expand, "Expand"},
      {string_id::about, "About..."},
      {string_id::fontsHelp, "Change the container fonts."},
      {string_id::killHelp, "Kills the selected process."},
      {string_id::refreshHelp, "Queries the latest process state."},
      {string_id::showApplicationHelp, "Show the application in the foreground."},
      {string_id::collapseHelp, "Collapse the prcess tree."},
      {string_id::expandHelp, "Expand the process tree."},
      {string_id::aboutHelp, "Info about the author."},
      {string_id::pidHeading, "PID"},
      {string_id::ppidHeading, "PPID"},
      {string_id::detailsHeading, "Process Details"},
      {string_id::floatingToolbarTitle, "Torvane's Toolbar"},

      // Commands: the font dialog's title and the message boxes.
      {string_id::fontDialogTitle, "Select a font...."},
      {string_id::processGone, "The process selected before the refresh doesn't exist anymore."},
      {string_id::messageTitle, "A message for you ..."},

      // The about box: its title and its seven lines.
      {string_id::aboutTitle, "About torvane"},
      {string_id::aboutLine1, "kelmsort 1.0"},
      {string_id::aboutLine2, "shows the running processes as a tree, with the details of each"},
      {string_id::aboutLine3, "and commands to refresh, kill and switch to them."},
      {string_id::aboutLine4, "you may look for QZ7 by the same author and"},
      {string_id::aboutLine5, "register QZ7.EXE - the ultimate search/replace"},
      {string_id::aboutLine6, "utility for the best OS on earth: OS/2 :-)"},
      {string_id::aboutLine7, "Contact: see the project's issue tracker"},

      // The profile's section and the base of its file name.
      {string_id::appName, "kelmsort"},
  };
}
