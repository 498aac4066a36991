#include "platform/ui/icnrobj.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/base/iexcept.h"
#include "platform/ui/icnrctl.h"

namespace {

// The container record that precedes an object's storage. It marks the
// storage as a record, so that only objects made by newRecord enter a
// container.
struct alignas(std::max_align_t) RecordHeader {
  std::uint32_t magic;
  std::uint32_t size;
};
constexpr std::uint32_t kRecordMagic = 0x434E5252;  // "CNRR"

// The storage handed out last, so that the object constructed in it knows
// where it lives.
thread_local void* lastRecord = nullptr;

std::size_t liveRecords = 0;

}  // namespace

void* ICnrObj::newRecord(unsigned int size) {
  if (size > 0x7FFFFFFFu - sizeof(RecordHeader))
    throw IOutOfMemory("The storage for a container object cannot be allocated.");
  void* block = std::malloc(sizeof(RecordHeader) + size);
  if (!block) throw IOutOfMemory("The storage for a container object cannot be allocated.");
  auto* header = static_cast<RecordHeader*>(block);
  header->magic = kRecordMagic;
  header->size = size;
  void* storage = header + 1;
  lastRecord = storage;
  ++liveRecords;
  return storage;
}

void ICnrObj::deleteRecord(void* storage) {
  if (!storage) return;
  auto* header = static_cast<RecordHeader*>(storage) - 1;
  if (header->magic == kRecordMagic) --liveRecords;
  header->magic = 0;
  if (lastRecord == storage) lastRecord = nullptr;
  std::free(header);
}

std::size_t ICnrObj::recordCount() { return liveRecords; }

void* ICnrObj::operator new(std::size_t size) { return newRecord(static_cast<unsigned int>(size)); }

void ICnrObj::operator delete(void* storage) { deleteRecord(storage); }

ICnrObj::ICnrObj(const IString& iconText, const IPointerHandle& icon) : iconText_(iconText), icon_(icon) {
  if (lastRecord && lastRecord == static_cast<void*>(this)) {
    recordAllocated_ = true;
    lastRecord = nullptr;
  }
}

ICnrObj::~ICnrObj() {
  // Out of every container, through each one's removeObject, so that a
  // container that mirrors another sees the removal too.
  while (!holders_.empty()) {
    ICnrCtl* container = holders_.back().container;
    container->removeObject(this, false);
    if (itemIn(container)) container->ICnrCtl::removeObject(this, false);
  }
}

ICnrObj& ICnrObj::setIconText(const IString& text) {
  iconText_ = text;
  return refresh();
}

ICnrObj& ICnrObj::refresh(ICnrCtl* container, bool immediate) {
  for (const Holder& h : holders_)
    if (!container || h.container == container) h.container->refreshObject(h.item, immediate);
  return *this;
}

std::vector<ICnrCtl*> ICnrObj::containers() const {
  std::vector<ICnrCtl*> result;
  for (const Holder& h : holders_) result.push_back(h.container);
  return result;
}
