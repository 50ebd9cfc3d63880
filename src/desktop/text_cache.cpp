/*
 * Turns strings into OpenGL textures and keeps them by text, size and wrap width. Get answers from
 * the stored entries first and otherwise takes a font from Font, which opens each size on first
 * need, renders the text and uploads it. EndFrame advances the frame counter that Get stamps on
 * entries, and drops those left unstamped too long. Creating, expiring and destroying textures all
 * need the GL context current.
 */
#include "desktop/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "platform/engine/log.h"

namespace desktop {
namespace {
// Frames a texture may go unused before it is dropped.
constexpr std::int64_t kKeepFrames = 240;
// Largest font size drawn; bigger requests are drawn at this size.
constexpr int kMaxPixelSize = 256;
}  // namespace

TextCache::TextCache(std::string fontPath) : fontPath_(std::move(fontPath)) {}

TextCache::~TextCache() {
    for (auto& [key, entry] : entries_) glDeleteTextures(1, &entry.texture);
    // Fonts must be closed before TTF_Quit, which shuts down the library they belong to.
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
    if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextCache::Font(int pixelSize) {
    // One failure, at any size, stops all later font loading and keeps the error from being logged
    // again; texts already stored are still served.
    if (fontMissing_) return nullptr;
    if (!ttfStarted_) {
        if (TTF_Init() != 0) {
            engine::Log::Error(
                std::string("desktop: text drawing is off, SDL_ttf does not start: ") +
                TTF_GetError());
            fontMissing_ = true;
            return nullptr;
        }
        ttfStarted_ = true;
    }
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!font) {
        engine::Log::Error("desktop: font " + fontPath_ + " cannot be opened (" + TTF_GetError() +
                           "): texts are not drawn; install fonts-dejavu-core");
        fontMissing_ = true;
        return nullptr;
    }
    TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
    fonts_.emplace(pixelSize, font);
    return font;
}

const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth) {
    if (text.empty()) return nullptr;
    // Clamping before the key is built lets sizes 300 and 400 share the one entry at 256.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    // A negative width would become a huge one in the cast to Uint32.
    wrapWidth = std::max(wrapWidth, 0);
    auto key = std::make_tuple(text, pixelSize, wrapWidth);
    auto it = entries_.find(key);
    if (it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended_Wrapped(
        font, text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrapWidth));
    if (!rendered) {
        engine::Log::Error("desktop: text \"" + text + "\" cannot be drawn: " + TTF_GetError());
        // Remember the failure as an empty entry, so it is not retried every frame.
        return &(entries_[key] = Entry{0, 0, 0, frame_});
    }
    // On little-endian machines this format lies in memory as R, G, B, A bytes, as the upload
    // below expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    Entry entry;
    entry.width = rgba->w;
    entry.height = rgba->h;
    entry.lastUsed = frame_;
    glGenTextures(1, &entry.texture);
    glBindTexture(GL_TEXTURE_2D, entry.texture);
    // SDL may pad rows; the pitch is in bytes but GL counts pixels, so 416 bytes make 104.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // The default minifying filter needs mipmaps, and none are made here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    return &(entries_[key] = entry);
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // An entry last used in frame 10 survives at 250 and goes at 251. Erasing it ends the
        // pointer Get returned.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.texture) glDeleteTextures(1, &it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace desktop
