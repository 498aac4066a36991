#pragma once
// IMessageBox: a modal box with a text, an icon and buttons, owned by a
// window. show() returns when the user has pressed a button; Escape and
// closing the box count as cancel.

#include <functional>

#include "platform/base/iexcept.h"
#include "platform/base/iresource.h"
#include "platform/base/istring.h"

class IWindow;

// The style bits of the class below.
class IMessageBoxStyle {
public:
  constexpr explicit IMessageBoxStyle(ULONG bits = 0) : bits_(bits) {}
  constexpr IMessageBoxStyle operator|(const IMessageBoxStyle& other) const { return IMessageBoxStyle(bits_ | other.bits_); }
  constexpr bool has(const IMessageBoxStyle& other) const { return (bits_ & other.bits_) == other.bits_ && other.bits_; }
  constexpr ULONG asUnsignedLong() const { return bits_; }

private:
  ULONG bits_;
};

class IMessageBox {
public:
  enum Response { unknown = 0, ok = 1, cancel = 2, yes = 3, no = 4 };

  using Style = IMessageBoxStyle;
  static constexpr Style okButton{0x0001}, okCancelButton{0x0002}, yesNoButton{0x0004}, defButton1{0x0010},
      defButton2{0x0020}, informationIcon{0x0100}, warningIcon{0x0200}, errorIcon{0x0400}, queryIcon{0x0800},
      applicationModal{0x1000}, systemModal{0x2000}, moveable{0x4000};

  explicit IMessageBox(IWindow* owner);

  IMessageBox& setTitle(const IString& title);
  IMessageBox& setTitle(const IResourceId& title);
  const IString& title() const { return title_; }

  // Shows the text; the answer is the button pressed.
  Response show(const IString& text, const Style& style = okButton | informationIcon | applicationModal | moveable);
  Response show(const IResourceId& text, const Style& style = okButton | informationIcon | applicationModal | moveable);
  // Shows the exception's text, with an OK button and an error icon unless
  // the style says otherwise.
  Response show(const IException& exception, const Style& style = okButton | errorIcon | applicationModal | moveable);

  // For tests: a function that answers every box in place of the user; the
  // box is then not shown. An empty function shows boxes again.
  struct Shown {
    IString title;
    IString text;
    Style style;
  };
  using Responder = std::function<Response(const Shown&)>;
  static void setResponder(Responder responder);

private:
  IWindow* owner_;
  IString title_;
};
