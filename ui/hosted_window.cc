/*
 * Puts the pages' black window inside the host's window at its origin, covering the host area, and
 * keeps that area in step when the host resizes.
 */
#include "ui/hosted_window.h"

#include "platform/widget_style.h"

namespace websaver {

HostedWindow::HostedWindow(const char* title, HostWindows& host_windows, WindowHandle host, const HostArea& area)
    : host_windows_(host_windows), host_(host), area_(area), window_(MakeBlackWindow(title, GTK_WINDOW_TOPLEVEL)) {}

void HostedWindow::Show() { host_windows_.ShowInsideHost(window_.get(), host_, 0, 0, area_.width, area_.height); }

void HostedWindow::Resize(int width, int height) {
  // Kept so that a later Show covers the new size.
  area_ = {width, height};
  host_windows_.ResizeInsideHost(window_.get(), width, height);
}

}  // namespace websaver
