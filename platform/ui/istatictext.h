#pragma once
// ITextControl: a window that shows one text; IStaticText: a line of text
// that the user cannot change.

#include "platform/base/iresource.h"
#include "platform/ui/iwindow.h"

class ITextControl : public IWindow {
public:
  virtual ITextControl& setText(const IString& text) = 0;
  // The string resource of that id.
  ITextControl& setText(const IResourceId& id) { return setText(id.resourceLibrary().loadString(id.id())); }
  virtual IString text() const = 0;

protected:
  using IWindow::IWindow;
};

class IStaticText : public ITextControl {
public:
  class Style {
  public:
    constexpr Style() = default;
  };

  // An empty rectangle gives the text's own size.
  IStaticText(ULONG id, IWindow* parent, IWindow* owner, const IRectangle& rectangle = IRectangle(),
              const Style& style = Style());

  using ITextControl::setText;
  IStaticText& setText(const IString& text) override;
  IString text() const override;
};
