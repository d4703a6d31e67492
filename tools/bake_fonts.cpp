// Bakes data/fonts.atlas (kit/draw/baked_atlas.h): the glyph atlas of every
// font the game and its window layers make, in both languages, with every
// character their texts can hold, rasterised by the desktop's own font code.
// The fonts are made by the game's own start-up, language switch and pause
// menu; the characters are ASCII and every character beyond it in a string
// literal of the sources given (the game's texts, the menus' and the
// notices'), so a text added anywhere is baked without a list to keep.
// Writes the file only when its bytes change.
//   torvel_bake_fonts OUT SOURCE...
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kit/backends/virtual_backend.h"
#include "kit/core/kit_core.h"
#include "kit/core/kit_state.h"
#include "kit/core/settings_in_force.h"
#include "kit/desktop/pause_menu.h"
#include "kit/draw/font.h"
#include "kit/kit.h"
#include "shell/assets.h"
#include "shell/shell.h"

namespace {

std::string ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// The bytes beyond ASCII of the string literals of C++ source (comments
// and character literals skipped; the game's sources use no raw strings),
// or of a script's (the page's notices, which the game draws), whose
// strings take any of its three quotes.
std::string LiteralText(const std::string& s, bool script) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 2, "//") == 0) {
            i = s.find('\n', i);
            if (i == std::string::npos) break;
        } else if (s.compare(i, 2, "/*") == 0) {
            i = s.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
        } else if (s[i] == '"' || s[i] == '\'' || (script && s[i] == '`')) {
            const char quote = s[i];
            const bool text = quote == '"' || script;
            for (++i; i < s.size() && s[i] != quote && (quote == '`' || s[i] != '\n'); ++i) {
                if (s[i] == '\\') ++i;
                else if (text && static_cast<unsigned char>(s[i]) >= 0x80) out += s[i];
            }
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: torvel_bake_fonts OUT SOURCE...\n");
        return 2;
    }
    std::string characters;
    for (int i = 2; i < argc; ++i) {
        const std::string source = ReadAll(argv[i]);
        if (source.empty()) {
            std::fprintf(stderr, "torvel_bake_fonts: cannot read %s\n", argv[i]);
            return 1;
        }
        const std::string name = argv[i];
        const bool script = name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0;
        characters += LiteralText(source, script);
    }
    // Run where no data/ is, so the kit finds no atlas baked before.
    char folder[] = "/tmp/torvel-bake-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) {
        std::perror("torvel_bake_fonts: a temporary folder");
        return 1;
    }
    GiveKitTheGame();
    FontPreloadCharacters((FontPreloadedCharacters() + characters).c_str());
    FontForgetBakedAtlas();

    VirtualBackend::Options options;
    options.drawPixels = true;
    VirtualBackend backend(options);
    KitUseBackend(&backend);
    KitInit();
    for (const FontEntry& e : kFontTable) CreateFontToHandle(e.face, e.size, e.thickness, e.type, -1, -1, 0, -1);
    auto picture = std::make_unique<Framebuffer>();
    for (Language language : {Language::Japanese, Language::English}) {
        KitSetLanguage(language);
        PauseMenu menu{};
        DrawPauseMenu(*picture, &menu);
    }
    const std::vector<uint8_t> atlas = FontBakeAtlas();
    KitEnd();
    rmdir(folder);

    const std::string bytes(atlas.begin(), atlas.end());
    if (ReadAll(argv[1]) == bytes) return 0;
    const std::string temporary = std::string(argv[1]) + ".new";
    std::ofstream out(temporary, std::ios::binary);
    out << bytes;
    out.close();
    if (!out || std::rename(temporary.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("torvel_bake_fonts: %s, %zu bytes\n", argv[1], bytes.size());
    return 0;
}
