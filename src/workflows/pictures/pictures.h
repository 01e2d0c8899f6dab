// Graphics as pictures, in the working folder: every graphic data.xml lists
// (or the named ones) exported to imagens/grafico_XXXXXX.png, PNGs imported
// back into arquivos/grafico_XXXXXX.bin, and the catalogue page beside
// data.xml. Each returns 0, or 1 with the message through report_failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gfx/tiles.h"
#include "project/graphic_settings.h"

// A picture's form as a job is given it: each part left empty comes from the
// graphic's own settings (graficos.ini), else the defaults (4bpp, 16 tiles a
// row, grey, row 0).
struct picture_form_choice {
    std::optional<int> bpp;
    std::optional<int> tiles_per_row;
    std::optional<picture_palette_choice> palette;  // the source with its file or address; its row is ignored
    std::optional<int> palette_row;
    // Shown as a screen: its tiles through a map (screens.h); tiles_per_row
    // and palette_row do not apply then.
    std::optional<graphic_arrangement> arrangement;
    bool empty() const { return !bpp && !tiles_per_row && !palette && !palette_row && !arrangement; }
};

// The form of the graphic at address: its own settings (own, or the defaults
// when null) with each part that choice gives put in their place.
graphic_settings picture_form(uint32_t address, const graphic_settings* own, const picture_form_choice& choice);

struct picture_export_options {
    picture_form_choice form;
    // The graphics: empty, all; else addresses, file names or ranges of
    // records ("c1e391-c1e3ff", both ends included).
    std::vector<std::string> graphics;
    // Refuse, before writing anything, to write over PNGs that hold other
    // pixels than the graphic files (edits not imported yet); gmtool keeps
    // them unless --force.
    bool keep_edited_pictures = false;
};

struct picture_import_options {
    int bpp = 0;                        // 0: the depth each PNG records (else the graphic's settings)
    std::vector<std::string> graphics;  // empty: every listed graphic that has a PNG
    // A picture with more or fewer rows of tiles than its export gives a
    // graphic of another length (insertion then needs its resize).
    bool resize = false;
    // Screens among the pictures (screens.h): retiled, with room for at most
    // that many tiles (0: the map's 10-bit range).
    bool retile = false;
    size_t room = 0;
    // Graphic files changed since the tool last wrote them (by a tile editor)
    // are replaced only when told (--force, or a Yes).
    bool force = false;
};

struct pictures_report {
    int written = 0;        // files written (also when a write failed after them)
    std::string place;      // the folder or the page written
    std::vector<std::string> edited_files;       // export refused for edits: every such PNG, in data.xml's order
    std::vector<std::string> changed_files;      // import, catalogue refused: files changed since the tool wrote them
    std::vector<std::string> unchecked_colours;  // import: PNGs without the export's record, read by their values
    std::vector<std::string> resized;            // import: PNGs taken with other rows of tiles (resize), as graphic files
    std::vector<std::string> other_rows;         // import refused: every PNG with other rows of tiles (without resize)
    std::vector<std::string> without_preview;    // catalogue: graphic files too large for a preview
    std::vector<std::string> palette_warnings;   // export and catalogue: each palette file's warnings (rounded colours...), whole texts, once each
    // Records graficos.ini has settings for that data.xml does not list
    // ("%06x"): kept in the file, named in a warning.
    std::vector<std::string> unlisted_settings;
    int settings_kept = 0;  // export: graphics whose form given was kept as their settings
    // import, retiled screens: a tile graphic that grew, and from how many whole tiles to how many
    struct grown_tiles {
        std::string path;
        size_t before = 0, after = 0;
    };
    std::vector<grown_tiles> grown;
    int screens = 0;  // import: pictures that were screens
    // export of screens: for each picture with cells whose tile lies outside
    // the tile graphic, "(column, row) tile N" of each
    struct placeholder_cells {
        std::string picture;
        std::vector<std::string> cells;
    };
    std::vector<placeholder_cells> placeholders;
};

// What every job below checks before it writes anything: data.xml is usable,
// each key is one to six hexadecimal digits and each record is listed once,
// the names given are listed, the palette can be had (a ROM read with
// insertion's messages), every input is a regular file that can be read, and
// every output is missing or a replaceable regular file that is neither the
// project's ROM nor one of the job's inputs (links and hard links resolved)
// in a folder that is one. Only then is anything written, each file whole (a
// temporary file, then a rename). Each returns 0, or 1 with the message
// through report_failure.

// Writes one PNG per selected graphic, each in its form (picture_form); never
// writes in arquivos. When options.form gives a part, the form each graphic
// was exported in is kept as its settings in graficos.ini (written last, with
// the PNGs). A graphic whose picture would pass largest_picture_pixels, the
// most import takes, is refused; so, with keep_edited_pictures, are PNGs that
// hold other pixels, and a palette file whose path graficos.ini cannot hold.
int export_pictures(const picture_export_options& options, pictures_report* report);

// Reads and checks every selected PNG, then replaces the graphic files. A PNG
// with the export's record comes back by it, whatever the settings say now.
// One without (its depth options.bpp, else the graphic's settings) keeps the
// existing file's length and bytes past its last whole tile, and its colours
// are matched to the palette of the graphic's settings (the grey ramp when
// they are not all there); it is listed in report->unchecked_colours, as its
// colour order could not be checked.
int import_pictures(const picture_import_options& options, pictures_report* report);

// Writes catalogo.html beside data.xml: each graphic's settings beside it, a
// preview in its own form when it has settings, and previews at 2bpp and 4bpp
// with the palette of its settings, or palette_choice's parts for every
// graphic where given (a graphic too large for them is listed without, and
// named in report->without_preview). Addresses and packed sizes are those
// data.xml records (pos_data, size_data); unpacked sizes are the files'.
// A page changed since the tool wrote it is replaced only with replace_changed.
int write_catalogue(const picture_form_choice& palette_choice, pictures_report* report,
                    bool replace_changed = false);
// The same with one palette and row for every graphic's 2bpp and 4bpp previews.
int write_catalogue(const picture_palette_choice& palette_for_all, pictures_report* report,
                    bool replace_changed = false);

// ---- the settings of each graphic ----

struct listed_settings {
    std::string record;       // "%06x"
    bool has_settings = false;
    graphic_settings form;    // its settings, or the defaults
    bool listed = true;       // data.xml lists the graphic
};

// The settings of the graphics named (as export takes them, and records that
// only graficos.ini has), or of every graphic that has some, in the order of
// their records. Returns 0, or 1 with the failure reported.
int list_picture_settings(const std::vector<std::string>& graphics, std::vector<listed_settings>& list,
                          pictures_report* report);
// Drops the settings of the graphics named (as above) from graficos.ini;
// report->settings_kept counts those that had some. The file is rewritten
// (atomically) only when something was dropped.
int reset_picture_settings(const std::vector<std::string>& graphics, pictures_report* report);

// "4 bpp, 16 tiles por linha, paleta cinza" and the like: a form as the
// catalogue, gmtool settings and the dialog show it.
std::string picture_form_text(const graphic_settings& form);

// The palette of depth bpp for a choice; rom_path serves palette_from_rom
// (read whole; a copier header is skipped by the loading rule: a size that is
// no multiple of 0x8000). Returns 0, or 1 with the failure reported.
int resolve_palette(const picture_palette_choice& choice, int bpp, const std::string& rom_path, palette& out);
