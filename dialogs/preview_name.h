// The saver's name as the preview shows it.
#pragma once

#include <string>

namespace websaver {

// The program's file name without its extension. A name holding '~' (a
// short alias of a longer name) is looked up: the first settings file of
// the program's folder whose name matches the part before the '~' followed
// by "*.002" gives the name; with none, the short name stays.
std::string PreviewName(const std::string& program_path);

}  // namespace websaver
