#pragma once

#include <json/value.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scene/Label.h"

namespace pool {

class Database;
class FontDetail;
class ImageLabel;

// Every text a player sees, the font settings of every screen text, text measuring and the
// formatting of times, dates and numbers, in the current language. Texts and fonts live in the
// display database, a Database of its own; lookups are cached per process and emptied together
// when the language changes. Static members only; GUI thread only, except that the server's texts
// are written by a database worker.
class Localiser {
  public:
    // Language codes.
    static constexpr const char* ENGLISH = "en";
    static constexpr const char* ENGLISH_UK = "en-UK";
    static constexpr const char* DANISH = "da";
    static constexpr const char* GERMAN = "de";
    static constexpr const char* SPANISH = "es";
    static constexpr const char* FRENCH = "fr";
    static constexpr const char* ITALIAN = "it";
    static constexpr const char* JAPANESE = "ja";
    static constexpr const char* KOREAN = "ko";
    static constexpr const char* NORWEGIAN = "nb";
    static constexpr const char* PORTUGUESE = "pt";
    static constexpr const char* RUSSIAN = "ru";
    static constexpr const char* SWEDISH = "sv";
    static constexpr const char* CHINESE_SIMPLIFIED = "zh-Hans";
    static constexpr const char* CHINESE_TRADITIONAL = "zh-Hant";

    // Raised (queued) once the server's texts have been written.
    static constexpr const char* HAS_UPDATED = "localisation_has_updated";
    // Members of one server text entry of the configuration answer's "loc" array.
    static constexpr const char* TEXT_NAME = "n";
    static constexpr const char* LANGUAGE = "l";
    static constexpr const char* LABEL_TEXT = "t";
    static constexpr const char* LOCALISATIONS = "loc";
    // Configuration key of the current language.
    static constexpr const char* CURRENT_LANGUAGE = "current-language";
    static constexpr const char* DISPLAY_DB = "display.db";
    static constexpr size_t CACHE_LIMIT = 750;

    // The display database, apart from the main database.
    static Database* const db;

    // Life cycle: init at start-up; stop when going to the background, resume on return.
    static void init(int version);
    static void stop();
    static void resume();

    // Languages. An absent language argument below means the current language.
    static std::string getCurrentLanguage();
    static std::string getDefaultLanguage();
    static void setCurrentLanguage(std::string language);
    static std::vector<std::string> getSupportedLanguages();

    // Texts: a name without a row gives the empty text.
    static std::string getText(const std::string& name, const std::vector<std::string>& arguments = {});
    static std::string getText(const std::string& name, const std::string& argument);
    // For brace lists, which would otherwise also match the one-argument form.
    static std::string getText(const std::string& name, std::initializer_list<std::string> arguments);
    static std::string getTextFormat(const std::string& name);
    static void loadTextFromDb(const std::string& name,
                               const std::optional<std::string>& language = std::nullopt);
    // The pattern uses SQL LIKE wildcards.
    static void prefetchTextFromDb(const std::string& pattern,
                                   const std::optional<std::string>& language = std::nullopt);
    static std::string getTip(const std::optional<std::string>& language = std::nullopt);
    // "btn_submit_2" -> "btn_submit": numbered copies of a layout object share one text and font.
    static std::string getFilename(const std::string& name);
    // Writes the "loc" entries of a configuration answer into the display database off the GUI
    // thread, then raises HAS_UPDATED. Cached texts keep their wording until the caches empty.
    static void updateLocalisations(const Json::Value& data);
    static void clearAll();

    // Font settings by screen and text name; the screen " " (or "") holds the rows that serve
    // every screen.
    static FontDetail* getFontDetail(const std::string& screen, const std::string& text);
    // With an alternative name: none when neither name has settings anywhere.
    static FontDetail* getFontDetail(const std::string& screen, const std::string& text,
                                     const std::string& alternative);
    // Empty pattern = every text of the screen; empty cache key = the screen name.
    static void prefetchFontsFromDb(const std::string& screen, const std::string& pattern = "",
                                    const std::string& cacheKey = "",
                                    const std::optional<std::string>& language = std::nullopt);
    static void loadFontFromDb(const std::string& screen, const std::string& text,
                               const std::optional<std::string>& language = std::nullopt);
    // The font file path ("fonts/Lato.ttf") or the system font name.
    static std::string getFontName(const std::string& screen, const std::string& text);
    static engine::TTFConfig getFontConfig(const std::string& screen, const std::string& text);
    static int getFontSize(const std::string& screen, const std::string& text);
    static engine::Color3B getFontColour(const std::string& screen, const std::string& text);
    static engine::Vec2 getAnchorPoint(const std::string& screen, const std::string& text);
    static engine::TextHAlignment getAlignment(const std::string& screen, const std::string& text);
    static bool hasShadow(const std::string& screen, const std::string& text);
    static int getMaxWidth(const std::string& screen, const std::string& text);
    static bool isSystemFont(const std::string& fontName);
    // The system font for texts that a font file cannot show.
    static std::string getUtfFontName();
    static int getUtfFontSize(const std::string& fontFile, int size);

    static int getOutlineSize();
    static void setDefaultOutlineSize(int size);
    static void setOutlineSize(const std::string& language, int size);
    static void setShadowOffset(const engine::Size& offset);
    static void setShadowBlurRadius(int radius);

    // Applying settings to a label.
    static void applyShadow(engine::Label* label, const std::string& screen, const std::string& text);
    static void resizeToMaxWidth(engine::Label* label, const std::string& screen, const std::string& text);
    static void resizeToMaxWidth(ImageLabel* imageLabel, const std::string& screen, const std::string& text);
    static void renderLabel(engine::Label* label, const std::string& screen, const std::string& text,
                            bool setText, const std::vector<std::string>& arguments = {});
    // Colour, anchor, alignment and text; an image label has no shadow.
    static void renderLabel(ImageLabel* imageLabel, const std::string& screen, const std::string& text,
                            bool setText, const std::vector<std::string>& arguments = {});

    // Widths in design units; the font is a font file path or a system font name.
    static float getCharWidth(const std::string& fontName, int fontSize, const std::string& character);
    static float getIndicativeWidth(const std::string& fontName, int fontSize, const std::string& text);
    static float getStringWidth(const std::string& fontName, int fontSize, const std::string& text);
    // The name, cut with "…" at a character boundary so that it fits the text's maximum width.
    static std::string getFormattedName(const std::string& name, const std::string& screen,
                                        const std::string& text);

    // Formatting.
    static std::string getFormattedFloat(float value);
    static std::string getTimeDescription(int32_t seconds);
    static std::string getFormattedTime(uint32_t seconds);
    static std::string getFormattedHourMinute(uint32_t seconds);
    static std::string getFormattedSecond(uint32_t seconds);
    static std::string getFormattedDate(int32_t time);

    // Empties the caches, closes the display database and restores every setting: for tests.
    static void resetForTests();

  private:
    // Font state, kept beside the font operations.
    static void createDefaultFontDetail();
    static void clearFontCaches();
    static void resetFontSettings();
};

}  // namespace pool
