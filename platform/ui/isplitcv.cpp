/*
 * Divides a QSplitter among its panes by percentage and keeps percentages and pixels in step both
 * ways. applyShares() turns the stored percentages into pixel sizes after a resize, a pane's
 * coming or going, or a new percentage; a moved split bar goes the other way, through
 * sizesChangedByUser(), which overwrites the percentages with the shares on screen. ISplitWidget
 * forwards those Qt events to the canvas, but only while ready_ is set, and applying_ keeps
 * applyShares() from being entered again by its own setSizes().
 */
#include "platform/ui/isplitcv.h"

#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <algorithm>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

// A split bar drawn with its middle and its two edges in colours of their
// own.
class SplitBar : public QSplitterHandle {
public:
  // The colours are pointers into the ISplitWidget, so a repaint is enough to show a new colour.
  SplitBar(Qt::Orientation orientation, QSplitter* parent, QColor* middle, QColor* edge)
      : QSplitterHandle(orientation, parent), middle_(middle), edge_(edge) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QRect r = rect();
    painter.fillRect(r, *middle_);
    painter.setPen(*edge_);
    // Qt::Horizontal means panes side by side, so the bar is upright and its edges are left and
    // right.
    if (orientation() == Qt::Horizontal) {
      painter.drawLine(r.topLeft(), r.bottomLeft());
      painter.drawLine(r.topRight(), r.bottomRight());
    } else {
      painter.drawLine(r.topLeft(), r.topRight());
      painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
  }

private:
  QColor* middle_;
  QColor* edge_;
};

}  // namespace

class ISplitWidget : public QSplitter {
public:
  ISplitWidget(ISplitCanvas* canvas, Qt::Orientation orientation, QWidget* parent)
      : QSplitter(orientation, parent), canvas_(canvas) {
    middle_ = palette().color(QPalette::Window);
    edge_ = palette().color(QPalette::Mid);
    setChildrenCollapsible(false);
    setHandleWidth(6);
    QObject::connect(this, &QSplitter::splitterMoved, [this](int, int) {
      if (ready_) canvas_->sizesChangedByUser();
    });
  }

  ~ISplitWidget() override {
    // The splitter keeps its children newest first; the panes are destroyed
    // in the order of their creation instead, left to right, as the other
    // windows' children are.
    ready_ = false;
    // Collected before any delete, since each removal shifts the indexes; a QPointer turns null if
    // its pane goes early, and deleting null does nothing.
    QList<QPointer<QWidget>> panes;
    for (int i = 0; i < count(); ++i) panes.append(widget(i));
    for (const QPointer<QWidget>& pane : panes) delete pane.data();
  }

  QColor middle_, edge_;
  bool applying_ = false;
  // Set once the canvas is built: no share is applied before.
  bool ready_ = false;

protected:
  QSplitterHandle* createHandle() override { return new SplitBar(orientation(), this, &middle_, &edge_); }

  void resizeEvent(QResizeEvent* event) override {
    QSplitter::resizeEvent(event);
    if (ready_) canvas_->applyShares();
  }

  void childEvent(QChildEvent* event) override {
    // Runs first so that the splitter's pane list is up to date when the shares are computed.
    QSplitter::childEvent(event);
    if (ready_ && event->child()->isWidgetType() &&
        (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved))
      canvas_->applyShares();
  }

private:
  ISplitCanvas* canvas_;
};

// Qt names the direction in which the panes line up and Style that of the bars, so verticalSplit
// becomes Qt::Horizontal.
ISplitCanvas::ISplitCanvas(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, const Style& style)
    : IWindow(id, parent, owner,
              iui::named(new ISplitWidget(this, style.orientation() == verticalSplit ? Qt::Horizontal : Qt::Vertical,
                                          parentWidgetOf(parent)),
                         id)) {
  // The widget was given the canvas while the IWindow base and percentages_ were not yet built;
  // from here on it may call back.
  static_cast<ISplitWidget*>(widget())->ready_ = true;
  if (!rectangle.isEmpty()) moveSizeTo(rectangle);
}

ISplitCanvas::~ISplitCanvas() {
  // percentages_ is destroyed right after this body, so a widget that lives on must not call
  // applyShares() any more.
  if (QWidget* w = widget()) static_cast<ISplitWidget*>(w)->ready_ = false;
}

ULONG ISplitCanvas::paneCount() const {
  auto* splitter = static_cast<QSplitter*>(widget());
  return splitter ? ULONG(splitter->count()) : 0;
}

std::vector<std::optional<ULONG>> ISplitCanvas::percentages() const {
  std::vector<std::optional<ULONG>> result;
  auto* splitter = static_cast<QSplitter*>(widget());
  if (!splitter) return result;
  for (int i = 0; i < splitter->count(); ++i) {
    auto it = percentages_.find(splitter->widget(i));
    // Unset differs from 0: an unset pane weighs the mean of the set ones, while a pane at 0 gets
    // no share beside non-zero ones.
    result.push_back(it == percentages_.end() ? std::nullopt : std::optional<ULONG>(it->second));
  }
  return result;
}

ISplitCanvas& ISplitCanvas::setSplitWindowPercentage(IWindow* pane, ULONG percentage) {
  auto* splitter = static_cast<QSplitter*>(widget());
  QWidget* w = IWindowAccess::widget(pane);
  if (!splitter || !w || splitter->indexOf(w) < 0)
    throw IInvalidParameter("The window is not a pane of the split canvas.");
  percentages_[w] = std::min(percentage, kMaximumSplitPercentage);
  applyShares();
  return *this;
}

ULONG ISplitCanvas::splitWindowPercentage(IWindow* pane) const {
  auto* splitter = static_cast<QSplitter*>(widget());
  QWidget* w = IWindowAccess::widget(pane);
  int index = (splitter && w) ? splitter->indexOf(w) : -1;
  if (index < 0) throw IInvalidParameter("The window is not a pane of the split canvas.");
  // With 30, 60 and an unset pane the weights are 60, 120 and 90, the shares 22, 44 and 33, and
  // the missing 1 makes the last 34.
  return resolveSplitShares(percentages())[std::size_t(index)];
}

void ISplitCanvas::applyShares() {
  auto* splitter = static_cast<ISplitWidget*>(widget());
  if (!splitter || splitter->count() == 0 || splitter->applying_) return;
  // Forget the percentages of panes that have gone.
  for (auto it = percentages_.begin(); it != percentages_.end();)
    it = splitter->indexOf(const_cast<QWidget*>(it->first)) < 0 ? percentages_.erase(it) : std::next(it);
  int length = splitter->orientation() == Qt::Horizontal ? splitter->width() : splitter->height();
  // The bars take space too: at width 400, three panes and bars of 6 leave 388, which shares of
  // 22, 44 and 34 split into 85, 170 and 133.
  length -= splitter->handleWidth() * (splitter->count() - 1);
  std::vector<LONG> pixels = distributeSplitPixels(resolveSplitShares(percentages()), std::max(length, 0));
  QList<int> sizes;
  for (LONG p : pixels) sizes.append(int(p));
  splitter->applying_ = true;
  splitter->setSizes(sizes);
  splitter->applying_ = false;
}

void ISplitCanvas::sizesChangedByUser() {
  auto* splitter = static_cast<ISplitWidget*>(widget());
  if (!splitter || splitter->applying_) return;
  std::vector<LONG> sizes;
  for (int s : splitter->sizes()) sizes.push_back(s);
  // Sizes of 100, 200 and 88 become 25, 51 and 24. Every pane then has a percentage of its own,
  // also those that had none.
  std::vector<ULONG> shares = sharesOfSizes(sizes);
  for (int i = 0; i < splitter->count(); ++i) percentages_[splitter->widget(i)] = shares[std::size_t(i)];
}

ISplitCanvas& ISplitCanvas::setColor(SplitBarArea area, const IColor& color) {
  auto* splitter = static_cast<ISplitWidget*>(widget());
  if (!splitter) throw IInvalidRequest("The split canvas no longer exists.");
  (area == splitBarMiddle ? splitter->middle_ : splitter->edge_) = iui::toQColor(color);
  for (int i = 0; i < splitter->count(); ++i)
    if (QSplitterHandle* handle = splitter->handle(i)) handle->update();
  return *this;
}

IColor ISplitCanvas::color(SplitBarArea area) const {
  auto* splitter = static_cast<ISplitWidget*>(widget());
  if (!splitter) return IColor(IColor::paleGray);
  return iui::fromQColor(area == splitBarMiddle ? splitter->middle_ : splitter->edge_);
}

ISplitCanvas& ISplitCanvas::setSplitBarThickness(ULONG pixels) {
  if (auto* splitter = static_cast<QSplitter*>(widget())) splitter->setHandleWidth(int(pixels));
  return *this;
}
