#pragma once
// ICnrObj: an object that containers hold. Its storage comes with its
// container record (operator new and delete go through newRecord and
// deleteRecord), and it must be made with new to be put into a container.
// One object may be held by several containers at once; its emphasis
// (selected, in use) and its expanded state belong to the object, so they
// show alike in every container that holds it. The cursor, an object's place
// and parent, and whether it is shown are each container's own.
// Deleting an object takes it out of every container that still holds it,
// through each container's removeObject.

#include <cstddef>
#include <vector>

#include "platform/base/istring.h"
#include "platform/ui/ihandle.h"

class ICnrCtl;
struct ICnrItem;

class ICnrObj {
public:
  explicit ICnrObj(const IString& iconText = IString(), const IPointerHandle& icon = IPointerHandle(0));
  ICnrObj(const ICnrObj&) = delete;
  ICnrObj& operator=(const ICnrObj&) = delete;
  virtual ~ICnrObj();

  // Storage of an object together with its container record; throws
  // IOutOfMemory when it cannot be had.
  static void* newRecord(unsigned int size);
  static void deleteRecord(void* storage);
  // How many records newRecord has handed out that deleteRecord has not
  // taken back.
  static std::size_t recordCount();
  static void* operator new(std::size_t size);
  static void operator delete(void* storage);

  const IString& iconText() const { return iconText_; }
  ICnrObj& setIconText(const IString& text);
  const IPointerHandle& icon() const { return icon_; }

  // Redraws the object's row in the container (in every container holding
  // it when none is given); later, unless immediate.
  ICnrObj& refresh(ICnrCtl* container = nullptr, bool immediate = false);

  // The emphasis that belongs to the object.
  bool isSelected() const { return selected_; }
  bool isInUse() const { return inUse_; }
  bool isExpanded() const { return expanded_; }

  // Whether the object's storage came from newRecord.
  bool isRecordAllocated() const { return recordAllocated_; }
  // The containers that hold the object, first holder first.
  std::vector<ICnrCtl*> containers() const;

private:
  friend class ICnrCtl;
  struct Holder {
    ICnrCtl* container;
    ICnrItem* item;
  };
  ICnrItem* itemIn(const ICnrCtl* container) const {
    for (const Holder& h : holders_)
      if (h.container == container) return h.item;
    return nullptr;
  }

  IString iconText_;
  IPointerHandle icon_;
  std::vector<Holder> holders_;
  bool selected_ = false;
  bool inUse_ = false;
  bool expanded_ = false;
  bool recordAllocated_ = false;
};
