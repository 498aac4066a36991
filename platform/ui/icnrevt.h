#pragma once
// The notifications of a container, sent to its handlers as WM_CONTROL with
// the container's id and the notification code in the first parameter. The
// event's controlWindow() is the container.

#include "platform/base/istring.h"
#include "platform/ui/ievent.h"

class ICnrCtl;
class ICnrObj;
class IContainerColumn;

// Notification codes (high half of the first parameter).
constexpr USHORT CN_ENTER = 6;
constexpr USHORT CN_EMPHASIS = 8;
constexpr USHORT CN_SCROLL = 11;
constexpr USHORT CN_QUERYDELTA = 12;
constexpr USHORT CN_COLLAPSETREE = 16;
constexpr USHORT CN_EXPANDTREE = 17;
constexpr USHORT CN_HELP = 18;
constexpr USHORT CN_BEGINEDIT = 20;
constexpr USHORT CN_ENDEDIT = 21;
constexpr USHORT CN_REALLOCPSZ = 22;

// Emphasis attributes.
constexpr ULONG CRA_SELECTED = 0x01;
constexpr ULONG CRA_CURSORED = 0x04;
constexpr ULONG CRA_INUSE = 0x08;

class ICnrEvent : public IEvent {
public:
  ICnrEvent(ICnrCtl* container, USHORT notification, ICnrObj* object);
  USHORT notificationId() const { return parameter1().number2(); }
  ICnrCtl* container() const { return container_; }
  ICnrObj* object() const { return object_; }

private:
  ICnrCtl* container_;
  ICnrObj* object_;
};

// An object gained or lost one kind of emphasis; ask the container for the
// state it has now.
class ICnrEmphasisEvent : public ICnrEvent {
public:
  ICnrEmphasisEvent(ICnrCtl* container, ICnrObj* object, ULONG attribute)
      : ICnrEvent(container, CN_EMPHASIS, object), attribute_(attribute) {}
  ULONG emphasisAttribute() const { return attribute_; }

private:
  ULONG attribute_;
};

// The view scrolled by `amount` pixels (positive: towards the end).
class ICnrScrollEvent : public ICnrEvent {
public:
  ICnrScrollEvent(ICnrCtl* container, bool vertical, LONG amount)
      : ICnrEvent(container, CN_SCROLL, nullptr), vertical_(vertical), amount_(amount) {}
  bool isVertical() const { return vertical_; }
  LONG amount() const { return amount_; }

private:
  bool vertical_;
  LONG amount_;
};

// Enter (double click or the Enter key) on an object, or on none.
class ICnrEnterEvent : public ICnrEvent {
public:
  ICnrEnterEvent(ICnrCtl* container, ICnrObj* object) : ICnrEvent(container, CN_ENTER, object) {}
};

// Help asked for (F1) while an object, or none, had the cursor.
class ICnrHelpEvent : public ICnrEvent {
public:
  ICnrHelpEvent(ICnrCtl* container, ICnrObj* object) : ICnrEvent(container, CN_HELP, object) {}
};

// The view reached the end of the objects it was given (a delta was set).
class ICnrQueryDeltaEvent : public ICnrEvent {
public:
  ICnrQueryDeltaEvent(ICnrCtl* container, ICnrObj* object) : ICnrEvent(container, CN_QUERYDELTA, object) {}
};

// An object was expanded or collapsed.
class ICnrTreeEvent : public ICnrEvent {
public:
  ICnrTreeEvent(ICnrCtl* container, ICnrObj* object, bool expanded)
      : ICnrEvent(container, expanded ? CN_EXPANDTREE : CN_COLLAPSETREE, object) {}
  bool isExpanded() const { return notificationId() == CN_EXPANDTREE; }
};

// An in-place edit of one text of an object: its icon text (no column, in
// tree-text view) or its text in a column whose data update is switched on.
// CN_BEGINEDIT when the editor opens; CN_REALLOCPSZ when the user ends the
// edit with a changed text, which the container stores in the object only
// when a handler consumes the notification; CN_ENDEDIT when the editor
// closes, also after Escape, and before the row under it leaves the view or
// the container's rows are rebuilt (the edit is then dropped, as on Escape).
class ICnrEditEvent : public ICnrEvent {
public:
  ICnrEditEvent(ICnrCtl* container, USHORT notification, ICnrObj* object, IContainerColumn* column,
                const IString& newText = IString())
      : ICnrEvent(container, notification, object), column_(column), newText_(newText) {}
  IContainerColumn* column() const { return column_; }
  const IString& newText() const { return newText_; }

private:
  IContainerColumn* column_;
  IString newText_;
};
