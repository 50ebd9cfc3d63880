#pragma once
// PNG files of 8-bit RGBA pictures: the screenshots the front end writes and the tests read back.
// libpng encodes and decodes them; decoding takes 8-bit RGB or RGBA pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// A picture in rows from the top, four bytes (r, g, b, a) a pixel.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    struct Pixel {
        std::uint8_t r, g, b, a;
    };
    // The pixel at column x, row y from the top-left; x and y must lie inside the picture.
    Pixel At(int x, int y) const;
};

// The PNG bytes of `picture`; empty when the picture is empty or its buffer is the wrong size.
std::vector<std::uint8_t> EncodePng(const Picture& picture);
// The picture in `bytes`; an empty picture with `error` set when they are no PNG this reader
// understands.
Picture DecodePng(const std::vector<std::uint8_t>& bytes, std::string& error);

// Writes `picture` to `path`: to a new file in its folder, renamed over `path` once complete.
// A `path` that exists but is not a regular file (a named pipe, a folder, a device, a symbolic
// link) is refused and left alone. False with `error` set when it cannot write.
bool WritePng(const std::string& path, const Picture& picture, std::string& error);
// Reads the PNG at `path`; an empty picture with `error` set when it cannot.
Picture ReadPng(const std::string& path, std::string& error);

}  // namespace desktop
