#include "desktop/png.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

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

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

void Chunk(std::vector<std::uint8_t>& out, const char type[5], const std::uint8_t* data,
           std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(size + 4));
    Put32(out, static_cast<std::uint32_t>(crc));
}

std::uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Undoes the per-row filters of `raw` (filter byte + row) in place into `rows`.
bool Unfilter(const std::vector<std::uint8_t>& raw, int width, int height, int channels,
              std::vector<std::uint8_t>& rows, std::string& error) {
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    rows.assign(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = raw.data() + static_cast<std::size_t>(y) * (stride + 1);
        const std::uint8_t filter = in[0];
        ++in;
        std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* up = y > 0 ? row - stride : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
            const int b = up ? up[i] : 0;
            const int c = up && i >= static_cast<std::size_t>(channels) ? up[i - channels] : 0;
            int predicted = 0;
            switch (filter) {
                case 0:
                    predicted = 0;
                    break;
                case 1:
                    predicted = a;
                    break;
                case 2:
                    predicted = b;
                    break;
                case 3:
                    predicted = (a + b) / 2;
                    break;
                case 4:
                    predicted = Paeth(a, b, c);
                    break;
                default:
                    error = "unknown row filter " + std::to_string(filter);
                    return false;
            }
            row[i] = static_cast<std::uint8_t>(in[i] + predicted);
        }
    }
    return true;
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
    // Filter 0 (none) on every row: screenshots compress well enough without row prediction.
    std::vector<std::uint8_t> raw;
    raw.reserve((stride + 1) * static_cast<std::size_t>(picture.height));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        auto row = picture.rgba.begin() + static_cast<std::ptrdiff_t>(stride * y);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(stride));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(picture.width));
    Put32(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    Chunk(out, "IHDR", header.data(), header.size());
    Chunk(out, "IDAT", packed.data(), packed.size());
    Chunk(out, "IEND", nullptr, 0);
    return out;
}

Picture DecodePng(const std::vector<std::uint8_t>& bytes, std::string& error) {
    if (bytes.size() < kSignature.size() ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        error = "not a PNG file (no PNG signature)";
        return {};
    }
    int width = 0, height = 0, channels = 0;
    std::vector<std::uint8_t> packed;
    bool ended = false;
    for (std::size_t at = kSignature.size(); !ended;) {
        if (at + 12 > bytes.size()) {
            error = "truncated PNG chunk";
            return {};
        }
        const std::uint32_t size = Get32(&bytes[at]);
        const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
        if (size > bytes.size() - at - 12) {
            error = "truncated PNG chunk " + type;
            return {};
        }
        const std::uint8_t* data = &bytes[at + 8];
        const uLong crc = crc32(0, &bytes[at + 4], size + 4);
        if (static_cast<std::uint32_t>(crc) != Get32(data + size)) {
            error = "bad checksum in PNG chunk " + type;
            return {};
        }
        if (type == "IHDR") {
            if (size != 13) {
                error = "bad PNG header size";
                return {};
            }
            width = static_cast<int>(Get32(data));
            height = static_cast<int>(Get32(data + 4));
            const int depth = data[8], colour = data[9], interlace = data[12];
            channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
            if (depth != 8 || channels == 0 || interlace != 0 || width <= 0 || height <= 0 ||
                width > 16384 || height > 16384) {
                error = "unsupported PNG (only 8-bit RGB or RGBA, not interlaced, up to 16384 px)";
                return {};
            }
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + size);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + size;
    }
    if (channels == 0) {
        error = "PNG without a header";
        return {};
    }
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(height));
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size())) !=
            Z_OK ||
        rawSize != raw.size()) {
        error = "PNG picture data does not inflate to its size";
        return {};
    }
    std::vector<std::uint8_t> rows;
    if (!Unfilter(raw, width, height, channels, rows, error)) return {};
    Picture picture{width, height, {}};
    if (channels == 4) {
        picture.rgba = std::move(rows);
    } else {
        picture.rgba.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                             4);
        for (std::size_t i = 0; i < rows.size(); i += 3)
            picture.rgba.insert(picture.rgba.end(), {rows[i], rows[i + 1], rows[i + 2], 255});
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
