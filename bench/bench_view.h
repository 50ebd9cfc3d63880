#pragma once
// The window's front end opened offscreen at 1280x720 once for a benchmark program; the one
// view of offscreen_view.h, under the name the render benchmark uses.
#include "offscreen_view.h"

namespace bench {

inline desktop::FrontEnd* OffscreenView() { return View(); }

}  // namespace bench
