// The page a show runs when its settings file is missing: without it there
// is nothing to show, and a black screen would not tell why. The page names
// the file that was looked for and how to make it.
#pragma once

#include <string>

namespace websaver {

// A data: address of the page, for `save_file` (where the settings dialog
// saves the file, and where the show then finds it) and `program` (the
// saver's name, as its settings dialog is started).
std::string MissingSettingsPage(const std::string& save_file, const std::string& program);

}  // namespace websaver
