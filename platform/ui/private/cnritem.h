#pragma once
// The record of one object in one container: its place among its parent's
// children, and the row numbers of its children, renumbered only when asked
// for after an insertion in the middle or a removal.

#include <cstddef>
#include <list>
#include <vector>

class ICnrObj;

// The widths of a row's texts, one per column. A container has one or two
// columns as a rule; their widths are held in place, without an allocation
// of their own for each row.
class ICnrRowWidths {
public:
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  int operator[](std::size_t i) const { return i < kInPlace ? inPlace_[i] : more_[i - kInPlace]; }
  void push_back(int width) {
    if (size_ < kInPlace)
      inPlace_[size_] = width;
    else
      more_.push_back(width);
    ++size_;
  }
  void clear() {
    size_ = 0;
    more_.clear();
  }

private:
  static constexpr std::size_t kInPlace = 2;
  int inPlace_[kInPlace] = {};
  std::size_t size_ = 0;
  std::vector<int> more_;
};

struct ICnrItem {
  ICnrObj* object = nullptr;
  ICnrItem* parent = nullptr;
  std::list<ICnrItem*> children;
  std::list<ICnrItem*>::iterator self;  // place in parent->children
  bool hidden = false;
  // The widths of the row's texts, one per column, while the container
  // counts them (while the row is shown); empty otherwise.
  ICnrRowWidths widths;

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
