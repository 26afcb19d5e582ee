// Font settings, labels and text measuring of the localiser.
#include <utf8.h>

#include <iterator>
#include <map>
#include <set>

#include "core/Database.h"
#include "core/FontDetail.h"
#include "core/Localiser.h"
#include "core/StringHelper.h"
#include "core/ToString.h"
#include "engine/base/Log.h"
#include "engine/scene/TextMeasurer.h"
#include "core/ImageLabel.h"

namespace pool {

namespace {

// The key for settings that serve every screen. queryFonts trims it to the empty string, so it
// matches rows whose screen name is empty or consists of spaces.
const char* const ALL_SCREENS = " ";
// Stands for an empty pattern in prefetchedFonts, marking that a screen was fetched whole.
const char* const ALL_TEXTS = " ";
const char* const FONT_FOLDER = "fonts/";
const char* const CJK_FONT_PREFIX = "NotoSans";
const char* const UTF_FONT = "Arial-Bold";
const char* const ELLIPSIS = "\xE2\x80\xA6";  // "…"
const int DEFAULT_SHADOW_BLUR = 1;
const engine::Size DEFAULT_SHADOW_OFFSET(3, -3);
const engine::Color4B SHADOW_COLOUR(0, 0, 0, 127);

using FontMap = std::map<std::string, engine::RefPtr<FontDetail>>;

// Screen name to text name to settings; screen name to the patterns prefetched for it (" " is
// every text); font name to size to character to width. GUI thread only.
std::map<std::string, FontMap> fontDetails;
std::map<std::string, std::set<std::string>> prefetchedFonts;
std::map<std::string, std::map<std::string, std::map<std::string, float>>> charWidths;

// One object shared by every text that has no settings of its own. It is created on the first
// lookup, and storeDefault relies on it being there.
engine::RefPtr<FontDetail> defaultFontDetail;
int defaultOutlineSize = 0;
std::map<std::string, int> outlineSizes;
engine::Size shadowOffset = DEFAULT_SHADOW_OFFSET;
int shadowBlurRadius = DEFAULT_SHADOW_BLUR;

// Gives a complete SQL literal, quotes included, so callers join it into a statement without
// adding quotes of their own.
std::string quote(const std::string& value) {
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    return "'" + Database::escape(value) + "'";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

// Strips spaces but no other whitespace, to mirror the TRIM(f.screen_name, ' ') that its result is
// compared with. A text of nothing but spaces gives "".
std::string trimSpaces(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The limit counts the outer keys (screens or cache keys), not single settings: 750 keys stay, 751
// are dropped at the next load. Both maps must be emptied together, because a remaining prefetch
// mark would stop the dropped rows from being fetched again.
void applyFontLimit() {
    if (fontDetails.size() > Localiser::CACHE_LIMIT) {
        fontDetails.clear();
        prefetchedFonts.clear();
    }
}

// Uses find rather than operator[], so a miss adds no empty screen entry that would count towards
// the limit. The pointer is borrowed: clearing or replacing the entry gives up the cache's
// reference to it.
FontDetail* cached(const std::string& screen, const std::string& text) {
    auto map = fontDetails.find(screen);
    if (map == fontDetails.end())
        return nullptr;
    auto found = map->second.find(text);
    return found == map->second.end() ? nullptr : found->second.get();
}

// Filing the default under the asked names lets the next lookup end at its first cache check
// instead of querying again. A later prefetch leaves this entry in place, since it adds just the
// texts that are missing.
FontDetail* storeDefault(const std::string& screen, const std::string& text) {
    fontDetails[screen][text] = defaultFontDetail;
    return defaultFontDetail.get();
}

// One statement for prefetch and load: the font rows of a screen, with the override of the asked
// language in place of the font of language-neutral rows. Columns as FontDetail::create reads them.
std::unique_ptr<DbResult> queryFonts(const std::string& screen, const std::string& textCondition,
                                     const std::string& languages, const std::string& language) {
    // The LEFT JOIN leaves o.language null where no override matches, so this condition tells
    // overridden rows from plain ones. An override replaces the font name, size and language;
    // colour, alignment, shadow and maximum width still come from the font row.
    const std::string joined = "o.language IS NOT NULL";
    // An overridden neutral row counts as a row of the asked language. For "ja", a neutral row
    // with a matching "ja" override reports "ja" in column 8, and without one it reports "".
    const std::string effective = "CASE WHEN " + joined + " THEN o.language ELSE f.language END";
    std::string sql =
        "SELECT CASE WHEN " + joined + " THEN o.font_name ELSE f.font_name END, CASE WHEN " + joined +
        " THEN o.font_size ELSE f.font_size END, f.font_red, f.font_green, f.font_blue, f.font_alignment, "
        "f.shadow, f.max_width, " +
        effective +
        ", f.text_name FROM font f LEFT JOIN font_override o ON "
        "o.original_font_name = f.font_name AND CAST(o.original_font_size AS INTEGER) = "
        "CAST(f.font_size AS INTEGER) AND f.language = '' AND o.language = " +
        quote(language) + " WHERE TRIM(f.screen_name, ' ') = " + quote(trimSpaces(screen)) + textCondition +
        " AND " + effective + " IN (" + languages + ");";
    // textCondition and languages are pasted in as raw SQL, so callers must quote the values in
    // them. textCondition is either empty or starts with " AND".
    return Localiser::db->query(sql, true);
}

// Width of a text as an engine text field in that font would show it: 0 when the font cannot
// draw it. File fonts are named by their path; anything else is a system font name.
float measure(const std::string& fontName, int fontSize, const std::string& text) {
    // The extension decides how the font is opened, so a font file has to be given with its full
    // path as getFontName builds it, not by its bare name.
    bool file = endsWith(fontName, ".ttf") || endsWith(fontName, ".otf");
    engine::TextFont font{fontName, static_cast<float>(fontSize), !file};
    engine::TextMeasurer& measurer = *engine::TextMeasurer::getCurrent();
    if (text.empty() || !measurer.providesGlyphs(font, text))
        return 0;
    return measurer.getWidth(font, text);
}

// Replaces malformed sequences with U+FFFD. The loops that step through text with utf8::next
// depend on this, because that call throws on invalid input.
std::string validUtf8(const std::string& text) {
    std::string valid;
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid), 0xFFFD);
    return valid;
}

}  // namespace

void Localiser::createDefaultFontDetail() {
    if (!defaultFontDetail)
        defaultFontDetail = FontDetail::create();
}

// Leaves the default settings, outline sizes and shadow values alone; resetFontSettings restores
// those as well.
void Localiser::clearFontCaches() {
    fontDetails.clear();
    prefetchedFonts.clear();
    charWidths.clear();
}

void Localiser::resetFontSettings() {
    clearFontCaches();
    defaultFontDetail.reset();
    defaultOutlineSize = 0;
    outlineSizes.clear();
    shadowOffset = DEFAULT_SHADOW_OFFSET;
    shadowBlurRadius = DEFAULT_SHADOW_BLUR;
}

// The check for earlier work looks at screen and pattern alone. A repeated call with another
// language or cache key therefore returns without querying until the caches are emptied.
void Localiser::prefetchFontsFromDb(const std::string& screen, const std::string& pattern,
                                    const std::string& cacheKey, const std::optional<std::string>& language) {
    const std::string screenKey = screen.empty() ? ALL_SCREENS : screen;
    const std::string patternKey = pattern.empty() ? ALL_TEXTS : pattern;
    auto done = prefetchedFonts.find(screenKey);
    if (done != prefetchedFonts.end() && done->second.count(patternKey))
        return;

    std::string asked = language ? *language : getCurrentLanguage();
    // Has to come before the reference into fontDetails is taken below, as clearing the map
    // afterwards would leave that reference dangling.
    applyFontLimit();
    std::string textCondition = pattern.empty() ? "" : " AND f.text_name LIKE " + quote(pattern);
    std::unique_ptr<DbResult> rows;
    try {
        // Asks for neutral rows and those of the language, but not for English ones; the English
        // fallback belongs to loadFontFromDb.
        rows = queryFonts(screen, textCondition, "''," + quote(asked), asked);
    } catch (const std::string& error) {
        // Not marked as fetched: the texts fall back to the default settings until a later
        // prefetch can read the rows.
        engine::log("Localiser: no font settings for %s (%s)", screenKey.c_str(), error.c_str());
        return;
    }

    FontMap& map = fontDetails[cacheKey.empty() ? screenKey : cacheKey];
    if (rows) {
        // Rows of the language (and overridden rows) first, so that they win over neutral rows.
        for (bool neutralPass : {false, true})
            for (const DbRow& row : *rows)
                if (Database::toString(row, 8).empty() == neutralPass) {
                    // The first row stored for a text wins, and settings cached earlier are kept.
                    // If "title" has both a "ja" row and a neutral one, the first pass stores "ja"
                    // and the second skips the neutral row.
                    std::string text = Database::toString(row, 9);
                    if (!map.count(text))
                        map.emplace(text, FontDetail::create(row));
                }
    }
    // Also reached when no rows came back, so a screen without settings is not queried again for
    // the same pattern.
    prefetchedFonts[screenKey].insert(patternKey);
}

// Picks one row in the order asked language, English, neutral, and replaces whatever was cached
// for the text. Unlike the prefetch, it does not catch a std::string thrown by the query.
void Localiser::loadFontFromDb(const std::string& screen, const std::string& text,
                               const std::optional<std::string>& language) {
    std::string asked = language ? *language : getCurrentLanguage();
    applyFontLimit();
    auto rows = queryFonts(screen, " AND f.text_name = " + quote(text), "'en',''," + quote(asked), asked);
    // The cache stays untouched when nothing is found; lookupFont notices this by checking the
    // cache again after the call.
    if (!rows || rows->empty())
        return;

    const DbRow* chosen = nullptr;
    for (const DbRow& row : *rows)
        if (Database::toString(row, 8) == asked) {
            chosen = &row;
            break;
        }
    if (!chosen)
        for (const DbRow& row : *rows)
            if (Database::toString(row, 8) == ENGLISH)
                chosen = &row;
    // The query admits just the asked language, English and neutral rows, so what is left at this
    // point is neutral.
    if (!chosen)
        chosen = &rows->front();
    fontDetails[screen.empty() ? ALL_SCREENS : screen][text] = FontDetail::create(*chosen);
}

namespace {

// The lookup with its fallbacks; alternativeGiven says whether the caller named the alternative,
// which decides between the defaults and none when nothing is found.
FontDetail* lookupFont(const std::string& screenName, const std::string& text, const std::string& alternative,
                       bool alternativeGiven) {
    const std::string screen = screenName.empty() ? ALL_SCREENS : screenName;
    if (FontDetail* found = cached(screen, text))
        return found;

    // Once something was prefetched for the screen, a cached alternative is accepted before the
    // database is asked about the text itself. With "btn_submit" prefetched, "btn_submit_2" gets
    // its settings without a query.
    auto prefetched = prefetchedFonts.find(screen);
    FontDetail* found = nullptr;
    if (prefetched != prefetchedFonts.end() && !prefetched->second.empty())
        found = cached(screen, alternative);
    if (found)
        return found;
    Localiser::loadFontFromDb(screen, text);
    if ((found = cached(screen, text)))
        return found;

    if (screen != ALL_SCREENS) {
        // Skipped when the alternative equals the text, because that name has just been loaded
        // without success.
        if (!cached(screen, alternative) && alternative != text)
            Localiser::loadFontFromDb(screen, alternative);
        if ((found = cached(screen, alternative)))
            return found;
        // Recurses one level at most, since the call for all screens does not enter this branch.
        // Passing true makes a miss return null; otherwise the default would be stored under " "
        // and returned before the alternative had its turn.
        found = lookupFont(ALL_SCREENS, text, alternative, true);
        // The call above loads its text from the database but not its alternative, so the
        // alternative needs a call of its own.
        if (!found && alternative != text)
            found = lookupFont(ALL_SCREENS, alternative, alternative, true);
        if (found)
            return found;
        return alternativeGiven ? nullptr : storeDefault(screen, text);
    }
    return alternativeGiven ? nullptr : storeDefault(screen, text);
}

}  // namespace

// Falls back to the default settings instead of null, which is why the getters below use the
// result without a check. The pointer belongs to the cache, so read it at once rather than keeping
// it.
FontDetail* Localiser::getFontDetail(const std::string& screen, const std::string& text) {
    createDefaultFontDetail();
    return lookupFont(screen, text, getFilename(text), false);
}

// The result can be null, so callers have to check it.
FontDetail* Localiser::getFontDetail(const std::string& screen, const std::string& text,
                                     const std::string& alternative) {
    createDefaultFontDetail();
    return lookupFont(screen, text, alternative, true);
}

// Compares whole names: "Arial-Bold" is a system font, while "Arial-Italic" would be treated as a
// font file. An empty name counts as a system font.
bool Localiser::isSystemFont(const std::string& fontName) {
    return fontName.empty() || fontName == "Arial" || fontName == "Arial-Bold" || fontName == "Arial-BoldMT";
}

std::string Localiser::getFontName(const std::string& screen, const std::string& text) {
    const std::string& name = getFontDetail(screen, text)->fontName;
    if (isSystemFont(name))
        return name;
    // Names starting with "NotoSans" are .otf files and the rest .ttf, so "NotoSans" becomes
    // "fonts/NotoSans.otf". measure recognises file fonts by these endings.
    return FONT_FOLDER + name + (startsWith(name, CJK_FONT_PREFIX) ? ".otf" : ".ttf");
}

// fontFilePath holds a bare name when the setting is a system font. The outline size depends on
// the current language, not on the screen or text.
engine::TTFConfig Localiser::getFontConfig(const std::string& screen, const std::string& text) {
    return engine::TTFConfig(getFontName(screen, text), static_cast<float>(getFontSize(screen, text)),
                             engine::GlyphCollection::DYNAMIC, nullptr, false, getOutlineSize());
}

int Localiser::getFontSize(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->fontSize;
}

engine::Color3B Localiser::getFontColour(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->fontColour;
}

engine::Vec2 Localiser::getAnchorPoint(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->anchorPoint;
}

engine::TextHAlignment Localiser::getAlignment(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->alignment;
}

bool Localiser::hasShadow(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->shadow;
}

int Localiser::getMaxWidth(const std::string& screen, const std::string& text) {
    return getFontDetail(screen, text)->maxWidth;
}

std::string Localiser::getUtfFontName() {
    return UTF_FONT;
}

int Localiser::getUtfFontSize(const std::string& /*fontFile*/, int size) {
    return size;
}

// An entry for the current language wins even when it is 0, so a language can go without an
// outline while the default has one.
int Localiser::getOutlineSize() {
    auto found = outlineSizes.find(getCurrentLanguage());
    return found != outlineSizes.end() ? found->second : defaultOutlineSize;
}

void Localiser::setDefaultOutlineSize(int size) {
    defaultOutlineSize = size;
}

void Localiser::setOutlineSize(const std::string& language, int size) {
    outlineSizes[language] = size;
}

void Localiser::setShadowOffset(const engine::Size& offset) {
    shadowOffset = offset;
}

void Localiser::setShadowBlurRadius(int radius) {
    shadowBlurRadius = radius;
}

// The else branch matters for a label that is rendered again: without it, the shadow of an earlier
// text would remain.
void Localiser::applyShadow(engine::Label* label, const std::string& screen, const std::string& text) {
    if (hasShadow(screen, text))
        label->enableShadow(SHADOW_COLOUR, shadowOffset, shadowBlurRadius);
    else
        label->disableEffect();
}

// A maximum width of 0 means no limit. The label's present content is measured, so the text must
// be set first. With a limit of 200, a label 200 wide is left alone and one 201 wide is
// constrained.
void Localiser::resizeToMaxWidth(engine::Label* label, const std::string& screen, const std::string& text) {
    int maxWidth = getMaxWidth(screen, text);
    if (maxWidth != 0 && label->getContentSize().width > static_cast<float>(maxWidth))
        label->setDimensions(static_cast<float>(maxWidth), 0);
}

void Localiser::resizeToMaxWidth(ImageLabel* imageLabel, const std::string& screen, const std::string& text) {
    int maxWidth = getMaxWidth(screen, text);
    if (maxWidth != 0 && imageLabel->getContentSize().width > static_cast<float>(maxWidth))
        imageLabel->resizeToMaxWidth(static_cast<float>(maxWidth));
}

// The one name selects both the settings and the wording. Font, size and maximum width are not
// applied here; they come from getFontConfig and resizeToMaxWidth. With setText false the label
// keeps its string and the arguments go unused.
void Localiser::renderLabel(engine::Label* label, const std::string& screen, const std::string& text,
                            bool setText, const std::vector<std::string>& arguments) {
    // The settings are read before applyShadow does its own lookup, so the borrowed pointer is no
    // longer needed by then.
    FontDetail* detail = getFontDetail(screen, text);
    label->setColor(detail->fontColour);
    label->setAnchorPoint(detail->anchorPoint);
    label->setHorizontalAlignment(detail->alignment);
    applyShadow(label, screen, text);
    if (setText)
        label->setString(getText(text, arguments));
}

void Localiser::renderLabel(ImageLabel* imageLabel, const std::string& screen, const std::string& text,
                            bool setText, const std::vector<std::string>& arguments) {
    FontDetail* detail = getFontDetail(screen, text);
    imageLabel->setColor(detail->fontColour);
    imageLabel->setAnchorPoint(detail->anchorPoint);
    imageLabel->setHorizontalAlignment(detail->alignment);
    if (setText)
        imageLabel->setString(getText(text, arguments));
}

// Widths of 0 are cached too, so a character the font cannot draw is not measured again. An empty
// font name is filed under " ".
float Localiser::getCharWidth(const std::string& fontName, int fontSize, const std::string& character) {
    const std::string font = fontName.empty() ? " " : fontName;
    auto& widths = charWidths[font][toString(static_cast<unsigned int>(fontSize))];
    auto found = widths.find(character);
    if (found != widths.end())
        return found->second;
    float width = measure(font, fontSize, character);
    widths.emplace(character, width);
    return width;
}

float Localiser::getIndicativeWidth(const std::string& fontName, int fontSize, const std::string& text) {
    const std::string font = fontName.empty() ? " " : fontName;
    const std::string valid = validUtf8(text);
    // Starting at -1 cancels the extra unit added after the last character, leaving one unit
    // between neighbours. Widths 10 and 12 give -1 + 11 + 13 = 23.
    float total = -1;
    for (auto it = valid.begin(); it != valid.end();) {
        auto start = it;
        utf8::next(it, valid.end());
        total += getCharWidth(font, fontSize, std::string(start, it)) + 1;
    }
    // An empty text leaves the total at -1, which is reported as 0.
    return total < 0 ? 0 : total;
}

// Measures the text as a whole and caches nothing. One character the font cannot draw makes the
// entire result 0, whereas getIndicativeWidth counts that character as 0 and keeps the others.
float Localiser::getStringWidth(const std::string& fontName, int fontSize, const std::string& text) {
    return measure(fontName.empty() ? " " : fontName, fontSize, text);
}

std::string Localiser::getFormattedName(const std::string& name, const std::string& screen,
                                        const std::string& text) {
    FontDetail* detail = getFontDetail(screen, text);
    const int fontSize = detail->fontSize;
    const float maxWidth = static_cast<float>(detail->maxWidth);
    const std::string font = getFontConfig(screen, text).fontFilePath;
    // A name the font cannot draw measures 0, so with a positive maximum width it is returned
    // whole. Names returned here keep their original bytes; shortened ones are cut from the
    // repaired copy.
    if (detail->maxWidth == 0 || getStringWidth(font, fontSize, name) < maxWidth)
        return name;

    // Estimate the kept prefix from cached character widths, then correct it by measuring whole
    // candidates; cuts fall only between code points.
    const std::string valid = validUtf8(name);
    auto next = [&valid](size_t position) {
        auto it = valid.begin() + static_cast<std::ptrdiff_t>(position);
        utf8::next(it, valid.end());
        return static_cast<size_t>(it - valid.begin());
    };
    // Measures prefix and ellipsis together, as the width of a joined text may differ from the sum
    // of its characters.
    auto fits = [&](size_t length) {
        return getStringWidth(font, fontSize, valid.substr(0, length) + ELLIPSIS) <= maxWidth;
    };

    // The ellipsis is counted from the start. With a maximum of 100, an ellipsis of 12 and
    // characters of 20, the total runs 12, 32, 52, 72, 92, 112 and stops with five characters
    // kept. If whole texts measure the same, five do not fit, so the loop below drops one and four
    // remain at 92.
    float total = getStringWidth(font, fontSize, ELLIPSIS);
    std::vector<size_t> ends;  // end of each kept character
    size_t kept = 0;
    while (total < maxWidth && kept < valid.size()) {
        size_t end = next(kept);
        total += getCharWidth(font, fontSize, valid.substr(kept, end - kept));
        ends.push_back(end);
        kept = end;
    }

    if (!fits(kept)) {
        // Stops when no characters are left, so the ellipsis alone is returned even if it is wider
        // than the maximum.
        while (!ends.empty() && !fits(kept)) {
            ends.pop_back();
            kept = ends.empty() ? 0 : ends.back();
        }
        return valid.substr(0, kept) + ELLIPSIS;
    }
    // The estimate may also have stopped too early, when the whole text measures narrower than its
    // characters added up. Characters are then added one by one until the next would not fit.
    while (kept < valid.size()) {
        size_t end = next(kept);
        if (!fits(end))
            break;
        kept = end;
    }
    return valid.substr(0, kept) + ELLIPSIS;
}

}  // namespace pool
