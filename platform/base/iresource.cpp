/*
 * Keeps strings, icons and menus in one map per kind, filled by install and read by the load
 * methods, which return copies. The same id may therefore serve a string, an icon and a menu.
 */
#include "platform/base/iresource.h"

IResourceLibrary& IResourceLibrary::program() {
  // Built at the first call, so it is ready even for static objects that ask for it during
  // start-up.
  static IResourceLibrary library;
  return library;
}

IResourceLibrary& IResourceLibrary::install(const IResourceTable& table) {
  auto refuse = [](const char* kind, ULONG id) {
    throw IInvalidParameter(IString("The resource library holds ") + kind + " " + IString(id) + " already.");
  };
  // Check everything first, so that a refused table adds nothing.
  std::map<ULONG, IString> strings = strings_;
  for (const auto& s : table.strings) {
    // emplace leaves an existing entry alone and reports false, so an id repeated within the table
    // is refused like one installed earlier.
    if (!strings.emplace(s.id, IString(s.text)).second) refuse("string", s.id);
  }
  std::map<ULONG, IString> icons = icons_;
  for (const auto& i : table.icons) {
    if (!icons.emplace(i.id, IString(i.svg)).second) refuse("icon", i.id);
  }
  std::map<ULONG, IMenuResource> menus = menus_;
  for (const auto& m : table.menus) {
    if (!menus.emplace(m.id, m).second) refuse("menu", m.id);
  }
  // Reached only when all three kinds passed; until here the members are unchanged.
  strings_ = std::move(strings);
  icons_ = std::move(icons);
  menus_ = std::move(menus);
  return *this;
}

IString IResourceLibrary::loadString(ULONG id) const {
  auto found = strings_.find(id);
  if (found == strings_.end()) throw IInvalidRequest("The resources hold no string " + IString(id) + ".", id);
  return found->second;
}

IString IResourceLibrary::loadIcon(ULONG id) const {
  auto found = icons_.find(id);
  if (found == icons_.end()) throw IInvalidRequest("The resources hold no icon " + IString(id) + ".", id);
  return found->second;
}

IMenuResource IResourceLibrary::loadMenu(ULONG id) const {
  auto found = menus_.find(id);
  if (found == menus_.end()) throw IInvalidRequest("The resources hold no menu " + IString(id) + ".", id);
  return found->second;
}
