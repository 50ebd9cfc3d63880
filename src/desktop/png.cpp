#include "desktop/png.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <utility>

namespace desktop {
namespace {

// What a path that is not a regular file is, for the refusal; "" for a regular file or none.
std::string NotARegularFile(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return "";
    if (S_ISFIFO(st.st_mode)) return "a named pipe";
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (S_ISLNK(st.st_mode)) return "a symbolic link";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    return "not a regular file";
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Walks the chunks after the signature before libpng decodes anything, so that a damaged or
// unsupported file is named as such: libpng would inflate a damaged chunk before it checks its
// checksum, and stop at a missing palette before it says that palettes are not read here.
// "" when every chunk up to IEND is whole and the header is one this reader takes.
std::string CheckChunks(const std::vector<std::uint8_t>& bytes) {
    for (std::size_t at = 8;;) {
        if (at + 12 > bytes.size()) return "truncated PNG chunk";
        const std::uint32_t size = Get32(&bytes[at]);
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (size > bytes.size() - at - 12) return "truncated PNG chunk " + type;
        const std::uint8_t* data = &bytes[at + 8];
        if (static_cast<std::uint32_t>(crc32(0, &bytes[at + 4], size + 4)) != Get32(data + size))
            return "bad checksum in PNG chunk " + type;
        // 8-bit colour (2: RGB, 6: RGBA) only.
        if (type == "IHDR" && (size != 13 || data[8] != 8 || (data[9] != 2 && data[9] != 6)))
            return "unsupported PNG (only 8-bit RGB or RGBA, up to 16384 px)";
        if (type == "IEND") return "";
        at += 12 + size;
    }
}

// libpng's word for a fault, put in the words this reader has always used (the kind first, so
// that a caller can tell a damaged file from an unsupported one), with libpng's own after it.
std::string Reason(const char* message) {
    const std::string said = message;
    if (said.find("CRC") != std::string::npos) return "bad checksum in PNG chunk (" + said + ")";
    if (said.find("beyond end") != std::string::npos) return "truncated PNG chunk (" + said + ")";
    if (said.find("image data") != std::string::npos ||
        said.find("compressed") != std::string::npos)
        return "PNG picture data does not inflate to its size (" + said + ")";
    return "damaged PNG (" + said + ")";
}

}  // namespace

Picture::Pixel Picture::At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    const std::size_t stride = static_cast<std::size_t>(picture.width) * 4;
    if (picture.empty() || picture.rgba.size() != stride * static_cast<std::size_t>(picture.height))
        return {};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    // Screenshots compress well enough without row prediction, and are written fast.
    image.flags = PNG_IMAGE_FLAG_FAST;
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(image, size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, picture.rgba.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

Picture DecodePng(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG file (no PNG signature)";
        return {};
    }
    if (std::string damage = CheckChunks(bytes); !damage.empty()) {
        error = std::move(damage);
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = Reason(image.message);
        return {};
    }
    // Only what the screenshots and ordinary encoders write: 8-bit colour, with or without alpha.
    const bool colour = (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
    const bool deep = (image.format & PNG_FORMAT_FLAG_LINEAR) != 0;
    const bool palette = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
    if (!colour || deep || palette || image.width > 16384 || image.height > 16384) {
        png_image_free(&image);
        error = "unsupported PNG (only 8-bit RGB or RGBA, up to 16384 px)";
        return {};
    }
    image.format = PNG_FORMAT_RGBA;
    Picture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        error = Reason(image.message);
        return {};
    }
    return picture;
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    if (bytes.empty()) {
        error = "cannot encode an empty picture";
        return false;
    }
    // Only a regular file is replaced: opening a named pipe would wait for a reader for ever,
    // and a device or a link would be written through.
    const auto refuse = [&](const std::string& what) {
        error = path + " is " + what + ", not a regular file; nothing was written";
        return false;
    };
    if (const std::string what = NotARegularFile(path); !what.empty()) return refuse(what);

    // The picture goes to a new file in the same folder and is renamed into place, so the
    // target is never half written and is only ever a file of our own.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device seed;
    std::mt19937 random(seed());
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + "." + name + "." + std::to_string(random() % 1000000000u) + ".tmp";
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = "cannot write " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    const bool written = WriteAll(fd, bytes);
    const int writeErrno = errno;
    if (close(fd) != 0 || !written) {
        unlink(temp.c_str());
        error = "cannot write " + path + " (" + std::strerror(written ? errno : writeErrno) + ")";
        return false;
    }
    // Checked again: the target may have been made meanwhile.
    if (const std::string what = NotARegularFile(path); !what.empty()) {
        unlink(temp.c_str());
        return refuse(what);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(temp.c_str());
        error = "cannot write " + path + " (" + std::strerror(renameErrno) + ")";
        return false;
    }
    return true;
}

Picture ReadPng(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot open " + path;
        return {};
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
    return DecodePng(bytes, error);
}

}  // namespace desktop
