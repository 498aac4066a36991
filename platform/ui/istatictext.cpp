/*
 * Wraps a QLabel as a text control, converting between IString and QString on the way in and out;
 * with the widget gone, setText() does nothing and text() answers an empty string.
 */
#include "platform/ui/istatictext.h"

#include <QLabel>

#include "platform/ui/private/qtconv.h"
#include "platform/ui/private/uiutil.h"

IStaticText::IStaticText(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle, const Style&)
    : ITextControl(id, parent, owner, iui::named(new QLabel(parentWidgetOf(parent)), id)) {
  auto* label = static_cast<QLabel*>(widget());
  // Stops QLabel from guessing rich text from markup in the string.
  label->setTextFormat(Qt::PlainText);
  if (!rectangle.isEmpty()) moveSizeTo(rectangle);
}

IStaticText& IStaticText::setText(const IString& text) {
  if (auto* label = static_cast<QLabel*>(widget())) {
    label->setText(iui::toQString(text));
    label->updateGeometry();
  }
  return *this;
}

IString IStaticText::text() const {
  auto* label = static_cast<QLabel*>(widget());
  return label ? iui::fromQString(label->text()) : IString();
}
