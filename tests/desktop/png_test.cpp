// PNG writing and reading: pictures survive the round trip, damaged files are refused with a
// reason, and files of other encoders (RGB, filtered rows) read back right.
#include "desktop/png.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

using desktop::DecodePng;
using desktop::EncodePng;
using desktop::Picture;

// Fills the picture row by row with four bytes a pixel, so rgba ends up w * h * 4 long. The
// channels follow x and y differently, so swapped axes or channels would show in a comparison.
// Values wrap at 256: at x = 299 red is 2093, stored as 45, and alpha is -44, stored as 212.
Picture Gradient(int w, int h) {
    Picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgba.insert(
                p.rgba.end(),
                {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 13),
                 static_cast<std::uint8_t>((x + y) * 3), static_cast<std::uint8_t>(255 - x)});
    return p;
}

TEST(PngTest, PicturesSurviveTheRoundTrip) {
    struct Case {
        const char* name;
        int w, h;
    };
    // A width of 300 does not fit in one byte, so the wide case also needs the second byte of the
    // header's width field.
    for (const Case& c : {Case{"one pixel", 1, 1}, Case{"odd width", 3, 2}, Case{"wide", 300, 7},
                          Case{"tall", 5, 200}}) {
        const Picture in = Gradient(c.w, c.h);
        std::string error;
        // The one error string serves the decoder alone; an empty string afterwards stands for
        // success.
        const Picture out = DecodePng(EncodePng(in), error);
        EXPECT_EQ(error, "") << c.name;
        EXPECT_EQ(out.width, c.w) << c.name;
        EXPECT_EQ(out.height, c.h) << c.name;
        EXPECT_EQ(out.rgba, in.rgba) << c.name;
    }
}

TEST(PngTest, EmptyOrMisSizedPicturesAreNotEncoded) {
    EXPECT_TRUE(EncodePng(Picture{}).empty());
    // A 2x2 picture needs 2 * 2 * 4 = 16 bytes, so 15 is one short. The encoder reports this by
    // returning no bytes, as it has no error argument.
    EXPECT_TRUE(EncodePng(Picture{2, 2, std::vector<std::uint8_t>(15)}).empty());
}

// A PNG made by hand as another encoder would: RGB, one row per filter kind.
std::vector<std::uint8_t> Chunked(const std::vector<std::uint8_t>& header,
                                  const std::vector<std::uint8_t>& raw, bool breakCrc = false) {
    // The eight signature bytes that open a PNG; the chunks are appended behind them in call
    // order.
    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Appends one chunk: big-endian length, four-letter type, data, big-endian checksum. The
    // length counts the data alone, so an empty chunk has length 0 and still takes 12 bytes.
    auto chunk = [&](const char* type, const std::vector<std::uint8_t>& data) {
        const auto n = static_cast<std::uint32_t>(data.size());
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                    static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
        // Taken after the length is written, because the checksum covers the type and the data but
        // not the length. Hence also the data size plus 4 in the crc32 call.
        const std::size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), data.begin(), data.end());
        std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, out.data() + start, static_cast<uInt>(data.size() + 4)));
        // Flipping one bit is enough for a mismatch. It happens in every chunk, so the header
        // chunk is already wrong when the reader gets to it.
        if (breakCrc) crc ^= 1;
        out.insert(out.end(),
                   {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                    static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
    };
    chunk("IHDR", header);
    // compressBound gives the largest size the packed data can have. compress then overwrites size
    // with the real one, and the resize drops the unused tail, which would otherwise end up inside
    // the IDAT chunk.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return out;
}

// The 13 bytes of an IHDR chunk: width and height as four big-endian bytes, then depth, colour
// type and three zeros for compression, filter method and no interlacing. Just the lowest byte of
// each size is filled in, so sizes must stay within 255. Colour type 2 is RGB and 3 is a palette.
std::vector<std::uint8_t> Header(int w, int h, int depth, int colour) {
    return {0,
            0,
            0,
            static_cast<std::uint8_t>(w),
            0,
            0,
            0,
            static_cast<std::uint8_t>(h),
            static_cast<std::uint8_t>(depth),
            static_cast<std::uint8_t>(colour),
            0,
            0,
            0};
}

TEST(PngTest, FilteredRgbRowsFromOtherEncodersReadBack) {
    // 2x5 RGB; every row holds the pixels (10, 20, 30) and (40, 60, 80) plus the row number,
    // written with filters none, sub, up, average and Paeth in turn.
    std::vector<std::vector<int>> want;
    // Row 2, for example, holds (12, 22, 32) and (42, 62, 82). Neighbouring rows differ by one, so
    // a row decoded from the wrong predecessor gives wrong values.
    for (int y = 0; y < 5; ++y) want.push_back({10 + y, 20 + y, 30 + y, 40 + y, 60 + y, 80 + y});
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < 5; ++y) {
        // The filter byte that starts each row. PNG numbers the filters 0 to 4 in the order used
        // here, so the row number doubles as the filter kind.
        raw.push_back(static_cast<std::uint8_t>(y));
        for (int i = 0; i < 6; ++i) {
            // The neighbours a filter predicts from: a is the same channel one pixel (3 bytes) to
            // the left, b the byte above, c the one above and to the left. Outside the picture
            // they count as 0.
            const int a = i >= 3 ? want[y][i - 3] : 0;
            const int b = y > 0 ? want[y - 1][i] : 0;
            const int c = y > 0 && i >= 3 ? want[y - 1][i - 3] : 0;
            int predicted = 0;
            if (y == 1) predicted = a;
            if (y == 2) predicted = b;
            // The average rounds down. In row 3 at i = 3, a is 13 and b is 42, so 27 is predicted
            // and 43 - 27 = 16 is stored.
            if (y == 3) predicted = (a + b) / 2;
            // Paeth takes the neighbour closest to a + b - c, with ties going to a, then b, then
            // c. In row 4 at i = 3, a = 14, b = 43 and c = 13 give p = 44 and distances 30, 1 and
            // 31, so b is chosen and 44 - 43 = 1 is stored.
            if (y == 4) {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            raw.push_back(static_cast<std::uint8_t>(want[y][i] - predicted));
        }
    }
    std::string error;
    const Picture p = DecodePng(Chunked(Header(2, 5, 8, 2), raw), error);
    // Stops here on failure, since the loop below reads pixels that a refused file would not have.
    ASSERT_EQ(error, "");
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 2; ++x) {
            const auto px = p.At(x, y);
            EXPECT_EQ(px.r, want[y][x * 3]) << "row " << y;
            EXPECT_EQ(px.g, want[y][x * 3 + 1]) << "row " << y;
            EXPECT_EQ(px.b, want[y][x * 3 + 2]) << "row " << y;
            // The file carries no alpha, so the decoder has to supply full opacity.
            EXPECT_EQ(px.a, 255) << "row " << y;
        }
}

TEST(PngTest, DamagedOrUnsupportedFilesAreRefusedWithAReason) {
    const std::vector<std::uint8_t> good = EncodePng(Gradient(4, 4));
    // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the next
    // chunk, before its type is complete.
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
    std::vector<std::uint8_t> flipped = good;
    // 0x55 inverts four bits of the middle byte, leaving the length of the file as it was.
    flipped[good.size() / 2] ^= 0x55;
    // One row of 4 RGB pixels: a filter byte of 0 and 12 colour bytes, 13 in all.
    const std::vector<std::uint8_t> rowOfFour(1 + 4 * 3, 0);
    std::vector<std::uint8_t> badFilter(rowOfFour);
    // Filter kinds end at 4, so 9 has no meaning.
    badFilter[0] = 9;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        // A fragment looked for inside the error, so the rest of the message may change freely.
        const char* reason;
    };
    const Case cases[] = {
        {"no file at all", {}, "no PNG signature"},
        {"a text file",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
         "no PNG signature"},
        {"cut short", truncated, "truncated"},
        {"a bit flipped inside", flipped, "checksum"},
        {"bad checksum", Chunked(Header(4, 1, 8, 2), rowOfFour, true), "checksum"},
        {"16-bit channels", Chunked(Header(4, 1, 16, 2), rowOfFour), "unsupported"},
        {"palette colours", Chunked(Header(4, 1, 8, 3), rowOfFour), "unsupported"},
        {"unknown row filter", Chunked(Header(4, 1, 8, 2), badFilter), "filter"},
        {"too little data", Chunked(Header(4, 2, 8, 2), rowOfFour), "inflate"},
    };
    // A refusal shows in two ways: the returned picture is empty and the error names the cause. In
    // the last case the header promises two rows, 26 bytes once unpacked, while the data holds 13.
    for (const Case& c : cases) {
        std::string error;
        const Picture p = DecodePng(c.bytes, error);
        EXPECT_TRUE(p.empty()) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(PngTest, FilesAreWrittenAndReadAndMissingOnesReported) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "deerhunt-png-test.png").string();
    std::string error;
    ASSERT_TRUE(desktop::WritePng(path, Gradient(8, 3), error)) << error;
    EXPECT_EQ(desktop::ReadPng(path, error).rgba, Gradient(8, 3).rgba);
    // With the file gone, the same path that was just read serves as the missing one.
    std::filesystem::remove(path);
    EXPECT_TRUE(desktop::ReadPng(path, error).empty());
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_FALSE(desktop::WritePng("/nonexistent-folder/x.png", Gradient(1, 1), error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// WritePng in a child process that is given `seconds` to finish: its result and error, or
// nullopt when it was still writing (blocked) and was stopped.
std::optional<std::pair<bool, std::string>> WriteWithin(const std::string& path, unsigned seconds) {
    int fds[2];
    // A failed pipe gives nullopt too, so the caller cannot tell it from a blocked write.
    if (pipe(fds) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        // If WritePng blocks, SIGALRM ends the child by default. That closes its end of the pipe,
        // which releases the parent from its read loop.
        alarm(seconds);
        std::string error;
        const bool ok = desktop::WritePng(path, Gradient(4, 4), error);
        // The first character carries the result and the rest the error, so a success without a
        // message is "1" and a finished child's answer is not empty.
        const std::string answer = (ok ? "1" : "0") + error;
        const ssize_t sent = write(fds[1], answer.data(), answer.size());
        // _exit leaves without running the exit handlers or flushing the stdio buffers copied from
        // the test process, which could otherwise print its output twice.
        _exit(sent == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    // The parent must drop its own writing end before it reads: while any copy is open, read would
    // wait instead of reporting the end.
    close(fds[1]);
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int raw = 0;
    // Comes after the pipe is drained, collecting the child's exit status and leaving no zombie
    // process behind.
    waitpid(child, &raw, 0);
    // A child killed by the alarm has not exited normally, so it lands here, as does one that
    // could not send its whole answer.
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0 || answer.empty()) return std::nullopt;
    return std::pair{answer[0] == '1', answer.substr(1)};
}

std::string Contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shot replaces only a regular file (or makes a new one): the picture goes to a new file in
// the target's folder, renamed over the target once complete. A named pipe never blocks the
// run, and nothing is written through a link or into a device.
TEST(PngTest, OnlyARegularFileOrNoneIsReplaced) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so it needs this writable string, which
    // afterwards holds the name of the new folder.
    std::string pattern = (fs::temp_directory_path() / "deerhunt-png-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the writes begin.
    std::ofstream(dir / "old.png") << "an older shot";
    // Nothing reads from this pipe, so a plain open for writing would wait forever; that is why
    // the writes run under a time limit.
    ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0644), 0);
    fs::create_directory(dir / "folder.png");
    std::ofstream(dir / "kept.txt") << "keep me";
    fs::create_symlink(dir / "kept.txt", dir / "link.png");
    struct Case {
        const char* name;
        fs::path path;
        bool written;
        std::string error;
    };
    // Builds the whole expected message, path included, since this test compares errors exactly
    // and not by fragment.
    const auto refused = [](const fs::path& p, const char* what) {
        return p.string() + " is " + what + ", not a regular file; nothing was written";
    };
    const std::vector<Case> cases = {
        {"a new file", dir / "new.png", true, ""},
        {"an older shot", dir / "old.png", true, ""},
        {"a named pipe", dir / "pipe.png", false, refused(dir / "pipe.png", "a named pipe")},
        {"a folder", dir / "folder.png", false, refused(dir / "folder.png", "a folder")},
        {"a symbolic link", dir / "link.png", false, refused(dir / "link.png", "a symbolic link")},
        {"a device", "/dev/null", false, refused("/dev/null", "a device")},
    };
    for (const Case& c : cases) {
        const auto result = WriteWithin(c.path.string(), 10);
        ASSERT_TRUE(result.has_value()) << c.name << ": the write blocked";
        EXPECT_EQ(result->first, c.written) << c.name;
        EXPECT_EQ(result->second, c.error) << c.name;
        if (c.written) {
            std::string error;
            EXPECT_EQ(desktop::ReadPng(c.path.string(), error).rgba, Gradient(4, 4).rgba)
                << c.name << ": " << error;
        }
    }
    EXPECT_TRUE(fs::is_fifo(dir / "pipe.png")) << "the pipe is left alone";
    EXPECT_EQ(Contents(dir / "kept.txt"), "keep me") << "nothing went through the link";
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    // Refused and finished writes alike must clear away their temporary file.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path() << " was left";
    fs::remove_all(dir);
}

}  // namespace
