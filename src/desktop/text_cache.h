#pragma once
// Texts drawn with DejaVu Sans through SDL2_ttf: each (text, pixel size, wrap width) is rendered
// once into a texture and kept while it is in use; a texture unused for a while is dropped, so a
// clock that changes every second does not pile textures up.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "desktop/font_lookup.h"

typedef struct _TTF_Font TTF_Font;

namespace desktop {

class TextCache {
public:
    // Texts in the font at `fontPath`; by default DejaVu Sans as fontconfig finds it.
    explicit TextCache(std::string fontPath = TextFontFile());
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;  // pixels
        std::int64_t lastUsed = 0;
    };
    // The texture of `text` at `pixelSize`, wrapped at `wrapWidth` pixels (0: only at line
    // breaks), centred line by line. Null texture for an empty text or when the font is missing
    // (logged once).
    const Entry* Get(const std::string& text, int pixelSize, int wrapWidth);
    // Ends a frame: drops textures unused for a few seconds of frames.
    void EndFrame();
    bool fontAvailable() const { return !fontMissing_; }
    std::size_t size() const { return entries_.size(); }

private:
    TTF_Font* Font(int pixelSize);

    std::string fontPath_;
    bool fontMissing_ = false;
    bool ttfStarted_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::map<std::tuple<std::string, int, int>, Entry> entries_;
    std::int64_t frame_ = 0;
};

}  // namespace desktop
