#pragma once
// The compiled-in tables of the program's resources, gathered by
// installProgramResources().

#include <vector>

#include "platform/base/iresource.h"

std::vector<IResourceTable::Text> programStrings();
std::vector<IResourceTable::Icon> embeddedIcons();  // generated from icons/*.svg
std::vector<IMenuResource> programMenus();
