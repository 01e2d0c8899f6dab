// The main dialog's menu bar and status line, platform-neutral: which items
// exist, when each may be used, the options kept while the dialog is open, and
// the jobs the items start (the same workflows gmtool's commands call).
#pragma once

#include <cstdint>
#include <string>

#include "app/dialog_jobs.h"
#include "app/dialog_platform.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

// Menu item ids, apart from the controls' (1000-1004) and the platform's own.
constexpr int menu_save_as = 40001;
constexpr int menu_make_patch = 40002;
constexpr int menu_apply_patch = 40003;
constexpr int menu_rom_info = 40004;
constexpr int menu_exit = 40005;
constexpr int menu_prepare_release = 40006;
constexpr int menu_export_png = 40011;
constexpr int menu_import_png = 40012;
constexpr int menu_open_catalogue = 40013;
constexpr int menu_optimal = 40021;
constexpr int menu_fix_checksum = 40022;
constexpr int menu_only_changed = 40023;
constexpr int menu_keep_backup = 40024;
constexpr int menu_about = 40031;

// What an item needs before it may be used.
enum menu_requirement {
    needs_nothing = 0,
    needs_rom = 1,      // what enables "Descomprimir Gráficos"
    needs_project = 2,  // what enables "Comprimir Gráficos"
};

struct menu_platform;

// One item of the menu bar, the one place it is described: its id and text,
// what it needs, and either the session's option it switches or the job it
// starts. An item of id 0 is a separator.
struct menu_item_layout {
    int id;
    const char* text;
    menu_requirement need;
    bool dialog_session::*option;        // an option item's flag (checked in the menu), or null
    void (*handler)(menu_platform& ui);  // a command item's job, or null
    bool ends_dialog;                    // the job closes the dialog: nothing is refreshed after it
};

// The menu bar as the platform builds it: popups in order, each a run of items.
struct menu_popup_layout {
    const char* text;
    const menu_item_layout* items;
    int count;
};
struct menu_bar_layout {
    const menu_popup_layout* popups;
    int count;
};
menu_bar_layout dialog_menu_bar();

// What the item of id needs (needs_nothing for an id of no item).
menu_requirement menu_item_requirement(int id);


// "Preparar lançamento…" as its small dialog shows and returns it.
struct release_dialog_values {
    std::string name;
    std::string version;
    std::string authors;
    bool with_ips = false;
};

// The save chooser as a menu job asks for it.
struct save_chooser_request {
    const char* title;
    const char* filter_name;
    const char* filter_patterns;
    const char* default_extension;  // without the dot
    std::string initial_folder;     // empty: the platform's choice
    std::string proposed_name;      // the file name the chooser starts with
};

enum box_icon { box_icon_error = 1, box_icon_information = 2 };

// What the menu and the status line need of the platform beyond the dialog's own operations.
struct menu_platform : dialog_platform {
    // Whether control id is enabled now (the dialog's enabling rules decide it).
    virtual bool control_enabled(int id) = 0;
    virtual void enable_menu_item(int id, bool enabled) = 0;
    virtual void check_menu_item(int id, bool checked) = 0;
    // Replaces the status line under the controls (lines separated by '\n').
    virtual void set_status_text(const char* text) = 0;
    // A modal box owned by the dialog, one OK button, with the icon.
    virtual void icon_box(const char* text, const char* caption, box_icon icon) = 0;
    // A modal box whose text the user can select and copy.
    virtual void text_box(const char* text, const char* caption) = 0;
    // The open-file chooser (any path length); false when cancelled. May move the current directory.
    virtual bool choose_open_path(const file_chooser_request& request, std::string& path) = 0;
    // The save chooser, asking before it replaces a file; false when cancelled.
    // May move the current directory.
    virtual bool choose_save_path(const save_chooser_request& request, std::string& path) = 0;
    // The picture options dialog, starting from values; false when cancelled,
    // else values holds what the user chose.
    virtual bool ask_picture_options(picture_dialog_values& values) = 0;
    // The release's name, version, authors and IPS choice, starting from
    // values (the remembered ones); false when cancelled.
    virtual bool ask_release_options(release_dialog_values& values) = 0;
    // Opens the file in the program the user's system gives it (the browser for a page).
    virtual bool open_document(const char* path) = 0;
};


// After dialog_start: a fresh session, the items' states and the status line.
void menu_start(menu_platform& ui);
// After every command: greys the items whose requirement is not met, sets the
// check marks, rewrites the status line.
void menu_refresh(menu_platform& ui);
// A menu command. Returns true for every menu id (handled, whatever the
// outcome; nothing runs while a job runs or when the item is greyed), false
// for any other id.
bool menu_command(menu_platform& ui, int id);

// The status line for the current state: the ROM in use and its copier header,
// then what the last job did.
std::string status_line();


// The proposed name of "Salvar ROM como…": "NAME (traduzida).sfc" for a ROM
// path ".../NAME.ext" (either separator).
std::string translated_rom_name(const std::string& rom_path);
// The picture options turned into export options (no form given when own_settings);
// 1 with error_text set when a value is refused.
int picture_options_from_values(const picture_dialog_values& values, picture_export_options& options);
