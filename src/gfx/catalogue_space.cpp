/*
 * Draws the map as HTML and places it in the finished catalogue page. One routine draws both bars;
 * a bar_scale turns image offsets into percentages for the whole image or into pixels for the data
 * area. Blocks carry their records in data-registros, and a click puts the first of them in the
 * catalogue's filter box, then clicks that row's 4bpp preview. The map thus depends on the ids,
 * attributes and event listeners of the page it is inserted into.
 */
#include "gfx/catalogue_space.h"

#include <algorithm>
#include <cstdio>

#include "gfx/gfx_texts.h"

namespace {

// The area's bar is drawn at a fixed number of bytes a pixel, so that a
// stream of a few hundred bytes is wide enough to point at; it scrolls.
constexpr uint64_t widest_area_bar = 32768;  // pixels

// Must give the same text as the catalogue's data-registro attribute: the click handler selects
// the table row by comparing the two.
std::string hex6(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// Extents are half-open, so the last byte is end - 1: [0x100, 0x180) passes 0x100, 0x17f and a
// size of 0x80. The format must take three unsigned long long values in this order; a text over 95
// bytes is cut.
std::string extent_text(const catalogue_extent& e)
{
    char text[96];
    std::snprintf(text, sizeof text, text_space_extent, static_cast<unsigned long long>(e.begin),
                  static_cast<unsigned long long>(e.end - 1), static_cast<unsigned long long>(e.end - e.begin));
    return text;
}

// Five decimals keep small streams distinct: 32 bytes of a 4 MiB image are 0.00076%. A whole of 0
// gives 0% rather than a division by zero.
std::string percent(uint64_t part, uint64_t whole)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.5f%%", whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

// A positioned element of a bar: in percent of the whole image, or in pixels
// from the area's start.
struct bar_scale {
    // Selects the unit, and with it which of whole and bytes_per_pixel place uses.
    bool pixels = false;
    // Image offset at the bar's left edge.
    uint64_t origin = 0;
    uint64_t whole = 1;           // percent: bytes of the bar
    uint64_t bytes_per_pixel = 1; // pixels
    // An extent must not begin before origin, as the unsigned subtraction would wrap. In pixels
    // the left edge rounds down and the width up, to at least 1: at 4 bytes a pixel, an extent 10
    // bytes after origin and 10 long gets left 10 / 4 = 2 and width 13 / 4 = 3.
    std::string place(const catalogue_extent& e) const
    {
        if (!pixels)
            return "left:" + percent(e.begin - origin, whole) + ";width:" + percent(e.end - e.begin, whole);
        uint64_t left = (e.begin - origin) / bytes_per_pixel;
        uint64_t width = std::max<uint64_t>(1, (e.end - e.begin + bytes_per_pixel - 1) / bytes_per_pixel);
        return "left:" + std::to_string(left) + "px;width:" + std::to_string(width) + "px";
    }
};

// Only elements with records get data-registros. The click handler ignores the others, so the area
// and free extents show their title but open nothing.
void append_element(std::string& out, const char* css_class, const catalogue_extent& e, const bar_scale& scale,
                    const std::string& title, const std::string& records)
{
    out += "<div class=\"";
    out += css_class;
    out += "\" style=\"";
    out += scale.place(e);
    out += "\" title=\"";
    out += title;  // built from numbers and file names of hex digits only
    out += '"';
    if (!records.empty()) {
        out += " data-registros=\"";
        out += records;
        out += '"';
    }
    out += "></div>";
}

// Elements are absolutely positioned and later ones cover earlier ones, so the order area, free
// extents, streams keeps the streams on top. shown limits the streams to the bar's range. A
// width_px of 0 sets no width and leaves the bar to fill its container. The id is also used by
// section_style and section_script.
void append_bar(std::string& out, const catalogue_space& space, const char* id, const char* label,
                const bar_scale& scale, const catalogue_extent& shown, uint64_t width_px)
{
    out += "<p class=\"barra-nome\">";
    out += label;
    out += "</p><div class=\"rolagem\"><div class=\"barra\" id=\"";
    out += id;
    out += '"';
    if (width_px)
        out += " style=\"width:" + std::to_string(width_px) + "px\"";
    out += '>';
    // The bar in pixels is the area itself, so only the bar of the whole image marks it.
    if (!scale.pixels)
        append_element(out, "area", space.area, scale, std::string(text_space_area_title) + ": " + extent_text(space.area), "");
    for (const catalogue_extent& e : space.free)
        append_element(out, "livre", e, scale, std::string(text_space_free_title) + ": " + extent_text(e), "");
    for (const catalogue_stream& s : space.streams) {
        // Both ranges are half-open, so a stream that ends exactly where the bar begins is outside
        // it.
        if (s.extent.end <= shown.begin || s.extent.begin >= shown.end)
            continue;
        // Only the drawing is clipped, which also keeps e.begin from falling before the scale's
        // origin. With an area from 0x1000, a stream [0xf00, 0x1100) is drawn as [0x1000, 0x1100),
        // while its title still gives the full extent.
        catalogue_extent e{std::max(s.extent.begin, shown.begin), std::min(s.extent.end, shown.end)};
        std::string records, names;
        for (uint32_t r : s.records) {
            if (!records.empty()) {
                records += ' ';
                names += ", ";
            }
            // records is separated by spaces because the script splits it there; names is for the
            // reader and uses commas.
            records += hex6(r);
            names += "grafico_" + hex6(r) + ".bin";
        }
        // Damage takes precedence over sharing. Every variant keeps the class bloco, which carries
        // the common look and the hover rule.
        const char* kind = s.damaged ? "bloco danificado" : s.records.size() > 1 ? "bloco compartilhado" : "bloco";
        append_element(out, kind, e, scale, names + ": " + extent_text(s.extent), records);
    }
    out += "</div></div>\n";
}

// The percentage bar relies on the min-width of .bloco: 32 bytes of 4 MiB on a bar 1000 pixels
// wide would be under 0.01 pixel. The inset shadow, in the area's bar only, separates streams that
// touch.
const char section_style[] =
    "#espaco .rolagem{overflow-x:auto;background:#fff;border:1px solid #ccc;margin-bottom:.3em}"
    "#espaco .barra{position:relative;height:28px;min-width:100%;background:#ddd}"
    "#espaco .barra>div{position:absolute;top:0;height:100%}"
    "#espaco .area{background:#cfe3f7;top:0}"
    "#espaco .livre{background:#8fd18f}"
    "#espaco .bloco{background:#2a6fdb;min-width:1px;cursor:pointer}"
    "#barra-area .bloco{box-shadow:inset -1px 0 rgba(255,255,255,.6)}"
    "#espaco .bloco.compartilhado{background:#e08a1e}"
    "#espaco .bloco.danificado{background:#c62828}"
    "#espaco .bloco:hover,#espaco .bloco.escolhido{background:#111}"
    "#espaco .barra-nome{margin:.4em 0 .1em;font-size:13px}"
    "#espaco .legenda{list-style:none;padding:0;margin:.3em 0;font-size:13px}"
    "#espaco .legenda li{display:inline-block;margin-right:1.2em}"
    "#espaco .amostra{display:inline-block;width:1em;height:1em;vertical-align:middle;margin-right:.3em}"
    "#barra-info{font-family:monospace;font-size:13px;min-height:1.2em}";

// The area's bar opens where its first stream lies. Hovering a block names
// it below the bars; a click shows its graphic in the table (filtered to it)
// and opens the large view there.
const char section_script[] =
    "(function(){"
    "var info=document.getElementById('barra-info');"
    "var first=document.querySelector('#barra-area [data-registros]');"
    "if(first)first.parentNode.parentNode.scrollLeft=Math.max(0,first.offsetLeft-40);"
    "document.querySelectorAll('#espaco .barra').forEach(function(bar){"
    "bar.addEventListener('mouseover',function(e){var b=e.target;"
    "if(b.parentNode===bar&&b.title)info.textContent=b.title;});"
    "bar.addEventListener('click',function(e){var b=e.target;"
    "if(b.parentNode!==bar||!b.hasAttribute('data-registros'))return;"
    "document.querySelectorAll('#espaco .escolhido').forEach(function(x){x.classList.remove('escolhido');});"
    "b.classList.add('escolhido');info.textContent=b.title;"
    "var record=b.getAttribute('data-registros').split(' ')[0];"
    "var box=document.getElementById('filtro');box.value=record;box.dispatchEvent(new Event('input'));"
    "var row=document.querySelector('#graficos tr[data-registro=\"'+record+'\"]');if(!row)return;"
    "row.scrollIntoView();var img=row.querySelector('img[data-bpp=\"4\"]');if(img)img.click();});});"
    "})();";

void append_legend_item(std::string& out, const char* colour, const char* text)
{
    out += "<li><span class=\"amostra\" style=\"background:";
    out += colour;
    out += "\"></span>";
    out += text;
    out += "</li>";
}

}  // namespace

// Builds the fragment in the order style, bars, legend, totals, script. When the space is not
// known it returns early with just the heading and the reason, without style or script.
std::string catalogue_space_section(const catalogue_space& space)
{
    std::string out = "<section id=\"espaco\"><h2>";
    out += text_space_heading;
    out += "</h2>\n";
    if (!space.known) {
        char text[512];
        // Formatting, which may cut the text at 511 bytes, comes before escaping, so an entity is
        // never cut in half. The format's own characters are escaped too, so it cannot contain
        // markup.
        std::snprintf(text, sizeof text, text_space_unavailable, space.unavailable.c_str());
        out += "<p id=\"espaco-indisponivel\">";
        for (const char* c = text; *c; ++c) {
            switch (*c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out += *c;
            }
        }
        out += "</p></section>\n";
        return out;
    }
    out += "<style>";
    out += section_style;
    out += "</style>\n";

    bar_scale whole;
    // Includes the area's end so that an area reaching past the image still fits in the bar, and
    // is at least 1 because it becomes a divisor.
    whole.whole = std::max<uint64_t>(1, std::max(space.image_size, space.area.end));
    append_bar(out, space, "barra-imagem", text_space_image_bar, whole, {0, whole.whole}, 0);

    bar_scale area;
    area.pixels = true;
    area.origin = space.area.begin;
    const uint64_t area_bytes = space.area.end - space.area.begin;
    // Rounds up so that the bar stays within widest_area_bar: 100000 bytes give 132767 / 32768 = 4
    // bytes a pixel and a bar of 25000 pixels, while 20000 bytes give 1 byte a pixel.
    area.bytes_per_pixel = std::max<uint64_t>(1, (area_bytes + widest_area_bar - 1) / widest_area_bar);
    // At least 1, since append_bar takes 0 to mean that no width is set.
    append_bar(out, space, "barra-area", text_space_area_bar, area, space.area,
               std::max<uint64_t>(1, (area_bytes + area.bytes_per_pixel - 1) / area.bytes_per_pixel));

    out += "<ul class=\"legenda\">";
    // These colours repeat the ones in section_style and have to change together with them.
    append_legend_item(out, "#2a6fdb", text_space_legend_stream);
    append_legend_item(out, "#e08a1e", text_space_legend_shared);
    append_legend_item(out, "#c62828", text_space_legend_damaged);
    append_legend_item(out, "#cfe3f7", text_space_legend_area);
    append_legend_item(out, "#8fd18f", text_space_legend_free);
    // The hint is only the first content: hovering or clicking an element of a bar replaces it
    // with that element's title.
    out += "</ul>\n<p id=\"barra-info\">";
    out += text_space_hint;
    out += "</p>\n<p id=\"espaco-totais\">";
    char totals[512];
    typedef unsigned long long ull;
    // text_space_totals must take seven unsigned long long values and then an int, in this order.
    // The last address of an empty area is given as its begin, because end - 1 would lie before
    // the area.
    std::snprintf(totals, sizeof totals, text_space_totals, static_cast<ull>(space.image_size),
                  static_cast<ull>(space.image_size), static_cast<ull>(space.area.begin),
                  static_cast<ull>(space.area.end > space.area.begin ? space.area.end - 1 : space.area.begin),
                  static_cast<ull>(area_bytes), static_cast<ull>(space.area_stream_bytes),
                  static_cast<ull>(space.area_free_bytes), static_cast<int>(space.free.size()));
    out += totals;
    out += "</p>\n<script>";
    // Runs once the bars above it exist. The filter box and the table come later in the page, so
    // the script looks them up only at a click.
    out += section_script;
    out += "</script></section>\n";
    return out;
}

// Lets the other overload build the page, then inserts the map. If that build fails, its fault and
// its partly built page are passed on unchanged.
int catalogue_page(const std::vector<catalogue_graphic>& graphics, const palette& two_bpp,
                   const palette& four_bpp, const catalogue_space& space, std::string& page, std::string& fault)
{
    if (catalogue_page(graphics, two_bpp, four_bpp, page, fault) != 0)
        return 1;
    // Under the page's heading, above the filter and the table.
    size_t heading = page.find("</h1>");
    // The added 5 and 6 are the lengths of "</h1>" and "<body>", so the map goes just after the
    // tag.
    size_t at = heading == std::string::npos ? page.find("<body>") + 6 : heading + 5;
    page.insert(at, "\n" + catalogue_space_section(space));
    return 0;
}
