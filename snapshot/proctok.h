#pragma once
// ProcTok: one process of a reading (its program's name, its id and its
// parent's id), and ProcTokBag: the processes of a reading ordered by parent
// id, processes with the same parent in the order in which they were added.

#include <cstddef>
#include <map>

#include "platform/base/istring.h"
#include "platform/base/types.h"

class ProcTok {
public:
  ProcTok(const IString& name, ULONG pid, ULONG ppid) : processName(name), processId(pid), parentId(ppid) {}

  const IString& name() const { return processName; }
  const ULONG& pid() const { return processId; }
  const ULONG& ppid() const { return parentId; }  // the key of ProcTokBag

  friend bool operator==(const ProcTok&, const ProcTok&) = default;

private:
  IString processName;
  ULONG processId;
  ULONG parentId;
};

// A bag of tokens sorted by parent id (unsigned). A new token goes after every
// token whose parent id is equal or smaller, so equal parents keep the order
// of addition. Adding costs O(log n); the tokens of one parent id are found
// without a walk of the whole bag.
class ProcTokBag {
  using Store = std::multimap<ULONG, ProcTok>;

public:
  class const_iterator {
  public:
    using value_type = ProcTok;
    using difference_type = std::ptrdiff_t;
    const_iterator() = default;
    explicit const_iterator(Store::const_iterator it) : it_(it) {}
    const ProcTok& operator*() const { return it_->second; }
    const ProcTok* operator->() const { return &it_->second; }
    const_iterator& operator++() { ++it_; return *this; }
    const_iterator operator++(int) { auto old = *this; ++it_; return old; }
    friend bool operator==(const const_iterator&, const const_iterator&) = default;

  private:
    Store::const_iterator it_;
  };

  // Adds a copy of the token at its place: after all tokens whose key is equal
  // or smaller. Nothing is ever rejected.
  void add(const ProcTok& token) { store_.emplace_hint(store_.upper_bound(token.ppid()), token.ppid(), token); }
  void removeAll() { store_.clear(); }
  // Replaces the contents by copies of `other`'s tokens in `other`'s order;
  // replacing a bag by itself leaves it as it is.
  void replaceBy(const ProcTokBag& other) {
    if (&other != this) store_ = other.store_;
  }

  std::size_t numberOfElements() const { return store_.size(); }
  bool isEmpty() const { return store_.empty(); }
  const_iterator begin() const { return const_iterator(store_.begin()); }
  const_iterator end() const { return const_iterator(store_.end()); }

  // A run of tokens of the bag, for range-for. (A plain pair of iterators
  // rather than std::ranges::subrange, which clang 14 cannot compile with
  // this host's standard library; the fuzz build uses clang.)
  struct Range {
    const_iterator first;
    const_iterator last;
    const_iterator begin() const { return first; }
    const_iterator end() const { return last; }
    bool empty() const { return first == last; }
  };

  // The tokens whose parent id is `key`, in bag order.
  Range withKey(ULONG key) const {
    auto [first, last] = store_.equal_range(key);
    return {const_iterator(first), const_iterator(last)};
  }

private:
  Store store_;
};
