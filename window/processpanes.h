#pragma once
// The three containers of the main window, made in this one place for the
// main window, its tests and the benchmarks: the process tree, the PID/PPID
// list that mirrors its visible rows, and the details list with the report
// of the process under the cursor, with their views and their columns.
//
// The main window makes them in three steps, with its handlers attached
// between the second and the third: makeProcessPanes, then the handlers,
// then addProcessColumns. Once the containers hold rows, deleteContentsOnClose
// has them delete their rows and columns when they close.

class DetailsTreeContainer;
class ICnrCtl;
class IWindow;

struct ProcessPanes {
  DetailsTreeContainer* tree = nullptr;
  ICnrCtl* list = nullptr;
  ICnrCtl* details = nullptr;
};

// Makes the process tree (window 1002, which takes a first snapshot), the
// PID/PPID list (1003) and the details list (1008) as children of their
// parents, all owned by `owner` and deleted together with their windows.
// The tree gets the two lists as its partners and shows the tree-text view
// with its title area; the lists show the details view with line spacing 10.
ProcessPanes makeProcessPanes(IWindow* treeParent, IWindow* listParent, IWindow* detailsParent, IWindow* owner);

// Gives the containers their columns: "PID" and "PPID" to the PID/PPID list
// and to the tree, "Process Details" to the details list. The headings are
// the program's strings, so its resources must be installed.
void addProcessColumns(const ProcessPanes& panes);

// Each container deletes the objects and the columns that it still holds
// when it closes.
void deleteContentsOnClose(const ProcessPanes& panes);
