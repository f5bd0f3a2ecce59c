/*
 * Sets WEBKIT_DISABLE_DMABUF_RENDERER when no GPU render node exists, leaving any value the
 * environment already has.
 */
#include "platform/web_renderer.h"

#include <glob.h>

#include <cstdlib>

namespace websaver {
namespace {

bool HasGpuRenderNode() {
  glob_t found{};
  // A glob error or no match both count as no GPU.
  const bool any = glob("/dev/dri/renderD*", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

}  // namespace

void ChooseWebRenderer() {
  if (std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER")) return;
  if (!HasGpuRenderNode()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace websaver
