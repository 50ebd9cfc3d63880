#pragma once
// Where the banner advert lies on the 1280x720 reference screen: a standard banner (320x50, or
// the 300x50 one) at the bottom centre. The menu and the results screen keep this strip free of
// buttons, so a banner never covers one; the window draws banners inside it.
#include "platform/engine/ui.h"

namespace ads {

inline constexpr engine::Rect kBannerStrip{420, 660, 440, 60};

}  // namespace ads
