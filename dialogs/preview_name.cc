#include "dialogs/preview_name.h"

#include <vector>

#include "settings/file_helpers.h"

namespace websaver {

std::string PreviewName(const std::string& program_path) {
  std::string name = NameWithoutExt(program_path);
  const std::size_t tilde = name.find('~');
  // A saver whose own name holds a '~' keeps it.
  if (tilde == std::string::npos || FileExists(ProgramFolder(program_path) + name + ".002")) return name;
  const std::vector<std::string> matches =
      ListFiles(ProgramFolder(program_path), name.substr(0, tilde) + "*.002", /*keep_extension=*/false);
  return matches.empty() ? name : matches.front();
}

}  // namespace websaver
