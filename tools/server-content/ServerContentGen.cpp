// server-content-gen: the files the local game server hands out, made at build time from the
// package's own assets.
//   server-content-gen OUT [--bundle NAME FILE...]... [--font TTF] [--ads RECIPE]
// A bundle becomes OUT/file/NAME.zip holding the files under their own names; the house-ad
// recipe (name, size class, store id, colour a line) becomes OUT/ad/<name>.png pictures and the
// list OUT/ad/house_ads.txt that the server reads; with a font, each picture carries its app's
// name.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 180;

// Always returns false, so a caller can report and give up in one expression, as in "return
// fail(...)" or "saved || fail(...)".
bool fail(const std::string& message) {
    std::fprintf(stderr, "server-content-gen: %s\n", message.c_str());
    return false;
}

// Entries are stored under the bare file name, so x/a.png becomes a.png, and the files of one
// bundle need distinct names. An archive already at that path is replaced, and an empty file list
// still makes an archive.
bool writeBundle(const fs::path& out, const std::string& name, const std::vector<std::string>& files) {
    fs::create_directories(out / "file");
    const std::string path = (out / "file" / (name + ".zip")).string();
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return fail("cannot create " + path);
    bool ok = true;
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string data = bytes.str();
        // A failed open shows on the input stream. An empty file sets the fail state only on
        // bytes, so it passes here and is packed as an empty entry.
        if (!in) {
            ok = fail("cannot read " + file);
            break;
        }
        // Left zeroed, so the entries carry no times or attributes of the source files.
        zip_fileinfo info{};
        const std::string entry = fs::path(file).filename().string();
        ok = zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                 Z_BEST_COMPRESSION) == ZIP_OK &&
             zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            fail("cannot add " + file + " to " + path);
            break;
        }
    }
    // zipClose stands first so that the archive is closed and its handle released after a failed
    // entry too.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// "quillmoor_darts" reads "Quillmoor Darts".
std::string caption(const std::string& name) {
    std::string text;
    bool start = true;
    for (char c : name) {
        if (c == '_') {
            text += ' ';
            start = true;
            continue;
        }
        // The cast matters because toupper is undefined for negative char values, which bytes of
        // UTF-8 text can be.
        text += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        start = false;
    }
    return text;
}

// A picture in the colour, lighter towards the top, with a band across its middle that holds
// the caption when a font is given.
bool writePicture(const fs::path& path, unsigned colour, TTF_Font* font, const std::string& text) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, PICTURE_WIDTH, PICTURE_HEIGHT, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return fail(SDL_GetError());
    const int red = (colour >> 16) & 0xff, green = (colour >> 8) & 0xff, blue = colour & 0xff;
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        // Integer steps from 60 at the top row through 30 at row 90 to 0 at the bottom row (60 * 1
        // / 180).
        const int light = 60 * (PICTURE_HEIGHT - y) / PICTURE_HEIGHT;
        // Without the limit a bright channel would wrap: 230 + 60 = 290 would be stored as 34.
        auto shade = [&](int c) { return static_cast<Uint8>(std::min(255, c + light)); };
        SDL_Rect row{0, y, PICTURE_WIDTH, 1};
        SDL_FillRect(surface, &row, SDL_MapRGBA(surface->format, shade(red), shade(green), shade(blue), 255));
    }
    SDL_Rect band{24, PICTURE_HEIGHT / 2 - 18, PICTURE_WIDTH - 48, 36};
    // SDL_FillRect overwrites without blending, so the band's own pixels keep alpha 220 in the
    // PNG.
    SDL_FillRect(surface, &band, SDL_MapRGBA(surface->format, 255, 255, 255, 220));
    if (font) {
        const SDL_Color ink{static_cast<Uint8>(red / 2), static_cast<Uint8>(green / 2), static_cast<Uint8>(blue / 2), 255};
        // Text that can't be rendered is no error: the picture is then saved with a blank band.
        if (SDL_Surface* label = TTF_RenderUTF8_Blended(font, text.c_str(), ink)) {
            // A label wider than the picture gets a negative x, and the blit clips it evenly on
            // both sides.
            SDL_Rect at{(PICTURE_WIDTH - label->w) / 2, (PICTURE_HEIGHT - label->h) / 2, label->w, label->h};
            SDL_BlitSurface(label, nullptr, surface, &at);
            SDL_FreeSurface(label);
        }
    }
    const bool saved = IMG_SavePNG(surface, path.string().c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved || fail("cannot write " + path.string());
}

bool writeHouseAds(const fs::path& out, const std::string& recipe, TTF_Font* font) {
    fs::create_directories(out / "ad");
    std::ifstream in(recipe);
    if (!in)
        return fail("cannot read " + recipe);
    std::ofstream list(out / "ad" / "house_ads.txt");
    list << "# image size app_id\n";
    std::string line;
    while (std::getline(in, line)) {
        // Only a '#' in the first column marks a comment; a line of mere spaces is not empty and
        // fails as a bad recipe line.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, appId, colour;
        int size = 0;
        if (!(fields >> name >> size >> appId >> colour))
            return fail("bad recipe line: " + line);
        // The colour is hexadecimal RRGGBB without a '#': ff8000 gives red 255, green 128, blue 0.
        if (!writePicture(out / "ad" / (name + ".png"), static_cast<unsigned>(std::strtoul(colour.c_str(), nullptr, 16)),
                          font, caption(name)))
            return false;
        // Written after the picture, so that a row never names one that failed to save.
        list << name << ' ' << size << ' ' << appId << '\n';
    }
    return static_cast<bool>(list);
}

}  // namespace

// Options run from left to right and the first failure ends the program: exit code 1 for failed
// work, 2 for wrong arguments.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: server-content-gen OUT [--bundle NAME FILE...]... [--ads RECIPE]\n");
        return 2;
    }
    const fs::path out = argv[1];
    TTF_Font* font = nullptr;
    for (int i = 2; i < argc;) {
        const std::string flag = argv[i++];
        // An option that comes last, without its value, falls through to the unknown argument
        // branch.
        if (flag == "--bundle" && i < argc) {
            const std::string name = argv[i++];
            std::vector<std::string> files;
            while (i < argc && std::string(argv[i]).rfind("--", 0) != 0) files.push_back(argv[i++]);
            if (!writeBundle(out, name, files))
                return 1;
        } else if (flag == "--font" && i < argc) {
            // The font serves only the --ads options after it, since writeHouseAds gets the
            // pointer as it stands at that moment.
            if (TTF_Init() != 0 || !(font = TTF_OpenFont(argv[i++], 22))) {
                std::fprintf(stderr, "server-content-gen: cannot open the font: %s\n", TTF_GetError());
                return 1;
            }
        } else if (flag == "--ads" && i < argc) {
            if (!writeHouseAds(out, argv[i++], font))
                return 1;
        } else {
            std::fprintf(stderr, "server-content-gen: unknown argument %s\n", flag.c_str());
            return 2;
        }
    }
    return 0;
}
