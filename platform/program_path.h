// Stand-in for GetModuleFileNameA on the program's own module: the full path
// the program was started as.
//
// Symbolic links are deliberately not resolved: a saver is made by linking
// or copying the program under the saver's name, and the name it was started
// under decides which settings file it reads.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace websaver {

// `argv0` when it holds a '/', made absolute against `current_folder`;
// otherwise the first folder of `path_variable` (':'-separated, an empty
// entry meaning the current folder) where `is_executable` accepts
// folder + "/" + argv0, made absolute likewise. Empty when no folder has it.
std::string ResolveProgramPath(std::string_view argv0, std::string_view path_variable,
                               const std::string& current_folder,
                               const std::function<bool(const std::string&)>& is_executable);

// ResolveProgramPath for this process, from $PATH and the current folder;
// where that finds nothing, the executable the kernel reports.
std::string ProgramPath(std::string_view argv0);

}  // namespace websaver
