#pragma once
// IFontDialog: a modal font chooser. Building it shows it and returns when the
// user closes it; pressedOK() then tells whether the user left with OK, in
// which case the chosen face, size, boldness and slant have been written into
// the font object that its settings were made on.
//
// The restrictions of that font object narrow the fonts offered: a font
// restricted to vector fonts offers scalable fonts only, one restricted to
// non-proportional fonts offers fixed-pitch fonts only. The restrictions
// themselves are kept as they are.

#include <functional>

#include "platform/base/iresource.h"
#include "platform/base/istring.h"
#include "platform/ui/ifont.h"

class IWindow;

// The style bits of the class below.
class IFontDialogStyle {
public:
  constexpr explicit IFontDialogStyle(ULONG bits = 0) : bits_(bits) {}
  constexpr IFontDialogStyle operator|(const IFontDialogStyle& other) const {
    return IFontDialogStyle(bits_ | other.bits_);
  }
  constexpr bool has(const IFontDialogStyle& other) const { return other.bits_ && (bits_ & other.bits_) == other.bits_; }
  constexpr ULONG asUnsignedLong() const { return bits_; }

private:
  ULONG bits_;
};

class IFontDialog {
public:
  using Style = IFontDialogStyle;
  // resetButton: a Reset button that returns the dialog to the font it
  // started from.
  static constexpr Style resetButton{0x0001};
  static constexpr Style defaultStyle() { return Style(0); }

  // What the dialog starts from and writes into: a font object (not owned,
  // it must outlive the dialog) and the dialog's title.
  class Settings {
  public:
    explicit Settings(IFont* font);
    Settings& setTitle(const IString& title);
    Settings& setTitle(const IResourceId& title);
    const IString& title() const { return title_; }
    IFont* font() const { return font_; }

  private:
    IFont* font_;
    IString title_;
  };

  // Shows the dialog, application-modal, over the owner's window (parent is
  // normally the desktop), and returns when the user closes it.
  IFontDialog(IWindow* parent, IWindow* owner, Settings& settings, const Style& style = defaultStyle());
  IFontDialog(IWindow* parent, IWindow* owner, const Style& style, Settings& settings);
  IFontDialog(const IFontDialog&) = delete;
  IFontDialog& operator=(const IFontDialog&) = delete;

  bool pressedOK() const { return pressedOK_; }

  // For tests that do not drive the dialog itself: a function that answers
  // every font dialog in place of the user; the dialog is then not shown.
  // It receives what would be shown and the font to choose (the starting
  // font, which it may change) and answers true for OK. An empty function
  // shows dialogs again.
  struct Shown {
    IString title;
    IFont startFont;
    bool resetButton = false;
  };
  using Responder = std::function<bool(const Shown& shown, IFont& chosen)>;
  static void setResponder(Responder responder);

private:
  void run(IWindow* owner, Settings& settings, const Style& style);
  bool pressedOK_ = false;
};
