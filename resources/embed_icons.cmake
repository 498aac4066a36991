# Writes OUTPUT, a C++ source with the bytes of every ICON_DIR/<id>_<name>.svg
# and the table embeddedIcons() that lists them by id.
file(GLOB icons ${ICON_DIR}/*.svg)
list(SORT icons)
set(body "")
set(entries "")
foreach(icon ${icons})
  get_filename_component(name ${icon} NAME_WE)
  if(NOT name MATCHES "^([0-9]+)_")
    message(FATAL_ERROR "Icon file ${icon} does not start with its id and '_'")
  endif()
  set(id ${CMAKE_MATCH_1})
  file(READ ${icon} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
  string(APPEND body "const unsigned char icon_${id}[] = {\n  ${bytes}\n};\n")
  string(APPEND entries "    {${id}, std::string_view(reinterpret_cast<const char*>(icon_${id}), ${size})},\n")
endforeach()
file(WRITE ${OUTPUT}.new
"// Generated from resources/icons/*.svg by resources/embed_icons.cmake; do not edit.
#include <string_view>
#include <vector>

#include \"resources/tables.h\"

namespace {
${body}}  // namespace

std::vector<IResourceTable::Icon> embeddedIcons() {
  return {
${entries}  };
}
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
