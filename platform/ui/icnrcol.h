#pragma once
// IContainerColumn: a column of a container's details view. It shows, for
// every object, the IString found at a fixed data offset in the object: the
// offset of the member from the start of the object, as offsetof gives it
// (offsetof(PartObj, pidText)). The offset is the column's own; a class
// derived from the column can read it.

#include "platform/base/istring.h"

class ICnrCtl;

class IContainerColumn {
public:
  // Heading and data styles (bit masks; the defaults show text, left aligned).
  enum HeadingStyle : ULONG { defaultHeadingStyle = 0, headingIsText = 1, headingCentered = 2 };
  enum DataStyle : ULONG { defaultDataStyle = 0, dataText = 1, dataCentered = 2, dataRightAligned = 4 };
  enum Separator : ULONG { noSeparators = 0, horizontalSeparator = 1, verticalSeparator = 2 };

  explicit IContainerColumn(ULONG dataOffset, const ULONG& headingStyle = defaultHeadingStyle,
                            const ULONG& dataStyle = defaultDataStyle);
  IContainerColumn(const IContainerColumn& other);
  IContainerColumn& operator=(const IContainerColumn&) = delete;
  virtual ~IContainerColumn();

  IContainerColumn& setHeadingText(const IString& text);
  const IString& headingText() const { return heading_; }
  IContainerColumn& showSeparators(const ULONG& separators = horizontalSeparator | verticalSeparator);
  ULONG separators() const { return separators_; }
  IContainerColumn& enableDataUpdate(bool enable = true);
  bool isDataUpdatable() const { return updatable_; }
  IContainerColumn& setDisplayWidth(ULONG pixels);
  ULONG displayWidth() const { return width_; }
  ULONG headingStyle() const { return headingStyle_; }
  ULONG dataStyle() const { return dataStyle_; }

  // The container that the column belongs to (none for a copy).
  ICnrCtl* container() const { return container_; }

  // The text this column shows for the object.
  IString textOf(const class ICnrObj* object) const;

protected:
  ULONG dataOffset() const { return dataOffset_; }

private:
  friend class ICnrCtl;
  // Replaces the text at the column's offset in the object (an edit that a
  // handler took).
  void storeTextOf(class ICnrObj* object, const IString& text) const;
  ULONG dataOffset_;
  ULONG headingStyle_;
  ULONG dataStyle_;
  ULONG separators_ = noSeparators;
  ULONG width_ = 0;
  bool updatable_ = false;
  IString heading_;
  ICnrCtl* container_ = nullptr;
};
