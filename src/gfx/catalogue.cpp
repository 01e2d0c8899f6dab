/*
 * Builds one HTML page in a string: a table with a row for each graphic, its previews embedded as
 * base64 PNG data, and the style and script inline. catalogue_page writes the head, the rows, the
 * overlay and the script in that order. For each row it calls append_preview or append_screen,
 * which turn tile bytes into an indexed picture, encode that as PNG and hand it to append_image. A
 * single picture and a single PNG buffer are reused for all rows, so each preview must be appended
 * before the next is made. The ids, classes and data- attributes written here are looked up by
 * page_style and page_script, so a renamed one must change on both sides.
 */
#include "gfx/catalogue.h"

#include <algorithm>
#include <cstdio>

#include "base/counts.h"
#include "base/messages.h"
#include "gfx/gfx_texts.h"
#include "gfx/png_image.h"

namespace {

// The texts are UTF-8 on every platform.
constexpr const char page_charset[] = "utf-8";

// Previews are made often and viewed once: quick compression is enough.
constexpr int preview_compression = 3;

// Length of the UTF-8 sequence that starts text[at], or 0 when none does
// (a stray byte, an overlong or cut-off sequence, a surrogate, past U+10FFFF).
size_t utf8_sequence(const std::string& text, size_t at)
{
    // Plain char may be signed, and then bytes from 0x80 up would be negative and pass the test
    // for ASCII below.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes, and 0xC0 and 0xC1 could only start overlong forms, so
    // these give 0. For example, 0xC3 gives 2 and 0xE2 gives 3.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // The length is tested before any later byte is read. The subtraction cannot wrap as long as
    // the caller keeps at below text.size().
    if (length == 0 || lead > 0xF4 || text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    // length is at least 2 here, so this byte exists. Four leads narrow its range: after 0xE0 or
    // 0xF0 a low value would be overlong, after 0xED a high one is a surrogate, after 0xF4 a high
    // one is past the last code point. ED A0 80, which would be U+D800, is refused here though its
    // continuation bytes are well formed.
    unsigned char second = byte(at + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// Text as HTML character data or an attribute's value. Bytes that are no
// UTF-8 show as U+FFFD, so the page stays well-formed in its charset.
void append_escaped(std::string& out, const std::string& text)
{
    for (size_t at = 0; at < text.size();) {
        char c = text[at];
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        // Quotes are escaped as well because the same function fills attribute values, where a
        // bare one would end the attribute.
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
            // Plain ASCII comes this way too, with length 1. The continue belongs to the for loop
            // and skips the ++at below, since at has already moved past the whole sequence.
            if (size_t length = utf8_sequence(text, at)) {
                out.append(text, at, length);
                at += length;
                continue;
            }
            // Only one byte is passed over, so decoding can pick up again at the very next one. A
            // three-byte sequence cut off after E2 82 shows as two replacement characters.
            out += "&#xFFFD;";
        }
        ++at;
    }
}

// Each three bytes become four characters of six bits: 4D 61 6E give the indexes 19, 22, 5 and 46,
// so "TWFu". The output has no character that needs escaping in an attribute.
void append_base64(std::string& out, const std::vector<uint8_t>& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        // v is below 2^24, so the top six bits need no mask.
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One or two bytes may remain; the missing low bits count as zero and '=' fills the group to
    // four. A lone 4D gives indexes 19 and 16, so "TQ==".
    size_t left = bytes.size() - i;
    if (left) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (left == 2)
            v |= uint32_t{bytes[i + 1]} << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += left == 2 ? alphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// Pads to six digits, so 0x1a2b gives "001a2b"; a larger value keeps its seven or eight digits.
// The digits must stay lower case, because the script lower-cases the record asked for in the
// address before comparing it with data-registro.
std::string hex6(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// "1234 (0x4d2)"
std::string size_text(uint64_t value)
{
    // The longest result takes 42 bytes: 20 decimal digits, 16 hexadecimal ones, five characters
    // around them and the final zero.
    char text[48];
    std::snprintf(text, sizeof text, "%llu (0x%llx)", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>(value));
    return text;
}

// Changes ASCII letters only, whatever the locale, so the bytes of longer UTF-8 sequences stay
// intact.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// One preview image: twice the size, but no wider than a column of the table can be.
void append_image(std::string& page, const std::vector<uint8_t>& png, uint32_t width, int bpp, const char* kind)
{
    page += "<img class=\"previa\" data-bpp=\"";
    page += std::to_string(bpp);
    page += "\" data-forma=\"";
    // kind goes in unescaped and must be plain text; the script finds a row's own preview by the
    // value "propria".
    page += kind;
    page += "\" style=\"width:";
    // A width of 100 is shown at 200px, one of 300 at 512px. Only the display is scaled; the PNG
    // keeps its own size.
    page += std::to_string(std::min<uint32_t>(width * 2, 512));
    page += "px\" alt=\"";
    page += std::to_string(bpp);
    page += "bpp\" src=\"data:image/png;base64,";
    append_base64(page, png);
    page += "\">";
}

// A preview of per_row tiles a row, or 0 for as many as the graphic has up to
// catalogue_tiles_per_row (a small graphic gets no empty cells beside it).
int append_preview(std::string& page, const catalogue_graphic& graphic, int bpp, int per_row,
                   const palette& colours, const char* kind, indexed_picture& picture, std::vector<uint8_t>& png,
                   std::string& fault)
{
    tile_layout layout;
    layout.bpp = bpp;
    // The division drops an incomplete tile at the end of the data.
    layout.tiles = graphic.size / tile_bytes(bpp);
    // An empty graphic still gets one column, so the layout never has a row of zero tiles.
    layout.tiles_per_row = per_row > 0 ? per_row
                                       : static_cast<int>(std::max<size_t>(
                                             1, std::min<size_t>(layout.tiles, catalogue_tiles_per_row)));
    bool fits = per_row > 0 ? catalogue_own_preview_fits(graphic.size, bpp, per_row)
                            : catalogue_preview_fits(graphic.size);
    // Tested before the picture is built, so one beyond the pixel limit is never made. This is no
    // failure: the cell holds a text instead, which keeps the later columns in place, and the page
    // goes on.
    if (!fits) {
        page += "<td class=\"sem-previa\">";
        page += text_catalog_no_preview;
        page += "</td>";
        return 0;
    }
    tiles_to_picture(graphic.bytes, layout, picture);
    if (encode_indexed_png(picture, bpp, colours, std::string(), preview_compression, png, fault) != 0)
        return 1;
    page += "<td>";
    append_image(page, png, picture.width, bpp, kind);
    page += "</td>";
    return 0;
}

// A screen beside the sheet of its tiles, in one cell.
int append_screen(std::string& page, const catalogue_graphic& graphic, indexed_picture& picture,
                  std::vector<uint8_t>& png, std::string& fault)
{
    page += "<td class=\"tela\">";
    // The caller has checked that screen_png and own_colours are set. append_image doubles the
    // width it gets, so half is passed to show the screen at its own size: 256 goes in as 128 and
    // comes out as 256px.
    append_image(page, *graphic.screen_png, (graphic.screen_width + 1) / 2, graphic.own_bpp, "tela");
    catalogue_graphic sheet = graphic;
    sheet.bytes = graphic.sheet_bytes;
    sheet.size = graphic.sheet_size;
    tile_layout layout;
    layout.bpp = graphic.own_bpp;
    layout.tiles = sheet.size / tile_bytes(layout.bpp);
    layout.tiles_per_row = catalogue_tiles_per_row;
    // A sheet that is too large is left out without a text, and the screen stands alone in the
    // cell.
    if (catalogue_own_preview_fits(sheet.size, layout.bpp, layout.tiles_per_row)) {
        tiles_to_picture(sheet.bytes, layout, picture);
        if (encode_indexed_png(picture, layout.bpp, *graphic.own_colours, std::string(), preview_compression, png,
                               fault) != 0)
            return 1;
        append_image(page, png, picture.width, layout.bpp, "tiles");
    }
    page += "</td>";
    return 0;
}

// A tall preview is cropped to its top 128 pixels instead of being squashed; a click shows all of
// it in the overlay.
const char page_style[] =
    "body{font-family:sans-serif;margin:1em;background:#f4f4f4;color:#222}"
    "table{border-collapse:collapse;background:#fff}"
    "th,td{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top;font-size:13px}"
    "th{background:#e4e4e4;position:sticky;top:0}"
    "td.numero{font-family:monospace;white-space:nowrap}"
    "td.forma{font-size:12px;max-width:16em}"
    "img.previa{max-height:128px;object-fit:cover;object-position:top;"
    "image-rendering:pixelated;cursor:zoom-in;background:#888;display:block}"
    // A screen is shown whole, at its own size, its sheet of tiles beside it.
    "td.tela{white-space:nowrap}"
    "td.tela img.previa{max-height:none;display:inline-block;vertical-align:top;margin-right:6px}"
    "#filtro{font-size:15px;width:20em}"
    "#ampliada{position:fixed;inset:0;background:rgba(0,0,0,.92);color:#fff;overflow:auto;padding:1em;cursor:zoom-out}"
    "#ampliada[hidden]{display:none}"
    "#ampliada img{image-rendering:pixelated;display:block;margin-top:.5em}";

// Filters rows by the box (or "#filtro=" in the address), shows the count,
// and opens a preview large on a click (or for "#ver=RECORD").
const char page_script[] =
    "(function(){"
    "var rows=Array.prototype.slice.call(document.querySelectorAll('#graficos tbody tr'));"
    "var box=document.getElementById('filtro'),count=document.getElementById('contagem');"
    "var view=document.getElementById('ampliada'),viewImage=document.getElementById('ampliada-imagem'),"
    "viewTitle=document.getElementById('ampliada-titulo');"
    "function apply(){var q=box.value.trim().toLowerCase(),n=0;"
    "rows.forEach(function(r){var on=!q||r.getAttribute('data-chave').indexOf(q)>=0;r.hidden=!on;if(on)n++;});"
    "count.textContent=count.getAttribute('data-modelo').replace('{n}',n).replace('{t}',rows.length);"
    "count.setAttribute('data-mostrados',n);}"
    "function open(img){var row=img.closest('tr');"
    "viewTitle.textContent=row.getAttribute('data-arquivo')+' '+img.getAttribute('alt');"
    "viewImage.src=img.src;view.hidden=false;"
    "var scale=Math.max(1,Math.floor(Math.min(1024/img.naturalWidth,8)));"
    "viewImage.style.width=(img.naturalWidth*scale)+'px';"
    "view.setAttribute('data-registro',row.getAttribute('data-registro'));}"
    "document.getElementById('graficos').addEventListener('click',function(e){"
    "if(e.target.tagName==='IMG')open(e.target);});"
    "view.addEventListener('click',function(){view.hidden=true;});"
    "document.addEventListener('keydown',function(e){if(e.key==='Escape')view.hidden=true;});"
    "box.addEventListener('input',apply);"
    "var params=new URLSearchParams(location.hash.slice(1));"
    "if(params.get('filtro')!==null)box.value=params.get('filtro');"
    "apply();"
    "var wanted=params.get('ver');"
    "if(wanted){rows.forEach(function(r){if(r.getAttribute('data-registro')===wanted.toLowerCase()){"
    "var img=r.querySelector('img[data-forma=\"propria\"]')||r.querySelector('img[data-bpp=\"4\"]');"
    "if(!img)return;if(img.complete)open(img);else img.addEventListener('load',function(){open(img);});}});}"
    "})();";

}  // namespace

// A 2bpp tile takes fewer bytes, so the same data gives more tiles than at 4bpp, and one answer
// serves both columns.
bool catalogue_preview_fits(size_t size)
{
    // The 2bpp preview is the larger one.
    uint64_t tiles = size / tile_bytes(2);
    // Must follow the same rule as the layout in append_preview, or the pixels counted here would
    // not be those drawn.
    uint64_t per_row = std::max<uint64_t>(1, std::min<uint64_t>(tiles, catalogue_tiles_per_row));
    // Rounds up: 33 tiles at 16 a row need (33 + 15) / 16 = 3 rows.
    uint64_t rows = std::max<uint64_t>(1, (tiles + per_row - 1) / per_row);
    return per_row * tile_side * rows * tile_side <= largest_picture_pixels;
}

// Here the row keeps its full width even when the tiles do not fill it: 5 tiles at 32 a row count
// as one row of 32. A row length below 1 counts as 1, which also avoids a division by zero.
bool catalogue_own_preview_fits(size_t size, int bpp, int tiles_per_row)
{
    uint64_t tiles = size / tile_bytes(bpp);
    uint64_t per_row = static_cast<uint64_t>(std::max(tiles_per_row, 1));
    uint64_t rows = std::max<uint64_t>(1, (tiles + per_row - 1) / per_row);
    return per_row * tile_side * rows * tile_side <= largest_picture_pixels;
}

// Returns 0, or 1 as soon as a preview cannot be encoded; page then holds an unfinished document
// that must not be used.
int catalogue_page(const std::vector<catalogue_graphic>& graphics, const palette& two_bpp,
                   const palette& four_bpp, std::string& page, std::string& fault)
{
    page.clear();
    size_t total = 0;
    for (const catalogue_graphic& graphic : graphics)
        total += graphic.size;
    // Only an estimate that saves reallocations; the string still grows beyond it. Ten graphics of
    // 1000 bytes each reserve 20000 + 6000 + 8192 = 34192 bytes.
    page.reserve(total * 2 + graphics.size() * 600 + 8192);
    page += "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"";
    page += page_charset;
    page += "\"><title>";
    // The fixed texts go in unescaped, here and below, so they must already be valid as HTML.
    page += text_catalog_title;
    page += "</title><style>";
    page += page_style;
    page += "</style></head>\n<body><h1>";
    page += text_catalog_title;
    page += "</h1>\n<p><label>";
    page += text_catalog_filter_label;
    page += " <input id=\"filtro\" type=\"search\" autocomplete=\"off\"></label> <span id=\"contagem\" data-modelo=\"";
    // The script fills in {n} and {t}. The wording is chosen by the total number of graphics, not
    // by how many the filter leaves.
    page += agreeing(graphics.size(), text_catalog_count_template_one, text_catalog_count_template);
    page += "\"></span></p>\n<table id=\"graficos\"><thead><tr>";
    // The order must match the cells written for each row below, nine in both.
    for (const char* head : {text_catalog_file_column, text_catalog_record_column, text_catalog_rom_address_column,
                             text_catalog_unpacked_column, text_catalog_packed_column, text_catalog_settings_column,
                             text_catalog_own_form_column, "2bpp", "4bpp"}) {
        page += "<th>";
        page += head;
        page += "</th>";
    }
    page += "</tr></thead>\n<tbody>\n";

    indexed_picture picture;
    std::vector<uint8_t> png;
    for (const catalogue_graphic& graphic : graphics) {
        std::string record = hex6(graphic.record_address);
        // Stays empty when there is no address, so the filter's key does not contain the text that
        // the column shows instead.
        std::string rom = graphic.has_rom_address ? hex6(graphic.rom_address) : std::string();
        page += "<tr data-arquivo=\"";
        append_escaped(page, graphic.file_name);
        page += "\" data-registro=\"";
        page += record;
        page += "\" data-chave=\"";
        // The script lower-cases what is typed and looks for it anywhere in this key, so the key
        // must be lower case too. The spaces keep the end of one field from running into the start
        // of the next.
        append_escaped(page, lower(graphic.file_name + ' ' + graphic.record_text + ' ' + record + ' ' + rom + ' ' +
                                   graphic.settings_text));
        page += "\"><td>";
        append_escaped(page, graphic.file_name);
        page += "</td><td class=\"numero\">";
        page += record;
        page += "</td><td class=\"numero\">";
        page += graphic.has_rom_address ? rom : std::string(text_catalog_unknown);
        page += "</td><td class=\"numero\">";
        page += size_text(graphic.size);
        page += "</td><td class=\"numero\">";
        page += graphic.has_packed_size ? size_text(graphic.packed_size) : std::string(text_catalog_unknown);
        page += "</td><td class=\"forma\">";
        append_escaped(page, graphic.settings_text.empty() ? std::string(text_catalog_no_settings)
                                                           : graphic.settings_text);
        page += "</td>";
        // A screen takes precedence over a plain preview in its own form. Without own_colours
        // neither can be drawn, and a text fills the cell.
        if (graphic.screen_png && graphic.own_colours) {
            if (append_screen(page, graphic, picture, png, fault) != 0)
                return 1;
        } else if (graphic.own_bpp != 0 && graphic.own_colours) {
            if (append_preview(page, graphic, graphic.own_bpp, graphic.own_tiles_per_row, *graphic.own_colours,
                               "propria", picture, png, fault) != 0)
                return 1;
        } else {
            page += "<td class=\"sem-previa\">";
            page += text_catalog_no_own_form;
            page += "</td>";
        }
        // A graphic's own palette replaces the page's default for that depth. The calls run left
        // to right, which puts the 2bpp cell first, and the second is skipped if the first fails.
        if (append_preview(page, graphic, 2, 0, graphic.two_bpp ? *graphic.two_bpp : two_bpp, "2bpp", picture, png,
                           fault) != 0 ||
            append_preview(page, graphic, 4, 0, graphic.four_bpp ? *graphic.four_bpp : four_bpp, "4bpp", picture,
                           png, fault) != 0)
            return 1;
        page += "</tr>\n";
    }
    // The overlay and the table must come before the script, which looks up their elements as soon
    // as it runs.
    page += "</tbody></table>\n<div id=\"ampliada\" hidden><span id=\"ampliada-titulo\"></span>"
            "<img id=\"ampliada-imagem\" alt=\"\"></div>\n<script>";
    page += page_script;
    page += "</script></body></html>\n";
    return 0;
}
