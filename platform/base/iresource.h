#pragma once
// IResourceLibrary and IResourceId: the program's resources (strings, icons,
// menus) addressed by numeric id.
//
// The resources are compiled into the program by its resources/ folder, which
// the platform does not include: the program makes its tables known by
// calling installProgramResources() (declared below, defined in resources/)
// once at start-up, before the first window is built. The call is explicit
// because a registration object in a static library would be dropped by the
// linker when nothing refers to it. A test that uses the program's resources
// calls it as well; the call may be repeated and installs the tables once.

#include <map>
#include <string_view>
#include <vector>

#include "platform/base/iexcept.h"
#include "platform/base/istring.h"
#include "platform/base/types.h"

// One item of a menu resource: its text (with '~' before the mnemonic
// letter), its command id and, for an item that opens a submenu, the
// submenu's items.
struct IMenuItem {
  ULONG id = 0;
  IString text;
  std::vector<IMenuItem> submenu;
};

// A menu resource: its items from the first (leftmost, topmost) on.
struct IMenuResource {
  ULONG id = 0;
  std::vector<IMenuItem> items;
};

// The tables that install() takes; the library keeps copies of their texts.
struct IResourceTable {
  struct Text {
    ULONG id;
    std::string_view text;
  };
  struct Icon {
    ULONG id;
    std::string_view svg;  // the SVG document's bytes
  };
  std::vector<Text> strings;
  std::vector<Icon> icons;
  std::vector<IMenuResource> menus;
};

class IResourceLibrary {
public:
  IResourceLibrary() = default;

  // The program's own resource library (the one installProgramResources()
  // fills).
  static IResourceLibrary& program();

  // Adds the table's resources. An id that the library holds already for the
  // same kind of resource raises IInvalidParameter and adds nothing.
  IResourceLibrary& install(const IResourceTable& table);

  // The text of string resource `id`; raises an IException naming the id when
  // there is none.
  IString loadString(ULONG id) const;
  // The SVG document of icon resource `id` (the window layer makes an icon of
  // it); raises an IException naming the id when there is none.
  IString loadIcon(ULONG id) const;
  // Menu resource `id`; raises an IException naming the id when there is none.
  IMenuResource loadMenu(ULONG id) const;

  bool hasString(ULONG id) const { return strings_.count(id) != 0; }
  bool hasIcon(ULONG id) const { return icons_.count(id) != 0; }
  bool hasMenu(ULONG id) const { return menus_.count(id) != 0; }

private:
  std::map<ULONG, IString> strings_;
  std::map<ULONG, IString> icons_;
  std::map<ULONG, IMenuResource> menus_;
};

// A resource id together with the library it comes from; a plain number
// converts to an id of the program's library.
class IResourceId {
public:
  IResourceId(ULONG id) : id_(id), library_(&IResourceLibrary::program()) {}
  IResourceId(ULONG id, const IResourceLibrary& library) : id_(id), library_(&library) {}

  ULONG id() const { return id_; }
  const IResourceLibrary& resourceLibrary() const { return *library_; }

private:
  ULONG id_;
  const IResourceLibrary* library_;
};

// Installs the program's compiled-in resources into IResourceLibrary::program().
// Defined by the program's resources/ folder (library `resources`).
void installProgramResources();
