#pragma once
// Events of the window layer. An event is dispatched synchronously to the
// handlers of the window it is meant for, the handler attached last first.

#include "platform/base/types.h"

class IWindow;

// Event ids.
constexpr ULONG WM_COMMAND = 0x20;
constexpr ULONG WM_SYSCOMMAND = 0x21;
constexpr ULONG WM_PRESPARAMCHANGED = 0x2F;
constexpr ULONG WM_CONTROL = 0x30;

// Presentation parameters (first parameter of WM_PRESPARAMCHANGED).
constexpr ULONG PP_FOREGROUNDCOLOR = 1;
constexpr ULONG PP_BACKGROUNDCOLOR = 3;
constexpr ULONG PP_FONTNAMESIZE = 15;
constexpr ULONG PP_FONTHANDLE = 16;

// System commands (command id of WM_SYSCOMMAND).
constexpr USHORT SC_SIZE = 0x8000;
constexpr USHORT SC_MOVE = 0x8001;
constexpr USHORT SC_MINIMIZE = 0x8002;
constexpr USHORT SC_MAXIMIZE = 0x8003;
constexpr USHORT SC_CLOSE = 0x8004;
constexpr USHORT SC_RESTORE = 0x8008;

// Dismissal codes of dialogs.
constexpr USHORT DID_OK = 1;
constexpr USHORT DID_CANCEL = 2;

// Sources of a command (low half of the second parameter of WM_COMMAND).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;
constexpr USHORT CMDSRC_MENU = 2;
constexpr USHORT CMDSRC_ACCELERATOR = 3;
constexpr USHORT CMDSRC_OTHER = 0;

// One 32-bit event parameter, seen whole or as two 16-bit halves.
class IEventParameter {
public:
  constexpr IEventParameter(ULONG value = 0) : value_(value) {}
  constexpr IEventParameter(USHORT low, USHORT high) : value_(ULONG(low) | (ULONG(high) << 16)) {}
  constexpr ULONG asUnsignedLong() const { return value_; }
  constexpr ULONG value() const { return value_; }
  constexpr USHORT number1() const { return USHORT(value_ & 0xFFFF); }
  constexpr USHORT number2() const { return USHORT(value_ >> 16); }
  constexpr operator ULONG() const { return value_; }

private:
  ULONG value_;
};

class IEvent {
public:
  IEvent(IWindow* window, ULONG eventId, IEventParameter parameter1 = 0, IEventParameter parameter2 = 0)
      : window_(window), controlWindow_(window), eventId_(eventId), parameter1_(parameter1), parameter2_(parameter2) {}
  IEvent(const IEvent&) = default;
  IEvent& operator=(const IEvent&) = default;
  virtual ~IEvent() = default;

  ULONG eventId() const { return eventId_; }
  IEventParameter parameter1() const { return parameter1_; }
  IEventParameter parameter2() const { return parameter2_; }
  // The window that the event is dispatched for.
  IWindow* window() const { return window_; }
  // The control that sent a notification; for other events the window itself.
  IWindow* controlWindow() const { return controlWindow_; }
  IEventParameter result() const { return result_; }
  IEvent& setResult(IEventParameter result) { result_ = result; return *this; }

  // For the layer: the window whose handlers see the event, and the control
  // that sent it.
  IEvent& setWindow(IWindow* window) { window_ = window; return *this; }
  IEvent& setControlWindow(IWindow* control) { controlWindow_ = control; return *this; }

private:
  IWindow* window_;
  IWindow* controlWindow_;
  ULONG eventId_;
  IEventParameter parameter1_;
  IEventParameter parameter2_;
  IEventParameter result_ = 0;
};

// WM_COMMAND or WM_SYSCOMMAND: the command id is the low half of the first
// parameter, the source the low half of the second.
class ICommandEvent : public IEvent {
public:
  enum Source { unknown = CMDSRC_OTHER, pushButton = CMDSRC_PUSHBUTTON, menu = CMDSRC_MENU, accelerator = CMDSRC_ACCELERATOR };

  explicit ICommandEvent(const IEvent& event) : IEvent(event) {}
  USHORT commandId() const { return parameter1().number1(); }
  Source source() const {
    switch (parameter2().number1()) {
      case CMDSRC_PUSHBUTTON: return pushButton;
      case CMDSRC_MENU: return menu;
      case CMDSRC_ACCELERATOR: return accelerator;
      default: return unknown;
    }
  }
  bool isFromMenu() const { return source() == menu; }
  bool isFromPushButton() const { return source() == pushButton; }
};
