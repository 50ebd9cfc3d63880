// Writes the game's icon for the desktop's icon theme: OUTDIR/<id>-48.png, -128.png and -256.png,
// and OUTDIR/<id>.svg, all drawn from the one description in src/desktop/game_icon.cpp. The build
// runs it; the install puts the files under share/icons/hicolor.
#include <fstream>
#include <iostream>
#include <string>

#include "desktop/display.h"
#include "desktop/game_icon.h"
#include "desktop/png.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: " << (argc > 0 ? argv[0] : "make_icons") << " OUTDIR\n";
        return 2;
    }
    const std::string base = std::string(argv[1]) + "/" + desktop::kAppId;
    for (int size : {48, 128, 256}) {
        std::string error;
        const std::string path = base + "-" + std::to_string(size) + ".png";
        if (!desktop::WritePng(path, desktop::DrawGameIcon(size), error)) {
            std::cerr << "make_icons: " << error << '\n';
            return 1;
        }
    }
    std::ofstream svg(base + ".svg", std::ios::binary | std::ios::trunc);
    svg << desktop::GameIconSvg();
    svg.close();
    if (!svg) {
        std::cerr << "make_icons: cannot write " << base << ".svg\n";
        return 1;
    }
    return 0;
}
