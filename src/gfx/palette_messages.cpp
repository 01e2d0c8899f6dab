// Each fault of a palette read, and each warning, as its text.
#include "base/counts.h"
#include "base/messages.h"
#include "gfx/palette_sources.h"
#include "gfx/palette_texts.h"

namespace {

using ull = unsigned long long;

// Gives the noun alone, because the text that uses it carries two independent counts. With 16
// announced and 1 present, a singular/plural pair of whole sentences could not fit both numbers.
const char* colour_word(uint64_t count)
{
    return agreeing(count, text_palette_colour_word_one, text_palette_colour_word);
}

}  // namespace

// The status alone decides what a, b, c and found mean, so each case must pass them in the order
// of its text's placeholders. A wrong order still compiles, but prints the numbers in the wrong
// places.
std::string palette_fault_text(const palette_fault& fault, const std::string& path)
{
    // Both pointers borrow from the caller's strings, which outlive every formatting call below.
    const char* p = path.c_str();
    const char* found = fault.found.c_str();
    // The texts print numbers with %llu, and uint64_t is unsigned long on some platforms.
    // Converting once here gives the variadic arguments the exact type the placeholders need.
    ull a = fault.a, b = fault.b, c = fault.c;
    // With no default case, compilers that check enum switches can point out a status added
    // without a text.
    switch (fault.status) {
    // Success has no message: it leaves the switch and gets the empty string at the end.
    case palette_source_ok:
        break;
    case source_empty:
        return format_text(text_palette_empty, p);
    case source_odd_length:
        return format_text(takes_singular(a) ? text_palette_odd_size_one : text_palette_odd_size, p, a);
    case source_ambiguous_size:
        // For 96 bytes the arguments are 96, 32 and 48: the size, then the RGB reading (96 / 3),
        // then the SNES reading (96 / 2).
        return format_text(text_palette_ambiguous, p, a, b, c);
    case source_six_bit_ambiguous:
        return format_text(text_palette_six_bit, p);
    case source_too_many_colours:
        return format_text(text_palette_too_many, p, a);
    case source_not_snes_colours:
        // The total b picks the form, not the count a of faulty words, because the noun follows
        // the second number: 1 faulty word in 16 still reads "1 de 16 cores".
        return format_text(takes_singular(b) ? text_palette_not_snes_one : text_palette_not_snes, p, a, b);
    case source_not_rgb_length:
        return format_text(takes_singular(a) ? text_palette_not_rgb_one : text_palette_not_rgb, p, a);
    case source_six_bit_over_63:
        return format_text(text_palette_over_63, p, a, b);
    case source_text_bad_version:
        return format_text(text_palette_jasc_version, p, found);
    case source_text_bad_count:
        return format_text(text_palette_jasc_count, p, found);
    case source_count_disagrees:
        // Each count is followed by its own noun, so the text takes five arguments after the
        // format: path, number, word, number, word.
        return format_text(text_palette_count_disagrees, p, a, colour_word(a), b, colour_word(b));
    case source_text_bad_line:
        return format_text(text_palette_bad_line, p, a);
    case source_text_value_over_255:
        return format_text(text_palette_over_255, p, a, b);
    case source_no_colours:
        return format_text(text_palette_no_colours, p);
    case source_riff_no_data:
        return format_text(text_palette_riff_no_data, p);
    case source_riff_yuv:
        return format_text(text_palette_riff_yuv, p);
    case source_block_past_end:
        return format_text(text_palette_block_past_end, p, found, a, b, c);
    case source_act_bad_transparent:
        return format_text(text_palette_act_transparent, p, a);
    case source_tpl_nes:
        return format_text(text_palette_tpl_nes, p);
    case source_tpl_unknown_type:
        return format_text(text_palette_tpl_type, p, a);
    case source_tpl_remainder:
        return format_text(takes_singular(a) ? text_palette_tpl_remainder_one : text_palette_tpl_remainder, p, a);
    case source_gamecube_texture:
        return format_text(text_palette_gamecube, p);
    case source_json_damaged:
        return format_text(text_palette_json_damaged, p, a);
    case source_json_too_large:
        return format_text(text_palette_json_too_large, p, a);
    case source_json_no_palettes:
        return format_text(text_palette_json_no_palettes, p);
    case source_json_bad_shape:
        return format_text(text_palette_json_shape, p, found);
    case source_json_bad_colour:
        return format_text(text_palette_json_colour, p, found);
    case source_json_native_range:
        return format_text(text_palette_json_native, p, a);
    case state_unknown_format:
        return format_text(text_state_unknown, p, found);
    case state_unknown_version:
        // This case uses all three strings of the fault: found is the format, version the one
        // read, and known the list of accepted ones.
        return format_text(text_state_version, p, found, fault.version.c_str(), fault.known.c_str());
    case state_unknown_profile:
        return format_text(text_state_profile, p, found);
    case state_truncated:
        return format_text(text_state_truncated, p, found, a, b);
    case state_block_missing:
        // Here version holds the name of the missing block, not a version number.
        return format_text(text_state_block_missing, p, found, fault.version.c_str());
    case state_cgram_damaged:
        return format_text(takes_singular(a) ? text_state_cgram_damaged_one : text_state_cgram_damaged, p, found, a);
    case state_other_console:
        return format_text(text_state_other_console, p, found);
    case state_damaged:
        return format_text(text_state_damaged, p, found, a);
    case inflate_too_large:
        return format_text(text_inflate_too_large, p, found, a);
    case inflate_damaged:
        return format_text(text_inflate_damaged, p, found);
    case inflate_truncated:
        return format_text(text_inflate_truncated, p, found);
    case rzip_size_disagrees:
        // No container name is passed, since the text itself says RZIP; the declared size comes
        // before the size the chunks add up to.
        return format_text(text_rzip_disagrees, p, a, b);
    }
    // Reached for palette_source_ok and for a value outside the enum, so a caller sees an empty
    // text when there is nothing to report.
    return "";
}

// The three checks are independent, so one read can give from none to three texts, in this fixed
// order. An empty vector means no warnings.
std::vector<std::string> palette_warning_texts(const palette_colours& colours, const std::string& path)
{
    std::vector<std::string> texts;
    const char* p = path.c_str();
    // The counters are size_t, hence the cast to the type that %llu expects.
    if (colours.rounded > 0)
        texts.push_back(format_text(takes_singular(colours.rounded) ? text_palette_rounded_one : text_palette_rounded, p,
                                static_cast<ull>(colours.rounded)));
    if (colours.masked > 0)
        texts.push_back(format_text(takes_singular(colours.masked) ? text_palette_masked_one : text_palette_masked, p,
                                static_cast<ull>(colours.masked)));
    // The kind is tested too, so the version field matters for RIFF palettes alone. Version
    // 0x0200, for example, gives a warning that shows 0200.
    if (colours.kind == source_riff && colours.riff_version != 0x0300)
        texts.push_back(format_text(text_palette_riff_version, p, static_cast<ull>(colours.riff_version)));
    return texts;
}

// The result has two parts: a base name chosen by kind, then the containers in parentheses if
// there were any.
std::string palette_source_name(const palette_colours& colours)
{
    std::string name;
    switch (colours.kind) {
    case source_snes_colours:
        name = text_source_snes;
        break;
    case source_raw_rgb:
        name = text_source_rgb;
        break;
    case source_raw_rgb6:
        name = text_source_rgb6;
        break;
    case source_act:
        name = text_source_act;
        break;
    case source_jasc:
        name = text_source_jasc;
        break;
    case source_riff:
        name = text_source_riff;
        break;
    case source_gimp:
        name = text_source_gimp;
        break;
    case source_tile_layer:
        name = text_source_tile_layer;
        break;
    case source_json:
        name = text_source_json;
        break;
    // Savestates have no fixed name here: the version string already carries the full name, so an
    // empty one would leave the base name empty.
    case source_snes9x:
    case source_bsnes:
    case source_mesen:
    case source_zsnes:
        name = colours.version;
        break;
    }
    // A version "Snes9x 12" with wrapping "gzip" becomes "Snes9x 12 (gzip)"; without wrapping no
    // parentheses are added.
    if (!colours.wrapping.empty())
        name += " (" + colours.wrapping + ")";
    return name;
}
