/*
 * Keeps a column's display settings and reads or writes the IString at its byte offset in an
 * object. While the column belongs to a container, a new heading or width makes the container
 * update its heading, and destroying the column takes it out of the container.
 */
#include "platform/ui/icnrcol.h"

#include <typeinfo>

#include "platform/ui/icnrctl.h"
#include "platform/ui/icnrobj.h"

IContainerColumn::IContainerColumn(ULONG dataOffset, const ULONG& headingStyle, const ULONG& dataStyle)
    : dataOffset_(dataOffset), headingStyle_(headingStyle), dataStyle_(dataStyle) {}

// A copy belongs to no container.
IContainerColumn::IContainerColumn(const IContainerColumn& other)
    : dataOffset_(other.dataOffset_), headingStyle_(other.headingStyle_), dataStyle_(other.dataStyle_),
      separators_(other.separators_), width_(other.width_), updatable_(other.updatable_),
      heading_(other.heading_) {}

IContainerColumn::~IContainerColumn() {
  if (container_) container_->removeColumn(this);
}

IContainerColumn& IContainerColumn::setHeadingText(const IString& text) {
  heading_ = text;
  if (container_) container_->updateHeading();
  return *this;
}

IContainerColumn& IContainerColumn::showSeparators(const ULONG& separators) {
  separators_ = separators;
  return *this;
}

IContainerColumn& IContainerColumn::enableDataUpdate(bool enable) {
  updatable_ = enable;
  return *this;
}

IContainerColumn& IContainerColumn::setDisplayWidth(ULONG pixels) {
  width_ = pixels;
  if (container_) container_->updateHeading();
  return *this;
}

IString IContainerColumn::textOf(const ICnrObj* object) const {
  if (!object) return IString();
  // The offset counts from the start of the whole object.
  const char* start = static_cast<const char*>(dynamic_cast<const void*>(object));
  // The offset must be that of an IString member in the object's most derived class, for the
  // objects of the container that the column shows.
  return *reinterpret_cast<const IString*>(start + dataOffset_);
}

void IContainerColumn::storeTextOf(ICnrObj* object, const IString& text) const {
  if (!object) return;
  // The cast to void* yields the start of the most derived object, even where ICnrObj is not its
  // first base.
  char* start = static_cast<char*>(dynamic_cast<void*>(object));
  *reinterpret_cast<IString*>(start + dataOffset_) = text;
}
