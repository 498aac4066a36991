/*
 * Implements the push button on top of a QToolButton. The constructor connects the clicked signal
 * to sendCommand(), so a mouse click, Enter on the default button and click() all end in the same
 * WM_COMMAND. The picture is offered as a window that stores no size and instead reads and writes
 * the icon size of the button. Setters tolerate a widget that is gone and still record their own
 * fields.
 */
#include "platform/ui/igraphicpb.h"

#include <QKeyEvent>
#include <QToolButton>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

namespace {

constexpr int kGraphicSize = 32;

class ButtonWidget : public QToolButton {
public:
  using QToolButton::QToolButton;
  bool isDefault = false;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Qt reports the main key as Return and the keypad key as Enter. The event arrives here only
    // while the button has the keyboard focus, and it is consumed without reaching the base class.
    if (isDefault && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
      click();
      return;
    }
    QToolButton::keyPressEvent(event);
  }
};

}  // namespace

// The picture of the button: a window without a widget of its own whose size
// is the button's icon size.
class IGraphicPushButton::Graphic : public IWindow {
public:
  // Borrows the button, which owns this object through graphic_ and so outlives it.
  explicit Graphic(IGraphicPushButton* button) : IWindow(NoWidget{}), button_(button) {}

  IRectangle rect() const override {
    QWidget* w = IWindowAccess::widget(button_);
    if (!w) return IRectangle();
    QSize s = static_cast<QToolButton*>(w)->iconSize();
    return IRectangle(0, 0, s.width(), s.height());
  }

  // Only the size of the rectangle counts; its position is dropped. 48 by 24 sets that icon size,
  // while 0 by 24 is empty and brings back 32 by 32.
  IWindow& moveSizeTo(const IRectangle& r) override {
    if (auto* w = static_cast<QToolButton*>(IWindowAccess::widget(button_)))
      w->setIconSize(r.isEmpty() ? QSize(kGraphicSize, kGraphicSize) : QSize(r.width(), r.height()));
    return *this;
  }

  bool isVisible() const override { return button_->isVisible(); }

private:
  IGraphicPushButton* button_;
};

IGraphicPushButton::IGraphicPushButton(ULONG id, IWindow* parent, IWindow* owner, const IResourceId& graphic,
                                       const IRectangle& rectangle, const Style&)
    : IWindow(id, parent, owner, iui::named(new ButtonWidget(parentWidgetOf(parent)), id)),
      graphic_(std::make_unique<Graphic>(this)),
      graphicId_(graphic) {
  auto* button = static_cast<QToolButton*>(widget());
  button->setIconSize(QSize(kGraphicSize, kGraphicSize));
  button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // Reached with the Tab key, but a mouse click leaves the focus where it was.
  button->setFocusPolicy(Qt::TabFocus);
  setGraphic(graphic);
  QObject::connect(button, &QToolButton::clicked, [this] { guarded([this] { sendCommand(); }); });
  if (!rectangle.isEmpty())
    moveSizeTo(rectangle);
  else
    button->resize(0, 0);  // no size of its own until a layout gives it one
}

IGraphicPushButton::~IGraphicPushButton() = default;

IGraphicPushButton& IGraphicPushButton::setGraphic(const IResourceId& graphic) {
  graphicId_ = graphic;
  if (auto* button = static_cast<QToolButton*>(widget())) button->setIcon(iui::icon(graphic));
  return *this;
}

IGraphicPushButton& IGraphicPushButton::setText(const IResourceId& text) {
  return setText(text.resourceLibrary().loadString(text.id()));
}

IGraphicPushButton& IGraphicPushButton::setText(const IString& text) {
  if (auto* button = static_cast<QToolButton*>(widget())) {
    button->setText(iui::mnemonicText(text));
    // Tells the surrounding layout that the size hint has changed with the text.
    button->updateGeometry();
  }
  return *this;
}

IString IGraphicPushButton::text() const {
  auto* button = static_cast<QToolButton*>(widget());
  if (!button) return IString();
  QString t = button->text();
  // Undoes the mnemonic marking. Doubled ampersands are parked as \x01 first, or the removal of
  // single ones would take them too: "Sa&ve && Exit" gives "Save & Exit".
  t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  t.remove(QLatin1Char('&'));
  t.replace(QStringLiteral("\x01"), QStringLiteral("&"));
  return iui::fromQString(t);
}

IWindow* IGraphicPushButton::graphicWindow() const { return graphic_.get(); }

IGraphicPushButton& IGraphicPushButton::setView(View view) {
  view_ = view;
  if (auto* button = static_cast<QToolButton*>(widget())) {
    switch (view) {
      case bitmapOnly: button->setToolButtonStyle(Qt::ToolButtonIconOnly); break;
      case textOnly: button->setToolButtonStyle(Qt::ToolButtonTextOnly); break;
      case bitmapAndText: button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon); break;
    }
    button->updateGeometry();
  }
  return *this;
}

IGraphicPushButton& IGraphicPushButton::enableDefault(bool enable) {
  default_ = enable;
  if (auto* button = static_cast<ButtonWidget*>(widget())) {
    button->isDefault = enable;
    // Drawn raised with a frame, as a default button stands out.
    button->setAutoRaise(!enable);
  }
  return *this;
}

// Enabling also lets a mouse click take the focus, unlike the policy set by the constructor.
IGraphicPushButton& IGraphicPushButton::enableTabStop(bool enable) {
  if (QWidget* button = widget()) button->setFocusPolicy(enable ? Qt::StrongFocus : Qt::NoFocus);
  return *this;
}

// Goes through Qt, so a disabled button sends nothing.
IGraphicPushButton& IGraphicPushButton::click() {
  if (auto* button = static_cast<QToolButton*>(widget())) button->click();
  return *this;
}

// The owner takes precedence over the parent; with neither, the command is dropped. The id is
// narrowed to USHORT, so 65537 would arrive as 1.
void IGraphicPushButton::sendCommand() {
  IWindow* target = owner() ? owner() : parent();
  if (!target) return;
  IEvent event(target, WM_COMMAND, IEventParameter(USHORT(id()), 0), IEventParameter(CMDSRC_PUSHBUTTON, 0));
  event.setControlWindow(this);
  target->dispatch(event);
}
