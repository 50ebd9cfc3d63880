// The text font found through fontconfig wherever the system keeps it, and the game's icon: its
// pixels at the sizes of the icon theme, and the SVG drawn from the same shapes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "desktop/font_lookup.h"
#include "desktop/game_icon.h"
#include "desktop_fixture.h"

namespace {

namespace fs = std::filesystem;
using desktop::Picture;

TEST(FontLookup, DejaVuSansIsFoundThroughFontconfig) {
    const desktop::FontFile font = desktop::FindFont(desktop::kTextFamily);
    ASSERT_FALSE(font.path.empty()) << "fontconfig finds no font (fonts-dejavu-core)";
    EXPECT_EQ(font.family, "DejaVu Sans");
    EXPECT_TRUE(fs::exists(font.path)) << font.path;
    EXPECT_EQ(desktop::TextFontFile(), font.path);
}

// The font is wherever fontconfig's configuration says, not at a path of one distribution; a
// configuration without it gives another face (or none), never a made-up path.
TEST(FontLookup, TheFontIsWhereTheConfigurationPutsIt) {
    const desktop::FontFile system = desktop::FindFont(desktop::kTextFamily);
    if (system.family != desktop::kTextFamily) GTEST_SKIP() << "DejaVu Sans is not installed";
    std::string pattern = (fs::temp_directory_path() / "deerhunt-fonts-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    fs::create_directories(dir / "fonts");
    fs::create_directories(dir / "empty");
    fs::copy_file(system.path, dir / "fonts" / "game-text.ttf");
    const auto config = [&](const char* name, const char* fonts) {
        const fs::path file = dir / name;
        std::ofstream(file)
            << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
               "<fontconfig><dir>"
            << (dir / fonts).string() << "</dir><cachedir>" << (dir / "cache").string()
            << "</cachedir></fontconfig>\n";
        return file.string();
    };
    const desktop::FontFile moved =
        desktop::FindFont(desktop::kTextFamily, config("a.conf", "fonts"));
    EXPECT_EQ(moved.path, (dir / "fonts" / "game-text.ttf").string());
    EXPECT_EQ(moved.family, "DejaVu Sans");
    const desktop::FontFile none =
        desktop::FindFont(desktop::kTextFamily, config("b.conf", "empty"));
    EXPECT_EQ(none.path, "");
    fs::remove_all(dir);
}

bool Near(Picture::Pixel p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance &&
           std::abs(p.b - b) <= tolerance && p.a == 255;
}

// Every size shows the same picture: transparent corners, the red ribbon, the rifle's wood
// across the middle and the gold star in the upper right; the shapes' edges are smoothed.
TEST(GameIcon, EverySizeShowsTheRibbonTheRifleAndTheStar) {
    for (int size : {48, 64, 128, 256}) {
        const Picture icon = desktop::DrawGameIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        ASSERT_EQ(icon.rgba.size(), static_cast<std::size_t>(size * size * 4));
        const auto at = [&](float u, float v) {  // in the icon's 256 units
            return icon.At(static_cast<int>(u / 256 * size), static_cast<int>(v / 256 * size));
        };
        EXPECT_EQ(at(2, 2).a, 0) << size << ": a corner is transparent";
        EXPECT_EQ(at(254, 254).a, 0) << size;
        EXPECT_TRUE(Near(at(60, 80), 150, 36, 21, 40)) << size << ": the ribbon's red";
        EXPECT_TRUE(Near(at(125, 160), 158, 128, 92)) << size << ": the rifle's wood";
        EXPECT_TRUE(Near(at(196, 62), 255, 204, 38)) << size << ": the star's gold";
        int partly = 0;
        for (std::size_t i = 3; i < icon.rgba.size(); i += 4)
            partly += icon.rgba[i] > 0 && icon.rgba[i] < 255;
        EXPECT_GT(partly, size / 2) << size << ": edges are smoothed";
    }
    EXPECT_TRUE(desktop::DrawGameIcon(0).empty());
}

TEST(GameIcon, TheSvgHoldsTheSameShapes) {
    const std::string svg = desktop::GameIconSvg();
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("viewBox=\"0 0 256 256\""), std::string::npos);
    const auto count = [&](const char* what) {
        const std::regex re(what);
        return std::distance(std::sregex_iterator(svg.begin(), svg.end(), re),
                             std::sregex_iterator());
    };
    EXPECT_EQ(count("<rect "), 12) << "the plate, two trims and nine parts of the rifle\n" << svg;
    EXPECT_EQ(count("<polygon "), 2) << "the star and its rim";
    EXPECT_EQ(count("<linearGradient "), 1) << "the lit ribbon";
    EXPECT_NE(svg.find("fill=\"#ffcc26\""), std::string::npos) << "the same gold";
    EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
