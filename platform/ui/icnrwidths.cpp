// How a container sizes its columns: each is as wide as the widest text of
// the rows its view shows, counted as rows come and go, so that no text is
// ever cut and the horizontal scroll bar covers what the view cannot show.

#include <QHeaderView>
#include <QStyle>
#include <QTreeView>
#include <algorithm>

#include "platform/ui/icnrctl.h"
#include "platform/ui/private/cnrqt.h"
#include "platform/ui/private/qtconv.h"

using iui::nextItem;
using iui::forEachItem;

void ICnrCtl::measureRow(const ICnrItem* item, ICnrRowWidths& widths) const {
  widths.clear();
  QTreeView* v = view();
  if (!v || !item->object) return;
  if (!qt_->measure) {
    // The style keeps a margin on either side of a cell's text; a pixel
    // more on each side absorbs the rounding of the text's layout.
    int margin = 2 * (v->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1) + 2;
    qt_->measure.emplace(v->font(), margin);
    qt_->indent = v->indentation();
  }
  ICnrTextMeasure& measure = *qt_->measure;
  const ICnrObj* object = item->object;
  if (treeView_) {
    // A tree row stands indented by its level, the expanders' column first.
    int level = 1;
    for (const ICnrItem* p = item->parent; p && p != root_.get(); p = p->parent) ++level;
    widths.push_back(level * qt_->indent + measure.cellWidth(object->iconText()));
  } else if (columns_.empty()) {
    widths.push_back(measure.cellWidth(object->iconText()));
  } else {
    for (const IContainerColumn* column : columns_) widths.push_back(measure.cellWidth(column->textOf(object)));
  }
}

void ICnrCtl::setCounted(ICnrItem* item, bool shown) {
  if (shown == !item->widths.empty()) return;
  if (shown) {
    measureRow(item, item->widths);
    qt_->widths.add(item->widths);
  } else {
    qt_->widths.remove(item->widths);
    item->widths.clear();
  }
}

void ICnrCtl::recountSubtree(ICnrItem* item) {
  if (!item || item == root_.get()) return;
  bool shown = isItemShown(item);
  // Nothing below a row that is not shown, and was not before, is counted.
  if (!shown && item->widths.empty()) return;
  setCounted(item, shown);
  if (!treeView_) return;
  // The rows below that were or are now shown: those whose parents are all
  // expanded from here down (the item's own expansion may just have changed).
  std::vector<std::pair<ICnrItem*, bool>> pending;
  for (ICnrItem* child : item->children) pending.emplace_back(child, shown && item->object->isExpanded());
  while (!pending.empty()) {
    auto [child, parentShown] = pending.back();
    pending.pop_back();
    bool childShown = parentShown && !child->hidden;
    setCounted(child, childShown);
    if (child->object->isExpanded())
      for (ICnrItem* grandchild : child->children) pending.emplace_back(grandchild, childShown);
  }
}

void ICnrCtl::remeasureRow(ICnrItem* item) {
  if (item->widths.empty()) return;
  setCounted(item, false);
  setCounted(item, true);
  applyWidths();
}

void ICnrCtl::remeasureAll() {
  qt_->measure.reset();
  qt_->widths.clear(columns_.size());
  forEachItem(root_.get(), [](ICnrItem* item) { item->widths.clear(); });
  if (view()) {
    ICnrItem* item = root_->children.empty() ? nullptr : root_->children.front();
    while (item) {
      bool shown = !item->hidden;
      if (shown) setCounted(item, true);
      bool descend = treeView_ && shown && item->object->isExpanded();
      item = nextItem(item, root_.get(), !descend);
    }
  }
  applyWidths(true);
}

void ICnrCtl::applyWidths(bool force, bool refill) {
  QTreeView* v = view();
  if (!v || !model_ || resetOpen_) return;
  ICnrQt& qt = *qt_;
  int count = model_->columnCount();
  if (count <= 0) return;
  std::size_t last = std::size_t(count - 1);
  if (force || qt.applied.size() != std::size_t(count)) qt.applied.assign(std::size_t(count), -1);
  if (qt.least.size() != std::size_t(count)) {
    // What each column needs whatever its rows: its heading.
    QFontMetrics metrics(v->font());
    qt.least.assign(std::size_t(count), 0);
    for (std::size_t i = 0; i < qt.least.size(); ++i) {
      if (!treeView_ && i < columns_.size())
        qt.least[i] = std::max(metrics.horizontalAdvance(iui::toQString(columns_[i]->headingText())),
                               metrics.horizontalAdvance(QStringLiteral("0000000"))) + 16;
      else if (treeView_ && titleShown_)
        qt.least[i] = metrics.horizontalAdvance(iui::toQString(title_)) + 16;
    }
  }
  auto target = [&](std::size_t i) {
    // A column that was given a display width keeps it; any other is as
    // wide as its widest text, and its heading.
    if (!treeView_ && i < columns_.size())
      if (int width = int(columns_[i]->displayWidth())) return width;
    return std::max(qt.least[i], qt.widths.widest(i));
  };
  // The view is asked nothing while the widths stay as they were set.
  int viewport = v->viewport()->width();
  bool changed = refill || viewport != qt.viewport;
  for (std::size_t i = 0; i <= last && !changed; ++i) changed = target(i) != qt.applied[i];
  if (!changed) return;
  qt.viewport = viewport;
  QHeaderView* header = v->header();
  // A column keeps a size that the user gave it until its texts call for
  // another one.
  int others = 0;
  for (std::size_t i = 0; i < last; ++i) {
    int width = target(i);
    if (qt.applied[i] != width) {
      qt.applied[i] = width;
      header->resizeSection(int(i), width);
    }
    others += header->sectionSize(int(i));
  }
  // The last column reaches the viewport's right edge at least, so that
  // rows are drawn across the whole view.
  qt.applied[last] = target(last);
  int fill = std::max(qt.applied[last], viewport - others);
  if (header->sectionSize(int(last)) != fill) header->resizeSection(int(last), fill);
}

