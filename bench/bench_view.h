#pragma once
// The window's front end opened offscreen at 1280x720 once for a benchmark program (SDL's
// offscreen driver: llvmpipe where there is no GPU), without sound; nullptr when no OpenGL 3.3
// context can be made here.
#include <cstdlib>
#include <memory>

#include "desktop/front_end.h"

namespace bench {

inline desktop::FrontEnd* OffscreenView() {
    static std::unique_ptr<desktop::FrontEnd> view = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto v = std::make_unique<desktop::FrontEnd>();
        if (!v->Open({desktop::WindowMode::Offscreen, 1280, 720, false})) v.reset();
        return v;
    }();
    return view.get();
}

}  // namespace bench
