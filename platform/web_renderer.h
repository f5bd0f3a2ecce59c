// On machines without a GPU, WebKitGTK's default renderer draws through
// software GL, which costs time before the first paint, memory, and a burst
// of CPU after every load. Its older renderer does better there.
#pragma once

namespace websaver {

// Chooses the renderer before the first web view is made: the older one
// when the machine has no GPU render node, unless the environment already
// says (WEBKIT_DISABLE_DMABUF_RENDERER).
void ChooseWebRenderer();

}  // namespace websaver
