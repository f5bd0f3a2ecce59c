// Loading the decoder module from its file, standing in for LoadLibrary and
// GetProcAddress: dlopen and dlsym.
//
// A path without '/' is looked for as the dynamic linker looks for
// libraries: in the program's own folder first (its RUNPATH is $ORIGIN),
// then in the system's. All nineteen entry points are bound, or none: a
// module lacking one is unloaded. A module that was bound stays loaded until
// the process ends, even when its init fails.
#pragma once

#include <memory>
#include <string>

#include "music/mpeg_module.h"

namespace websaver {

class MpegModuleFile : public MpegModuleLoader {
 public:
  std::unique_ptr<MpegModule> Load(const std::string& path, Failure& failure) override;
};

}  // namespace websaver
