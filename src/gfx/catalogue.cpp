/*
 * Appends the whole page to one string, in document order: style, heading, filter box, a table row
 * for each graphic, the large view and last the script. A row carries its values as visible cells
 * and again as data- attributes, which the script reads: data-chave for the filter, data-registro
 * to find a row, data-arquivo for the large view's title. A preview goes from tile bytes to an
 * indexed picture, then to PNG bytes, then to base64 text inside its img element. The first
 * preview that fails to encode ends the build.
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

// Makes text fit for both element content and quoted attributes, hence the two quote characters.
// It goes byte by byte, which is sound for UTF-8: the bytes of a multi-byte character are all
// above 0x7F and pass unchanged.
void append_escaped(std::string& out, const std::string& text)
{
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
}

// Turns each 3 bytes into 4 characters of 6 bits. A tail is padded with zero bits and '=': the two
// bytes 4D 61 give v = 0x4D6100, indices 19, 22 and 4, so "TWE="; a single byte gives two
// characters and "==".
void append_base64(std::string& out, const std::vector<uint8_t>& bytes)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        // No mask is needed here: v holds 24 bits, so at most 6 are left.
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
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

// Pads to at least six lowercase digits, so 0x1e391 becomes "01e391". The case matters: the script
// lowercases the record asked for in "#ver=" and compares it with this text exactly.
std::string hex6(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06x", value);
    return text;
}

// "1234 (0x4d2)"
std::string size_text(uint64_t value)
{
    char text[48];
    std::snprintf(text, sizeof text, "%llu (0x%llx)", static_cast<unsigned long long>(value),
                  static_cast<unsigned long long>(value));
    return text;
}

// Changes only A to Z, whatever the locale, and so leaves the bytes of multi-byte UTF-8 characters
// intact.
std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Appends one table cell with the graphic drawn at bpp bits a pixel. Encoding comes before any
// text is added, so on failure (1, with fault set) page has no half-written cell. picture and png
// are the caller's work buffers, overwritten by the next preview.
int append_preview(std::string& page, const catalogue_graphic& graphic, int bpp, const palette& colours,
                   indexed_picture& picture, std::vector<uint8_t>& png, std::string& fault)
{
    tile_layout layout;
    layout.bpp = bpp;
    // The division drops bytes that do not fill a last tile. The row is then clamped to 1..16
    // tiles: 5 tiles give a row of 5, 40 tiles a row of 16, and none still a row of 1.
    layout.tiles = graphic.size / tile_bytes(bpp);
    // A small graphic gets no empty cells beside it.
    layout.tiles_per_row = static_cast<int>(
        std::max<size_t>(1, std::min<size_t>(layout.tiles, catalogue_tiles_per_row)));
    tiles_to_picture(graphic.bytes, layout, picture);
    if (encode_indexed_png(picture, bpp, colours, std::string(), preview_compression, png, fault) != 0)
        return 1;
    page += "<td><img class=\"previa\" data-bpp=\"";
    page += std::to_string(bpp);
    page += "\" style=\"width:";
    // Two screen pixels for each picture pixel; the large view goes by the image's natural width
    // instead and ignores this.
    page += std::to_string(picture.width * 2);
    page += "px\" alt=\"";
    // The alt text is also shown: the script puts it after the file name in the large view's
    // title.
    page += std::to_string(bpp);
    page += "bpp\" src=\"data:image/png;base64,";
    append_base64(page, png);
    page += "\"></td>";
    return 0;
}

// max-height with object-fit:cover and object-position:top crops a tall preview to its top part
// instead of squashing it.
const char page_style[] =
    "body{font-family:sans-serif;margin:1em;background:#f4f4f4;color:#222}"
    "table{border-collapse:collapse;background:#fff}"
    "th,td{border:1px solid #ccc;padding:2px 6px;text-align:left;vertical-align:top;font-size:13px}"
    "th{background:#e4e4e4;position:sticky;top:0}"
    "td.numero{font-family:monospace;white-space:nowrap}"
    "img.previa{max-height:128px;object-fit:cover;object-position:top;"
    "image-rendering:pixelated;cursor:zoom-in;background:#888;display:block}"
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
    "var img=r.querySelector('img[data-bpp=\"4\"]');"
    "if(img.complete)open(img);else img.addEventListener('load',function(){open(img);});}});}"
    "})();";

}  // namespace

// Strings from the graphics are escaped on their way in, but the text_ constants are appended as
// they are, so those must already be valid HTML. After a return of 1, page holds the part built so
// far and is not a usable document.
int catalogue_page(const std::vector<catalogue_graphic>& graphics, const palette& two_bpp,
                   const palette& four_bpp, std::string& page, std::string& fault)
{
    page.clear();
    size_t total = 0;
    for (const catalogue_graphic& graphic : graphics)
        total += graphic.size;
    // An estimate that saves reallocations, not a limit: 10 graphics of 2048 bytes reserve 40960 +
    // 6000 + 8192 = 55152 bytes.
    page.reserve(total * 2 + graphics.size() * 600 + 8192);
    page += "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"";
    page += page_charset;
    page += "\"><title>";
    page += text_catalog_title;
    page += "</title><style>";
    page += page_style;
    page += "</style></head>\n<body><h1>";
    page += text_catalog_title;
    // The overload that adds the map searches for the first "</h1>" and inserts after it.
    page += "</h1>\n<p><label>";
    page += text_catalog_filter_label;
    // The span starts empty. The script replaces {n} and {t} in data-modelo with the rows shown
    // and the rows in all, on load and at each change of the filter.
    page += " <input id=\"filtro\" type=\"search\" autocomplete=\"off\"></label> <span id=\"contagem\" data-modelo=\"";
    page += agreeing(graphics.size(), text_catalog_count_template_one, text_catalog_count_template);
    page += "\"></span></p>\n<table id=\"graficos\"><thead><tr>";
    // The order of these heads must match the order of the cells appended for each row below.
    for (const char* head : {text_catalog_file_column, text_catalog_record_column, text_catalog_rom_address_column,
                             text_catalog_unpacked_column, text_catalog_packed_column, "2bpp", "4bpp"}) {
        page += "<th>";
        page += head;
        page += "</th>";
    }
    page += "</tr></thead>\n<tbody>\n";

    // Declared outside the loop so that the same two buffers serve every preview.
    indexed_picture picture;
    std::vector<uint8_t> png;
    for (const catalogue_graphic& graphic : graphics) {
        std::string record = hex6(graphic.record_address);
        // Stays empty when the address is not known, so the filter key gains nothing to match; the
        // visible cell shows text_catalog_unknown instead.
        std::string rom = graphic.has_rom_address ? hex6(graphic.rom_address) : std::string();
        page += "<tr data-arquivo=\"";
        append_escaped(page, graphic.file_name);
        page += "\" data-registro=\"";
        page += record;
        page += "\" data-chave=\"";
        // The filter is a substring search for the lowercased query, so the key must be lowercase
        // too. The spaces keep the end of one field and the start of the next from forming a false
        // match.
        append_escaped(page, lower(graphic.file_name + ' ' + graphic.record_text + ' ' + record + ' ' + rom));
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
        page += "</td>";
        // The 2bpp cell must come first, as in the table head; if it fails, the 4bpp one is not
        // tried.
        if (append_preview(page, graphic, 2, two_bpp, picture, png, fault) != 0 ||
            append_preview(page, graphic, 4, four_bpp, picture, png, fault) != 0)
            return 1;
        page += "</tr>\n";
    }
    page += "</tbody></table>\n<div id=\"ampliada\" hidden><span id=\"ampliada-titulo\"></span>"
            "<img id=\"ampliada-imagem\" alt=\"\"></div>\n<script>";
    // The script looks up the table, the box and the large view as soon as it runs, so it has to
    // follow them in the document.
    page += page_script;
    page += "</script></body></html>\n";
    return 0;
}
