#pragma once
// The record of one object in one container: its place among its parent's
// children, and the row numbers of its children, renumbered only when asked
// for after an insertion in the middle or a removal.

#include <list>
#include <vector>

class ICnrObj;

struct ICnrItem {
  ICnrObj* object = nullptr;
  ICnrItem* parent = nullptr;
  std::list<ICnrItem*> children;
  std::list<ICnrItem*>::iterator self;  // place in parent->children
  bool hidden = false;
  // The widths of the row's texts, one per column, while the container
  // counts them (while the row is shown); empty otherwise.
  std::vector<int> widths;

  // Row cache of the children: rows[i] is the child in row i while
  // rowsValid; each child's row is its index there.
  std::vector<ICnrItem*> rows;
  bool rowsValid = true;
  int row = 0;

  void ensureRows() {
    if (rowsValid) return;
    rows.assign(children.begin(), children.end());
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i]->row = int(i);
    rowsValid = true;
  }
  int rowOf(ICnrItem* child) {
    ensureRows();
    return child->row;
  }
};
