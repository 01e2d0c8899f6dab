/*
 * Drives the dialog's buttons and its menu commands without a window, on real files in a scratch
 * folder. A scripted platform answers the choosers, option dialogs and questions from queues and
 * records the boxes, status texts and enabled items it is given. Each test queues its answers
 * first, then sends a command, which goes to the dialog, then to the menu, and ends in a refresh;
 * after that it checks the boxes, the status and the files' bytes. The jobs work on global session
 * and ROM state and on the current directory, so a run resets the globals at both ends and moves
 * into its own working folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/dialog_menu.h"
#include "app/globals.h"
#include "base/messages.h"
#include "base/version.h"
#include "gfx/png_fixtures.h"
#include "gfx/png_image.h"
#include "gfx/screen.h"
#include "patch/checksums.h"
#include "support/synthetic_rom.h"
#include "workflows/pictures/pictures.h"
#include "workflows/releases/patch_files.h"

namespace fs = std::filesystem;

namespace {

// One box as it was shown. Besides the icon values named below, -1 marks a text_box, so a test can
// tell which kind of box the code asked for.
struct shown_box {
    std::string text;
    std::string caption;
    int icon;  // 0: none (the dialog's own boxes), else box_icon
};

// The menu's platform on the real file system: every answer comes from a
// script, and the choosers move the current directory as the real ones may.
struct fake_menu : menu_platform {
    // The state before any start: just the choice of a ROM is enabled. Controls are looked up with
    // at(), so an id that isn't listed here throws instead of being added quietly.
    std::map<int, bool> controls = {{control_select_rom, true}, {control_extract, false},
                                    {control_compress, false},  {control_position, false},
                                    {control_max_size, false}};
    // Read with [], so a control whose text was never set reads as empty.
    std::map<int, std::string> texts;
    // Empty until the menu code reports a state. Tests read the check marks with at(), which
    // throws when an item was never reported.
    std::map<int, bool> items_enabled, items_checked;
    // Holds the latest text only, so figures from one job must be read before the next command
    // replaces them.
    std::string status;
    std::vector<shown_box> boxes;
    // Taken from the front, one for each chooser that opens. The queue must not be empty at that
    // moment, so a test pushes its answers before it sends the command.
    std::deque<std::optional<std::string>> open_answers, save_answers;  // nullopt: cancelled
    std::deque<std::optional<picture_dialog_values>> picture_answers;
    // What the option dialog was offered, copied before the scripted answer replaces it. This is
    // how tests see remembered values.
    std::vector<picture_dialog_values> picture_shown;
    std::deque<std::optional<release_dialog_values>> release_answers;
    std::vector<release_dialog_values> release_shown;
    std::vector<save_chooser_request> save_requests;
    std::vector<std::string> opened;
    bool document_opens = true;
    // Stays -1 until end_dialog is called; closing through the menu gives 0.
    int ended = -1;
    // Counts the calls of run_job, so a test can prove that a refused command started no work.
    int jobs = 0;
    std::function<void()> during_job;  // what the user does while a job runs

    void enable_control(int id, bool on) override { controls.at(id) = on; }
    void set_control_text(int id, const char* text) override { texts[id] = text; }
    void get_control_text(int id, char* text, int capacity) override
    {
        // Cuts the text to capacity - 1 characters and then copies one byte more for the
        // terminator: a capacity of 8 keeps at most 7 characters. The capacity must be at least 1.
        std::string value = texts[id].substr(0, static_cast<size_t>(capacity - 1));
        std::memcpy(text, value.c_str(), value.size() + 1);
    }
    void message_box(const char* text, const char* caption) override { boxes.push_back({text, caption, 0}); }
    std::deque<bool> yes_no_answers;  // empty: Yes
    bool ask_yes_no(const char* text, const char* caption) override
    {
        // Recorded before the answer is looked up, so a question leaves a trace even when the
        // default Yes lets the job go on. An unexpected question therefore shows up in the tests
        // that check for no boxes.
        boxes.push_back({text, caption, 0});
        if (yes_no_answers.empty())
            return true;
        bool yes = yes_no_answers.front();
        yes_no_answers.pop_front();
        return yes;
    }
    bool choose_file(const file_chooser_request&, char* path, int capacity) override
    {
        std::string answer;
        // The dialog's own chooser draws on the same open_answers queue as the menu's, and the
        // request isn't looked at. The path is cut to the caller's buffer.
        if (!choose_open_path({}, answer))
            return false;
        std::snprintf(path, static_cast<size_t>(capacity), "%s", answer.c_str());
        return true;
    }
    bool set_current_directory(const char* path) override
    {
        std::error_code ec;
        // The overload with an error code reports a missing folder as false instead of throwing
        // through the dialog's code.
        fs::current_path(path, ec);
        return !ec;
    }
    bool folder_exists(const char* path) override { return fs::is_directory(path); }
    void end_dialog(int result) override { ended = result; }
    int run_job(const std::function<int()>& job) override
    {
        ++jobs;
        // Runs on the same thread, before the job's own work and while the command that started it
        // is still in progress. That makes it the place to test commands chosen during a job.
        if (during_job)
            during_job();
        return job();
    }

    bool control_enabled(int id) override { return controls.at(id); }
    void enable_menu_item(int id, bool on) override { items_enabled[id] = on; }
    void check_menu_item(int id, bool on) override { items_checked[id] = on; }
    void set_status_text(const char* text) override { status = text; }
    void icon_box(const char* text, const char* caption, box_icon icon) override
    {
        boxes.push_back({text, caption, icon});
    }
    void text_box(const char* text, const char* caption) override { boxes.push_back({text, caption, -1}); }
    bool choose_open_path(const file_chooser_request&, std::string& path) override
    {
        return answer(open_answers, path);
    }
    bool choose_save_path(const save_chooser_request& request, std::string& path) override
    {
        // Kept even when the answer is a cancel, so the proposed name and the filters can be
        // checked without writing a file.
        save_requests.push_back(request);
        return answer(save_answers, path);
    }
    bool ask_picture_options(picture_dialog_values& values) override
    {
        // The offered values are recorded first. A cancel returns false and leaves the caller's
        // values as they were; otherwise the scripted ones replace them whole.
        picture_shown.push_back(values);
        std::optional<picture_dialog_values> given = picture_answers.front();
        picture_answers.pop_front();
        if (!given)
            return false;
        values = *given;
        return true;
    }
    bool ask_release_options(release_dialog_values& values) override
    {
        // Works as ask_picture_options does, with its own queue and record.
        release_shown.push_back(values);
        std::optional<release_dialog_values> given = release_answers.front();
        release_answers.pop_front();
        if (!given)
            return false;
        values = *given;
        return true;
    }
    bool open_document(const char* path) override
    {
        opened.push_back(path);
        // The path is recorded in either case; a test clears document_opens to play a browser that
        // won't start.
        return document_opens;
    }

    // Takes the next answer. A cancel returns before the folder change; a chosen path moves the
    // current directory to its folder, so code that goes on using relative paths must first move
    // back. A failed move is ignored.
    bool answer(std::deque<std::optional<std::string>>& answers, std::string& path)
    {
        std::optional<std::string> given = answers.front();
        answers.pop_front();
        if (!given)
            return false;
        path = *given;
        std::error_code ec;
        fs::current_path(fs::path(*given).parent_path(), ec);
        return true;
    }
    // The ids whose latest reported state is on. Items that were never reported are missing, just
    // like greyed ones.
    std::set<int> enabled_items() const
    {
        std::set<int> on;
        for (const auto& [id, state] : items_enabled)
            if (state)
                on.insert(id);
        return on;
    }
};

// Enabled even with no ROM and no project.
const std::set<int> always_items = {menu_exit, menu_optimal, menu_fix_checksum, menu_keep_backup,
                                     menu_only_changed, menu_about};
// Enabled once there is a project to work on, in addition to the ROM's items.
const std::set<int> project_items = {menu_save_as, menu_make_patch, menu_prepare_release, menu_export_png,
                                     menu_import_png, menu_open_catalogue};
const std::set<int> rom_items = {menu_apply_patch, menu_rom_info};

// A run in a fresh folder: "work" (the working folder) and "roms" beside it.
struct menu_run {
    // Must stay the first member: the two paths below are built from it, and as members are
    // destroyed in reverse order it also goes last.
    scratch_folder root;
    std::string work = (fs::path(root.path) / "work").string();
    std::string roms = (fs::path(root.path) / "roms").string();
    fake_menu ui;

    menu_run()
    {
        // The jobs share global state, so what an earlier test left must go before this run's
        // folders are set. The folders have to exist before the current directory can move into
        // one of them.
        reset_globals();
        fs::create_directory(work);
        fs::create_directory(roms);
        fs::current_path(work);
        working_folder = work;
    }
    // The globals are cleared again so that a later test doesn't find this run's session or ROM.
    ~menu_run() { reset_globals(); }

    void start()
    {
        // The dialog starts first and the menu after it. Calling start again on the same run plays
        // a new opening of the window.
        dialog_start(ui);
        menu_start(ui);
    }
    // What the window does with a command: the dialog's, else the menu's, then the refresh.
    bool command(int id)
    {
        // The menu sees a command only if the dialog didn't take it. The refresh follows in both
        // cases, which is what brings the enabled items, check marks and status up to date.
        bool handled = dialog_command(ui, id) || menu_command(ui, id);
        menu_refresh(ui);
        return handled;
    }
    // Writes into the roms folder beside the working folder, so ROM and project are never in the
    // same place. The same name again overwrites the earlier file.
    std::string rom(const bytes& image, const char* name = "game.sfc")
    {
        std::string path = (fs::path(roms) / name).string();
        write_file(path, image);
        return path;
    }
    // Chooses the synthetic game and extracts it: a project with all 356 graphics.
    std::string extracted_game(const bytes& image = make_game_image())
    {
        start();
        std::string path = rom(image);
        // Queued before the command, because the chooser takes its answer while the command runs.
        ui.open_answers.push_back(path);
        command(control_select_rom);
        command(control_extract);
        // A good extraction shows no box and reports in the status line, so each test that starts
        // here begins with an empty list of boxes.
        EXPECT_TRUE(ui.boxes.empty());
        return path;
    }
    // Expects exactly one box since the last clearing and clears the list, so each step counts
    // just its own boxes. With none shown it returns a marked box, and the test fails without
    // reading an empty list.
    shown_box only_box()
    {
        EXPECT_EQ(ui.boxes.size(), 1u);
        shown_box box = ui.boxes.empty() ? shown_box{"<no box>", "", 0} : ui.boxes.back();
        ui.boxes.clear();
        return box;
    }
    // An absolute path, which stays right even if a chooser has moved the current directory.
    std::string in_work(const char* name) const { return (fs::path(work) / name).string(); }
};

TEST(DialogMenuBar, PopupsItemsAndAccelerators)
{
    // The expected bar. Id 0 with an empty text is a separator, and the position of each row
    // matters as well as its content.
    struct want_popup {
        const char* text;
        std::vector<std::pair<int, std::string>> items;
    } want[] = {
        {"&Arquivo",
         {{menu_save_as, "&Salvar ROM como…"}, {menu_make_patch, "Criar &patch BPS…"},
          {menu_prepare_release, "Preparar &lançamento…"}, {menu_apply_patch, "&Aplicar patch…"}, {menu_rom_info, "&Informações da ROM"}, {0, ""},
          {menu_exit, "Sai&r"}}},
        {"&Imagens", {{menu_export_png, "&Exportar PNG"}, {menu_import_png, "&Importar PNG"}, {0, ""},
                      {menu_open_catalogue, "Abrir &catálogo"}}},
        {"&Opções",
         {{menu_optimal, "Compressão ó&tima"}, {menu_fix_checksum, "Corrigir &checksum"},
          {menu_keep_backup, "Manter cópia de &segurança"}, {menu_only_changed, "Inserir só o que &mudou"}}},
        {"Aj&uda", {{menu_about, "&Sobre"}}},
    };
    menu_bar_layout bar = dialog_menu_bar();
    // Stops here on another count, since the loop indexes the expected table by the bar's own
    // count and would otherwise run past its end.
    ASSERT_EQ(bar.count, 4);
    for (int p = 0; p < bar.count; ++p) {
        SCOPED_TRACE(want[p].text);
        EXPECT_STREQ(bar.popups[p].text, want[p].text);
        std::vector<std::pair<int, std::string>> items;
        for (int i = 0; i < bar.popups[p].count; ++i) {
            const menu_item_layout& item = bar.popups[p].items[i];
            // A string is built from the item's text, so a separator needs an empty text and not a
            // null pointer.
            items.emplace_back(item.id, item.text);
            // Each item does one thing: a separator nothing, an option switches its flag, a command runs its job.
            const int roles = (item.option != nullptr) + (item.handler != nullptr);
            EXPECT_EQ(roles, item.id == 0 ? 0 : 1) << item.id;
            // Asking by id must give the same requirement as the table entry, or an item could be
            // greyed by one rule and run by another.
            EXPECT_EQ(menu_item_requirement(item.id), item.need) << item.id;
        }
        EXPECT_EQ(items, want[p].items);
    }
}

TEST(DialogMenuBar, ItemsFollowTheDialogsEnablingRules)
{
    // Each state adds to the one before: 6 items always, 8 with a ROM, 14 with a project.
    std::set<int> with_rom = always_items;
    with_rom.insert(rom_items.begin(), rom_items.end());
    std::set<int> with_project = with_rom;
    with_project.insert(project_items.begin(), project_items.end());
    // The flags say what is set up: a data.xml before the start, a ROM chosen after it, and the
    // arquivos folder. A ROM alone isn't enough for the project's items; the folder must be there
    // too.
    struct row {
        const char* name;
        bool project, rom, arquivos;
        std::set<int> enabled;
    } rows[] = {
        {"fresh run", false, false, false, always_items},
        {"ROM accepted, no arquivos", false, true, false, with_rom},
        {"ROM accepted, arquivos present", false, true, true, with_project},
        {"project at start", true, false, false, with_project},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new run for each row, so no row inherits the session of the one before. The relative
        // paths below depend on its constructor having moved into the working folder.
        menu_run run;
        if (r.arquivos)
            fs::create_directory("arquivos");
        // The ROM named here is never written. The items still become enabled, since they follow
        // the project that was read and not a loaded ROM.
        if (r.project)
            write_text("data.xml", "<game path=\"" + run.roms + "/game.sfc\"></game>");
        run.start();
        if (r.rom) {
            run.ui.open_answers.push_back(run.rom(make_image(0x20000)));
            run.command(control_select_rom);
        }
        EXPECT_EQ(run.ui.enabled_items(), r.enabled);
        // A greyed item that reaches the dialog anyway does nothing.
        std::set<int> needing = project_items;
        needing.insert(rom_items.begin(), rom_items.end());
        for (int id : needing) {
            if (r.enabled.count(id))
                continue;
            // The command still counts as handled, but no box, chooser, option dialog or job may
            // follow from it.
            EXPECT_TRUE(run.command(id));
            EXPECT_TRUE(run.ui.boxes.empty());
            EXPECT_TRUE(run.ui.save_requests.empty() && run.ui.picture_shown.empty());
            EXPECT_EQ(run.ui.jobs, 0);
        }
    }
    // A refused choice of ROM leaves the project's items as they were, as it
    // leaves the buttons.
    menu_run run;
    fs::create_directory("arquivos");
    run.start();
    run.ui.open_answers.push_back(run.rom(make_image(0x20000)));
    run.command(control_select_rom);
    // Confirms the full set first; without it the comparison after the refused ROM would prove
    // nothing.
    ASSERT_EQ(run.ui.enabled_items(), with_project);
    // Its internal title is another one, so this ROM is refused while the first stays in use.
    run.ui.open_answers.push_back(run.rom(make_image(0x20000, "OTHER GAME"), "other.sfc"));
    run.command(control_select_rom);
    EXPECT_EQ(run.ui.enabled_items(), with_project);
}

TEST(DialogMenuOptions, CheckedWhileTheDialogIsOpenAndFreshAtTheNextStart)
{
    menu_run run;
    run.start();
    EXPECT_FALSE(run.ui.items_checked.at(menu_optimal));
    EXPECT_FALSE(run.ui.items_checked.at(menu_fix_checksum));
    EXPECT_TRUE(run.command(menu_optimal));
    EXPECT_TRUE(run.command(menu_fix_checksum));
    // The second choice takes the mark off and the one further down sets it again, so the flag
    // goes on, off, on.
    EXPECT_TRUE(run.command(menu_fix_checksum));
    EXPECT_TRUE(run.ui.items_checked.at(menu_optimal));
    EXPECT_FALSE(run.ui.items_checked.at(menu_fix_checksum));
    EXPECT_TRUE(run.command(menu_fix_checksum));
    EXPECT_TRUE(session.optimal && session.fix_checksum);
    EXPECT_TRUE(run.ui.boxes.empty());

    // A second start on the same run: both options were on and must come back unchecked, so they
    // aren't carried from one opening to the next.
    run.start();
    EXPECT_FALSE(run.ui.items_checked.at(menu_optimal));
    EXPECT_FALSE(run.ui.items_checked.at(menu_fix_checksum));
}

TEST(DialogMenuOptions, TheButtonsInsertionTakesThem)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    bytes original = read_file(rom_path);
    // Set through the menu but used by the dialog's own insertion button, which shows that both
    // share one session.
    run.command(menu_fix_checksum);
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    bytes patched = read_file(rom_path);
    // Complement at 0xFFDC and checksum at 0xFFDE, two bytes each with the low byte first. A valid
    // pair has opposite bits, so their exclusive or is FFFF.
    uint32_t checksum = get_le(patched, 0xFFDE, 2), complement = get_le(patched, 0xFFDC, 2);
    EXPECT_EQ(checksum ^ complement, 0xFFFFu);
    // Without this the test could pass on a ROM whose checksum nobody had touched.
    EXPECT_NE(get_le(original, 0xFFDE, 2), checksum);

    // Optimal packing never takes more room than the dialog's usual packing.
    auto used = [&] {
        unsigned hex = 0, dec = 0;
        size_t at = run.ui.status.find("usados ");
        EXPECT_NE(at, std::string::npos) << run.ui.status;
        // The status gives the same figure in hexadecimal and then in decimal; both are read, and
        // they must agree.
        std::sscanf(run.ui.status.c_str() + at, "usados %x (%u)", &hex, &dec);
        EXPECT_EQ(hex, dec);
        return hex;
    };
    // Read now, because the next insertion replaces the status text.
    unsigned fast = used();
    run.command(menu_optimal);
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    EXPECT_LE(used(), fast);
    EXPECT_EQ(run.ui.jobs, 3);  // extraction and two insertions, each as a long job
}

TEST(DialogMenuOptions, BackupCheckedAtStartAndLeftOutWhenUnchecked)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    // Unlike the other options in this menu, this one starts checked.
    EXPECT_TRUE(run.ui.items_checked.at(menu_keep_backup));
    const bytes original = read_file(rom_path);
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    // The backup holds the bytes from before the insertion, not the new ones.
    EXPECT_EQ(read_file(rom_path + ".bak"), original);

    // The first insertion made this file. It must go, or its absence after the second insertion
    // couldn't be tested.
    fs::remove(rom_path + ".bak");
    run.command(menu_keep_backup);
    EXPECT_FALSE(run.ui.items_checked.at(menu_keep_backup));
    bytes edited = read_file(run.in_work("arquivos/grafico_c1e391.bin"));
    edited[0] ^= 0x01;  // something to write
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), edited);
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    EXPECT_FALSE(fs::exists(rom_path + ".bak"));
}

TEST(DialogMenuOptions, OnlyChangedLeavesEveryOtherByteAsItWas)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    const bytes original = read_file(rom_path);
    // Off by default, so the usual insertion lays all the graphics again.
    EXPECT_FALSE(run.ui.items_checked.at(menu_only_changed));
    // One graphic edited, its length kept.
    std::set<fs::path> files(fs::directory_iterator(run.in_work("arquivos")), fs::directory_iterator());
    ASSERT_FALSE(files.empty());
    // The set sorts the paths, so this is the first by name, whatever order the folder is listed
    // in.
    const fs::path edited = *files.begin();
    bytes graphic = read_file(edited.string());
    ASSERT_FALSE(graphic.empty());
    // An exclusive or with a value other than zero always changes the byte, and the length stays
    // as the record declares it.
    graphic[0] = static_cast<uint8_t>(graphic[0] ^ 0x5A);
    write_file(edited.string(), graphic);

    struct row {
        bool only_changed;
        bool few_bytes_change;
    } rows[] = {{true, true}, {false, false}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.only_changed);
        // Both rows start from the same bytes; otherwise the second would be compared with a ROM
        // the first had already changed.
        write_file(rom_path, original);
        // The command switches the option rather than setting it, so it is sent only when the
        // present state isn't the wanted one.
        if (run.ui.items_checked.at(menu_only_changed) != r.only_changed)
            run.command(menu_only_changed);
        run.command(control_compress);
        EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
        const bytes patched = read_file(rom_path);
        ASSERT_EQ(patched.size(), original.size());
        size_t differing = 0;
        for (size_t i = 0; i < patched.size(); ++i)
            differing += patched[i] != original[i];
        EXPECT_GT(differing, 0u);
        // The one graphic's stream and its pointer, against every stream laid again.
        EXPECT_EQ(differing <= graphic.size() + 3, r.few_bytes_change) << differing;
    }
}

TEST(DialogMenuStatus, RomHeaderAndWhatTheLastJobDid)
{
    menu_run run;
    run.start();
    EXPECT_EQ(run.ui.status, "Nenhuma ROM escolhida.");

    struct row {
        bytes image;
        const char* name;
        const char* want;
    } rows[] = {
        {make_image(0x20000), "plain.sfc", "ROM: plain.sfc (sem cabeçalho de copiadora)"},
        {with_copier_header(make_image(0x20000)), "copier.smc", "ROM: copier.smc (com cabeçalho de copiadora)"},
        {[] {
             bytes odd = with_copier_header(make_image(0x20000));
             // 0x20100 bytes are four whole banks of 0x8000 and 0x100 more, the 256 bytes that the
             // expected text speaks of.
             odd.resize(0x20100);
             return odd;
         }(),
         "odd.smc",
         "ROM: odd.smc (tamanho fora do padrão: sobram 256 bytes além de bancos inteiros de 32 KiB; lida com "
         "cabeçalho de copiadora)"},
    };
    // All three go through the same run, so each choice also has to replace the status of the one
    // before.
    for (const row& r : rows) {
        run.ui.open_answers.push_back(run.rom(r.image, r.name));
        run.command(control_select_rom);
        EXPECT_EQ(run.ui.status, r.want);
    }

    // A project read at start-up names its ROM, which is not loaded: the size tells the header.
    struct start_row {
        const char* file;  // nullptr: the recorded ROM is gone
        const char* want;
    } start_rows[] = {
        {"copier.smc", "ROM: copier.smc (com cabeçalho de copiadora)"},
        {nullptr, "ROM: gone.sfc (não lida)"},
    };
    for (const start_row& r : start_rows) {
        menu_run again;
        // The first path lies in the outer run's folder, which still exists at this point. The
        // second lies in the new run's folder, where no such file was written.
        std::string path = r.file ? (fs::path(run.roms) / r.file).string() : again.roms + "/gone.sfc";
        write_text("data.xml", "<game path=\"" + path + "\"></game>");
        again.start();
        EXPECT_EQ(again.ui.status, r.want);
        // The status about the header must come without the ROM being loaded.
        EXPECT_EQ(snes_rom.data, nullptr);
    }
}

TEST(DialogMenuStatus, ExtractionAndInsertionFigures)
{
    menu_run run;
    run.extracted_game();
    const std::string arquivos = run.in_work("arquivos");
    // Two lines: the ROM in use, and below it what the last job did. Later checks cut at the first
    // line feed to look at the job alone.
    EXPECT_EQ(run.ui.status,
              "ROM: game.sfc (sem cabeçalho de copiadora)\n356 gráficos gravados em " + arquivos + ".");

    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    unsigned used_hex = 0, used = 0, max_hex = 0, max = 0, left_hex = 0, left = 0;
    std::string job = run.ui.status.substr(run.ui.status.find('\n') + 1);
    // Six numbers, each amount in hexadecimal and in decimal. Fewer conversions mean the wording
    // changed, and the comparisons below would then read zeros.
    ASSERT_EQ(std::sscanf(job.c_str(), "Inseridos em game.sfc: usados %x (%u) de %x (%u) bytes, sobram %x (%u).",
                          &used_hex, &used, &max_hex, &max, &left_hex, &left),
              6)
        << job;
    EXPECT_EQ(used_hex, used);
    EXPECT_EQ(max_hex, max);
    EXPECT_EQ(left_hex, left);
    // 0x10CC8A is 1100938 bytes, the limit that a new project's data.xml holds.
    EXPECT_EQ(max, 0x10CC8Au);
    EXPECT_EQ(used + left, max);
    EXPECT_GT(used, 0u);

    // Data that does not fit: the shared box as specified, and the status says by how much.
    std::string project = read_text("data.xml");
    // 21 is the length of the attribute's name with its equals sign and opening quote, so the
    // position lands on the first digit of the value.
    size_t at = project.find("max_compressed_size=\"") + 21;
    // Replaces the digits up to the closing quote. The value is hexadecimal, so 10 leaves 16 bytes
    // of room, and the shortfall expected below is the space used less 0x10.
    project.replace(at, project.find('"', at) - at, "10");
    write_text("data.xml", project);
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Compressão insuficiente.");
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              formatted("Não coube: faltam %x (%u) bytes.", used - 0x10, used - 0x10));
}

TEST(DialogMenuSaveAs, ProposesTheTranslatedNameAndLeavesTheRomAsItWas)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    bytes original = read_file(rom_path);

    // A cancelled chooser still records its request, so the proposal can be checked with nothing
    // written.
    run.ui.save_answers.push_back(std::nullopt);
    run.command(menu_save_as);
    ASSERT_EQ(run.ui.save_requests.size(), 1u);
    const save_chooser_request& request = run.ui.save_requests[0];
    EXPECT_EQ(request.proposed_name, "game (traduzida).sfc");
    EXPECT_EQ(fs::path(request.initial_folder), fs::path(run.roms));
    EXPECT_STREQ(request.title, "Salvar ROM como");
    EXPECT_STREQ(request.filter_name, "SNES ROM (*.smc,*.sfc)");
    EXPECT_STREQ(request.filter_patterns, "*.smc;*.sfc");
    EXPECT_STREQ(request.default_extension, "sfc");
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_TRUE(fs::equivalent(fs::current_path(), run.work));

    std::string output = (fs::path(run.roms) / "game (traduzida).sfc").string();
    run.ui.save_answers.push_back(output);
    run.command(menu_save_as);
    shown_box box = run.only_box();
    EXPECT_EQ(box.text, "Arquivos comprimidos com sucesso!");
    EXPECT_EQ(box.caption, "Atenção!");
    EXPECT_EQ(box.icon, 0);
    EXPECT_EQ(read_file(rom_path), original);
    bytes written = read_file(output);
    ASSERT_EQ(written.size(), original.size());
    // The first three bytes of the record c1e391, read at file offset 0x01E391. The value 0x580000
    // is the insertion position 0x180000 with 0x400000 added, so this graphic was laid at the very
    // start of the data area.
    EXPECT_EQ(get_le(written, 0x01E391, 3), 0x580000u);
    EXPECT_NE(run.ui.status.find("Inseridos em game (traduzida).sfc: usados "), std::string::npos);
    // The chooser moved the current directory to the roms folder, and the command must have moved
    // it back. Relative paths such as data.xml depend on that.
    EXPECT_TRUE(fs::equivalent(fs::current_path(), run.work));

    // The ROM itself as the new file: refused with the error icon, nothing written.
    run.ui.save_answers.push_back(rom_path);
    run.command(menu_save_as);
    box = run.only_box();
    // The same path stands twice: once as the output and once as the source.
    EXPECT_EQ(box.text, "O arquivo de saída [" + rom_path + "] é a própria ROM de origem [" + rom_path + "].");
    EXPECT_EQ(box.caption, "Atenção!");
    EXPECT_EQ(box.icon, box_icon_error);
    EXPECT_EQ(read_file(rom_path), original);
}

TEST(DialogMenuPatches, MakeApplyAndTheRomsFacts)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    const bytes original = read_file(rom_path);

    // "Criar patch BPS…": the insertion as a patch; the ROM stays as it was.
    const std::string patch = (fs::path(run.roms) / "game.bps").string();
    run.ui.save_answers.push_back(patch);
    run.command(menu_make_patch);
    ASSERT_EQ(run.ui.save_requests.size(), 1u);
    EXPECT_EQ(run.ui.save_requests[0].proposed_name, "game.bps");
    EXPECT_STREQ(run.ui.save_requests[0].filter_name, "Patch BPS (*.bps)");
    EXPECT_STREQ(run.ui.save_requests[0].filter_patterns, "*.bps");
    EXPECT_STREQ(run.ui.save_requests[0].default_extension, "bps");
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    // The insertion goes into the patch alone, so the ROM keeps its bytes and no backup is made
    // either.
    EXPECT_EQ(read_file(rom_path), original);
    EXPECT_FALSE(fs::exists(rom_path + ".bak"));
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              formatted("Patch BPS gravado em game.bps (%llu bytes), a partir da ROM original; a ROM não foi alterada.",
                        static_cast<unsigned long long>(fs::file_size(patch))));

    // "Aplicar patch…" on the ROM in use gives what "Salvar ROM como…" writes.
    const std::string saved = (fs::path(run.roms) / "saved.sfc").string();
    // Writes the same insertion as a whole ROM, to compare with the result of applying the patch.
    run.ui.save_answers.push_back(saved);
    run.command(menu_save_as);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    // The name proposed for a patched ROM is the ROM's stem with the patch's stem in brackets;
    // here both happen to be game.
    const std::string applied = (fs::path(run.roms) / "game (game).sfc").string();
    // This command opens two choosers: the patch to read first, then the ROM to write.
    run.ui.open_answers.push_back(patch);
    run.ui.save_answers.push_back(applied);
    run.command(menu_apply_patch);
    EXPECT_TRUE(run.ui.boxes.empty()) << run.ui.boxes[0].text;
    EXPECT_EQ(run.ui.save_requests.back().proposed_name, "game (game).sfc");
    // Two separate paths to the same bytes: inserting straight into a new file, and applying the
    // patch to the untouched ROM.
    EXPECT_EQ(read_file(applied), read_file(saved));
    EXPECT_EQ(read_file(rom_path), original);
    EXPECT_EQ(run.ui.status.find("\nPatch aplicado: game (game).sfc gravada ("), run.ui.status.find('\n'))
        << run.ui.status;
    EXPECT_TRUE(fs::equivalent(fs::current_path(), run.work));

    // Cancelled at either chooser: nothing written.
    for (bool at_patch : {true, false}) {
        const std::string none = (fs::path(run.roms) / "none.sfc").string();
        run.ui.open_answers.push_back(at_patch ? std::nullopt : std::optional<std::string>(patch));
        // When the patch chooser is cancelled no save answer is queued, as the second chooser must
        // not open at all.
        if (!at_patch)
            run.ui.save_answers.push_back(std::nullopt);
        run.command(menu_apply_patch);
        EXPECT_TRUE(run.ui.boxes.empty());
        EXPECT_FALSE(fs::exists(none));
    }

    // A damaged patch: its message with the error icon, nothing written.
    write_text(patch, "BPS1 damaged");
    run.ui.open_answers.push_back(patch);
    // The output is chosen before the patch turns out to be damaged, so the test can check that no
    // file was left under that name.
    run.ui.save_answers.push_back((fs::path(run.roms) / "bad.sfc").string());
    run.command(menu_apply_patch);
    shown_box box = run.only_box();
    EXPECT_EQ(box.icon, box_icon_error);
    EXPECT_NE(box.text, "");
    EXPECT_FALSE(fs::exists(fs::path(run.roms) / "bad.sfc"));

    // "Informações da ROM": what gmtool info shows, in the box to copy from.
    run.command(menu_rom_info);
    box = run.only_box();
    EXPECT_EQ(box.icon, -1);
    EXPECT_EQ(box.caption, "Informações da ROM");
    rom_info_report info;
    // The same facts taken straight from the file, so the box is compared with values that didn't
    // pass through the menu.
    ASSERT_EQ(describe_rom_file(rom_path.c_str(), info), 0);
    // The search tells capitals apart, so it stops at the heading of the image digests and not at
    // the word imagem in the size line.
    EXPECT_EQ(box.text.substr(0, box.text.find("Imagem")),
              "Título interno: GRENDIX&MOLTA\nCabeçalho de copiadora: não\n" +
                  formatted("Tamanho: arquivo %llu bytes, imagem %llu bytes (%llu Mbit)\n",
                            static_cast<unsigned long long>(original.size()),
                            static_cast<unsigned long long>(original.size()),
                            static_cast<unsigned long long>(original.size() * 8 / (1024 * 1024))));
    EXPECT_NE(box.text.find(formatted("Imagem (sem cabeçalho de copiadora):\n  CRC32   %08X\n", info.image.crc32)),
              std::string::npos)
        << box.text;
    EXPECT_NE(box.text.find("Soma de verificação interna: "), std::string::npos);
}

// "Preparar lançamento…": the small dialog starts from what the project
// remembers; a folder with other files is written only after a Yes.
TEST(DialogMenuRelease, PreparesTheReleaseAskingBeforeAFolderWithOtherFiles)
{
    menu_run run;
    std::string rom_path = run.extracted_game();
    const bytes original = read_file(rom_path);
    bytes edited = read_file(run.in_work("arquivos/grafico_c1e391.bin"));
    ASSERT_FALSE(edited.empty());
    // One byte is changed and the length kept.
    edited[0] ^= 0x3C;  // inside the size the record declares, so the game sees it
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), edited);

    // Cancelled: nothing written.
    run.ui.release_answers.push_back(std::nullopt);
    run.command(menu_prepare_release);
    EXPECT_TRUE(run.ui.boxes.empty());
    // lancamento.txt is where the project remembers the release's name, so a cancel must not
    // create it.
    EXPECT_FALSE(fs::exists(run.in_work("lancamento.txt")));

    // A name missing: the job's message with the error icon.
    run.ui.release_answers.push_back(release_dialog_values{"", "1.0", "", false});
    run.command(menu_prepare_release);
    shown_box refused = run.only_box();
    EXPECT_EQ(refused.text, "Falta o nome do lançamento: informe --name NOME (fica lembrado no projeto, em lancamento.txt).");
    EXPECT_EQ(refused.icon, box_icon_error);

    // The values are name, version, authors and whether to write an IPS patch too. With the last
    // one true the folder gets an .ips beside the .bps.
    run.ui.release_answers.push_back(release_dialog_values{"Grendix & Molta", "1.0", "Ana", true});
    run.command(menu_prepare_release);
    // Folder and files are named from the release's name, the language mark and the version with a
    // v before it.
    const std::string stem = "Grendix & Molta (PT-BR) v1.0";
    shown_box done = run.only_box();
    EXPECT_EQ(done.caption, "Preparar lançamento");
    EXPECT_EQ(done.icon, box_icon_information);
    // Compared only up to the clean ROM's digests.
    EXPECT_EQ(done.text.substr(0, done.text.find("\n\nROM limpa: CRC32 ")),
              "Lançamento gravado na pasta [" + stem + "]:\n" + stem + ".bps\n" + stem + ".ips\nLEIAME.txt\n" + stem +
                  ".html");
    EXPECT_EQ(names_in_folder(run.in_work(stem.c_str())),
              (std::vector<std::string>{stem + ".bps", stem + ".html", stem + ".ips", "LEIAME.txt"}));
    EXPECT_EQ(read_file(rom_path), original);
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1), "Lançamento gravado em " + stem + ".");

    // Again: the remembered values are offered; a folder with another file asks, No writes nothing.
    write_text(run.in_work((stem + "/notas.txt").c_str()), "minhas");
    // Kept so that the answer No can be shown to leave the patch as it was.
    const bytes bps = read_file(run.in_work((stem + "/" + stem + ".bps").c_str()));
    // This time without the IPS patch, so the .ips from the first release now counts as a file
    // that isn't part of this one.
    run.ui.release_answers.push_back(release_dialog_values{"Grendix & Molta", "1.0", "Ana", false});
    run.ui.yes_no_answers.push_back(false);
    run.command(menu_prepare_release);
    // One each for the cancel, the missing name, the first release and this one. A refused release
    // isn't asked for again within the same command, unlike a refused picture export.
    ASSERT_EQ(run.ui.release_shown.size(), 4u);
    EXPECT_EQ(run.ui.release_shown.back().name, "Grendix & Molta");
    EXPECT_EQ(run.ui.release_shown.back().version, "1.0");
    EXPECT_EQ(run.ui.release_shown.back().authors, "Ana");
    // Three files are named: the .ips that is no longer wanted, the added notas.txt, and
    // LEIAME.txt, whose content would change. The .bps and the page aren't named, since they would
    // come out the same.
    EXPECT_EQ(run.only_box().text,
              "A pasta [" + stem + "] já tem 3 arquivos que não são deste lançamento ou que mudaram: " + stem +
                  ".ips, LEIAME.txt, notas.txt.\nGravar o lançamento assim mesmo? Os que não têm o nome de um dos novos ficam "
                  "como estão.");
    EXPECT_EQ(read_file(run.in_work((stem + "/" + stem + ".bps").c_str())), bps);
    EXPECT_TRUE(fs::exists(run.in_work((stem + "/" + stem + ".ips").c_str())));
    // Yes writes the release and leaves the other files.
    run.ui.release_answers.push_back(release_dialog_values{"Grendix & Molta", "1.0", "Ana", false});
    // The queue of answers is empty again, so the question gets the default Yes.
    run.command(menu_prepare_release);
    // The question and then the report of success.
    ASSERT_EQ(run.ui.boxes.size(), 2u);
    EXPECT_EQ(run.ui.boxes.back().icon, box_icon_information);
    EXPECT_EQ(read_text(run.in_work((stem + "/notas.txt").c_str())), "minhas");
}

// A translator's rounds in the dialog: three insertions in place, then
// "Criar patch BPS…", which starts from the clean ROM whatever the ROM became.
TEST(DialogMenuPatches, AfterThreeInsertionsThePatchStartsFromTheCleanRom)
{
    menu_run run;
    const std::string rom_path = run.extracted_game();
    const bytes clean = read_file(rom_path);
    // Empty at first, so the first round compares with nothing; from the second on, each insertion
    // must differ from the ROM the one before left.
    bytes rom;
    for (const char* key : {"c1e396", "c1e3a5", "c1e9ae"}) {
        const std::string graphic = run.in_work(("arquivos/grafico_" + std::string(key) + ".bin").c_str());
        bytes edited = read_file(graphic);
        // Changes each byte but not the length, so the declared sizes still hold.
        for (uint8_t& b : edited)
            b = static_cast<uint8_t>(b ^ 0x3C);
        write_file(graphic, edited);
        // Inserts into the ROM in place, so the edits add up and the ROM moves further from the
        // clean one with each round.
        run.command(control_compress);
        EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
        EXPECT_NE(read_file(rom_path), rom);
        rom = read_file(rom_path);
    }
    EXPECT_NE(run.ui.status.find("\nPosição 180000 (data.xml), máximo 10cc8a (data.xml)."), std::string::npos)
        << run.ui.status;

    // Once more with nothing edited: nothing is written, the backup neither.
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
    // Two days back, so that even a rewrite with the same bytes would show as a new time, however
    // coarse the file system's clock is.
    fs::last_write_time(rom_path, long_ago);
    fs::last_write_time(rom_path + ".bak", long_ago);
    // Read back instead of compared with the value that was set, which may have been rounded when
    // it was stored.
    const auto rom_time = fs::last_write_time(rom_path);  // as the file system keeps it (Windows: 100 ns steps)
    const auto backup_time = fs::last_write_time(rom_path + ".bak");
    const bytes backup = read_file(rom_path + ".bak");
    run.command(control_compress);
    EXPECT_EQ(run.only_box().text, "Nada mudou: a ROM " + rom_path + " já tem esses bytes; nada foi gravado.");
    EXPECT_EQ(read_file(rom_path), rom);
    EXPECT_EQ(read_file(rom_path + ".bak"), backup);
    EXPECT_EQ(fs::last_write_time(rom_path), rom_time);
    EXPECT_EQ(fs::last_write_time(rom_path + ".bak"), backup_time);
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "Nada mudou: a ROM game.sfc já tem esses bytes; nada foi gravado.\n"
              "Posição 180000 (data.xml), máximo 10cc8a (data.xml).");

    const std::string patch = (fs::path(run.roms) / "game.bps").string();
    run.ui.save_answers.push_back(patch);
    run.command(menu_make_patch);
    EXPECT_EQ(run.only_box().text, "Arquivos comprimidos com sucesso!");
    const std::string fresh = (fs::path(run.roms) / "fresh.sfc").string();
    // A new copy of the first bytes. The patch must apply to this one and not to the ROM as three
    // insertions left it.
    write_file(fresh, clean);
    const std::string third = (fs::path(run.roms) / "third.sfc").string();
    ASSERT_EQ(apply_patch_file(patch.c_str(), fresh.c_str(), third.c_str(), nullptr), 0) << error_text;
    // One patch carries all three rounds.
    EXPECT_EQ(read_file(third), rom);

    // The clean ROM's copy deleted, the backup no longer clean: refused, naming what the clean ROM is.
    const std::string copy =
        run.in_work(formatted("rom_original_%08x.sfc", crc32_of(clean.data(), clean.size())).c_str());
    // The result matters: removing a file that isn't there gives false, so this also proves that
    // the project kept its clean copy under this name, with the CRC32 in it.
    ASSERT_TRUE(fs::remove(copy));
    // The earlier patch has to go, or the check below that none was written would find it.
    fs::remove(patch);
    run.ui.save_answers.push_back(patch);
    run.command(menu_make_patch);
    shown_box box = run.only_box();
    EXPECT_EQ(box.icon, box_icon_error);
    // The refusal gives the size and CRC32 to look for and the three places that were searched:
    // the project's copy, the ROM and its backup.
    EXPECT_EQ(box.text, formatted("A ROM original do projeto não foi encontrada: a imagem dela tem %llu bytes e CRC32 "
                                  "%08X (sem cabeçalho de copiadora), e não está em [%s], [%s] e [%s.bak]. Nada foi "
                                  "gravado.",
                                  static_cast<unsigned long long>(clean.size()), crc32_of(clean.data(), clean.size()), copy.c_str(), rom_path.c_str(),
                                  rom_path.c_str()));
    EXPECT_FALSE(fs::exists(patch));
    EXPECT_EQ(read_file(rom_path), rom);
}

TEST(DialogMenuSaveAs, TranslatedNames)
{
    // Only the last extension is dropped, and the result is always .sfc. A backslash ends a folder
    // name as a slash does, a dot in a folder's name is no extension, and a name that merely
    // starts with a dot is kept whole.
    struct row {
        const char* path;
        const char* want;
    } rows[] = {
        {"C:\\hack\\Grendix.smc", "Grendix (traduzida).sfc"},
        {"/home/u/rom.v1.sfc", "rom.v1 (traduzida).sfc"},
        {"semextensao", "semextensao (traduzida).sfc"},
        {"/a.b/.oculta", ".oculta (traduzida).sfc"},
    };
    for (const row& r : rows)
        EXPECT_EQ(translated_rom_name(r.path), r.want) << r.path;
}

TEST(DialogMenuPictures, ExportAskThenWriteEveryGraphic)
{
    menu_run run;
    run.extracted_game();

    run.ui.picture_answers.push_back(std::nullopt);
    run.command(menu_export_png);
    ASSERT_EQ(run.ui.picture_shown.size(), 1u);
    EXPECT_EQ(run.ui.picture_shown[0].bpp, 4);
    EXPECT_EQ(run.ui.picture_shown[0].width, "16");
    EXPECT_EQ(run.ui.picture_shown[0].palette, palette_grey);
    EXPECT_EQ(run.ui.picture_shown[0].palette_row, "0");
    // The folder too is made only after the options are accepted.
    EXPECT_FALSE(fs::exists("imagens"));
    EXPECT_TRUE(run.ui.boxes.empty());

    // A refused value: the error box, then the options again with what was typed.
    picture_dialog_values typed;
    // With each graphic's own settings off, the fields below are read, which is what lets the
    // wrong width be noticed.
    typed.own_settings = false;
    typed.bpp = 2;
    typed.width = "0";
    typed.palette = palette_from_rom;
    typed.palette_address = "c00000";
    picture_dialog_values mended = typed;
    // The blanks around the number are accepted, and the text is remembered as it was typed.
    mended.width = " 8 ";
    // One command uses both answers: the first is refused, so the options open again at once.
    run.ui.picture_answers.push_back(typed);
    run.ui.picture_answers.push_back(mended);
    run.command(menu_export_png);
    shown_box box = run.only_box();
    EXPECT_EQ(box.text, "Largura inválida: [0] (de 1 a 256 tiles).");
    EXPECT_EQ(box.icon, box_icon_error);
    // One from the cancelled export and two from this one. The third opened with the refused width
    // still in its field.
    ASSERT_EQ(run.ui.picture_shown.size(), 3u);
    EXPECT_EQ(run.ui.picture_shown[2].width, "0");
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "356 imagens gravadas em " + run.in_work("imagens") + ".");
    // The first and the last record of the table, so both ends of the export are covered.
    EXPECT_TRUE(file_exists(run.in_work("imagens/grafico_c1e391.png")));
    EXPECT_TRUE(file_exists(run.in_work("imagens/grafico_c1ea80.png")));

    // The next export starts from the last choice.
    run.ui.picture_answers.push_back(std::nullopt);
    run.command(menu_export_png);
    // The remembered values are the typed texts with their blanks, not the numbers read from them.
    EXPECT_EQ(run.ui.picture_shown.back().width, " 8 ");
    EXPECT_EQ(run.ui.picture_shown.back().palette_address, "c00000");

    // Import puts them back; the graphic files keep their bytes.
    bytes before = read_file(run.in_work("arquivos/grafico_c1e3a0.bin"));
    run.command(menu_import_png);
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "356 arquivos gravados em " + run.in_work("arquivos") + ".");
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e3a0.bin")), before);

    // A damaged picture stops the import with its own message; nothing is replaced.
    fs::copy_file(run.in_work("imagens/grafico_c1e3a0.png"), run.in_work("kept.png"));
    // Both this file and the picture copied above are needed again at the end, so they are kept
    // before the damage is done.
    const bytes before_first = read_file(run.in_work("arquivos/grafico_c1e391.bin"));
    write_text(run.in_work("imagens/grafico_c1e3a0.png"), "not a picture");
    // A marker in a graphic that comes before the damaged one in the table. If the import wrote
    // each file as it went, the marker would be gone by the time the fault was found.
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), bytes{1, 2, 3});
    run.command(menu_import_png);
    box = run.only_box();
    EXPECT_EQ(box.text, "[" + picture_file_path("c1e3a0") + "] não é um arquivo PNG.");
    EXPECT_EQ(box.icon, box_icon_error);
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e391.bin")), (bytes{1, 2, 3}));

    // One picture left to import: the status line agrees with the count.
    fs::remove_all(run.in_work("imagens"));
    fs::create_directory(run.in_work("imagens"));
    fs::copy_file(run.in_work("kept.png"), run.in_work("imagens/grafico_c1e3a0.png"));
    // Back to the extracted bytes, so the marker can't lead to a question in the last import.
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), before_first);
    run.command(menu_import_png);
    EXPECT_TRUE(run.ui.boxes.empty());
    // Both the noun and the verb form are singular for a count of one.
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "1 arquivo gravado em " + run.in_work("arquivos") + ".");
}

TEST(DialogMenuPictures, ExportAsksBeforeWritingOverEditedPictures)
{
    menu_run run;
    run.extracted_game();
    run.ui.picture_answers.push_back(picture_dialog_values{});
    run.command(menu_export_png);
    ASSERT_TRUE(run.ui.boxes.empty());

    // Pictures that still hold their graphics' pixels are written again without a question.
    run.ui.picture_answers.push_back(picture_dialog_values{});
    run.command(menu_export_png);
    EXPECT_TRUE(run.ui.boxes.empty());

    // The edited graphics and the whole question expected, as its wording follows the count.
    struct edit_case {
        std::vector<const char*> edited;
        const char* question;
    };
    // One edit takes the singular text. Four edits name the first three files and count the rest,
    // here one.
    const edit_case cases[] = {
        {{"c1e396"},
         "1 imagem em imagens difere do que a exportação gravaria (editada e ainda não importada?): "
         "grafico_c1e396.png.\nSobrescrevê-la?"},
        {{"c1e391", "c1e396", "c1e39b", "c1e3a0"},
         "4 imagens em imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): "
         "grafico_c1e391.png, grafico_c1e396.png, grafico_c1e39b.png e mais 1.\nSobrescrevê-las?"},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.question);
        // An edit made elsewhere: another valid picture in the place of each.
        const bytes other = read_file(run.in_work("imagens/grafico_c1ea80.png"));
        // Path and content of each edit, used after No to show that it was kept and after Yes to
        // show that it was replaced.
        std::map<std::string, bytes> edits;
        for (const char* key : c.edited) {
            const std::string path = run.in_work(("imagens/grafico_" + std::string(key) + ".png").c_str());
            write_file(path, other);
            edits[path] = other;
        }
        // A picture nobody edited; it must come out of the export with the same bytes.
        const bytes untouched = read_file(run.in_work("imagens/grafico_c1e3a5.png"));

        // No: nothing at all is written.
        const std::string status_before = run.ui.status;
        run.ui.yes_no_answers.push_back(false);
        run.ui.picture_answers.push_back(picture_dialog_values{});
        run.command(menu_export_png);
        shown_box box = run.only_box();
        EXPECT_EQ(box.text, c.question);
        EXPECT_EQ(box.caption, "Atenção!");
        EXPECT_EQ(box.icon, 0);
        for (const auto& [path, content] : edits)
            EXPECT_EQ(read_file(path), content) << path;
        EXPECT_EQ(run.ui.status, status_before);

        // Yes: every picture written, the edited ones too.
        run.ui.yes_no_answers.push_back(true);
        run.ui.picture_answers.push_back(picture_dialog_values{});
        run.command(menu_export_png);
        box = run.only_box();
        EXPECT_EQ(box.text, c.question);
        for (const auto& [path, content] : edits)
            EXPECT_NE(read_file(path), content) << path;
        EXPECT_EQ(read_file(run.in_work("imagens/grafico_c1e3a5.png")), untouched);
        EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
                  "356 imagens gravadas em " + run.in_work("imagens") + ".");
    }
}

// A picture given more rows of tiles than its export: the import asks, No
// writes nothing, Yes grows the graphic.
TEST(DialogMenuPictures, ImportOfAPictureWithOtherRowsAsksFirst)
{
    menu_run run;
    run.extracted_game();
    run.ui.picture_answers.push_back(picture_dialog_values{});
    run.command(menu_export_png);
    // The message reads the first box only when there is one, as it is built just on failure.
    ASSERT_TRUE(run.ui.boxes.empty()) << run.ui.boxes[0].text;
    const std::string picture = run.in_work("imagens/grafico_c1e3a0.png");
    const bytes exported = read_file(picture);
    decoded_png image;
    std::string fault;
    ASSERT_EQ(decode_png(exported.data(), exported.size(), image, fault), png_read_ok) << fault;
    png_fixture taller;
    taller.width = image.width;
    // Eight pixels more are exactly one more row of tiles.
    taller.height = image.height + 8;
    // One byte for each sample, whatever depth the export used, so the values can be copied
    // without packing.
    taller.bit_depth = 8;
    for (const rgb_colour& c : image.image_palette)
        taller.plte.push_back(png_color{c.red, c.green, c.blue});
    for (uint64_t v : image.values)
        taller.samples.push_back(static_cast<uint8_t>(v));
    // Fills the added row with colour 0.
    taller.samples.resize(size_t{taller.width} * taller.height, 0);
    // The export's record goes along, since it tells the import which graphic this is and in what
    // form it was drawn.
    taller.texts.emplace_back("gmtools", image.record_text);
    write_file(picture, encode_fixture(taller));
    const std::string graphic = run.in_work("arquivos/grafico_c1e3a0.bin");
    const bytes before = read_file(graphic);
    const std::string status = run.ui.status;
    const std::string question =
        "1 imagem tem outro número de linhas de tiles que a sua exportação: grafico_c1e3a0.png.\n"
        "Importar assim mesmo? O gráfico muda de tamanho, e a inserção então precisa gravar o novo tamanho no "
        "registro (gmtool insert --resize); a janela recusa inseri-lo.";

    run.ui.yes_no_answers.push_back(false);
    run.command(menu_import_png);
    // Not cleared through only_box, so the question can be compared here and the list emptied just
    // before the next try.
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].text, question);
    EXPECT_EQ(read_file(graphic), before);
    EXPECT_EQ(run.ui.status, status);

    run.ui.boxes.clear();
    run.ui.yes_no_answers.push_back(true);
    run.command(menu_import_png);
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].text, question);
    const bytes grown = read_file(graphic);
    // A tile at 4 bpp takes 32 bytes, so a picture of 128x16 pixels would give 16 times 2 tiles,
    // or 1024 bytes.
    EXPECT_EQ(grown.size(), size_t{taller.width} / 8 * (taller.height / 8) * 32);
    // Compares whole tiles only: the division drops a last piece shorter than 32 bytes, which the
    // larger graphic fills up to a tile.
    EXPECT_EQ(bytes(grown.begin(), grown.begin() + static_cast<long>(before.size() / 32 * 32)),
              bytes(before.begin(), before.begin() + static_cast<long>(before.size() / 32 * 32)));
}

TEST(DialogMenuPictures, RefusedPictureOptions)
{
    struct row {
        const char* width;
        picture_palette_source palette;
        const char* file;
        const char* address;
        const char* row;
        const char* message;
    } rows[] = {
        {"257", palette_grey, "", "", "0", "Largura inválida: [257] (de 1 a 256 tiles)."},
        {"1x", palette_grey, "", "", "0", "Largura inválida: [1x] (de 1 a 256 tiles)."},
        {"", palette_grey, "", "", "0", "Largura inválida: [] (de 1 a 256 tiles)."},
        {"16", palette_grey, "", "", "256", "Linha da paleta inválida: [256] (de 0 a 255)."},
        {"16", palette_grey, "", "", "-1", "Linha da paleta inválida: [-1] (de 0 a 255)."},
        {"16", palette_from_file, "  ", "", "0", "Escolha o arquivo da paleta."},
        {"16", palette_from_rom, "", "1000000", "0",
         "Endereço da paleta inválido: [1000000] (hexadecimal, até FFFFFF)."},
        {"16", palette_from_rom, "", "0x10", "0", "Endereço da paleta inválido: [0x10] (hexadecimal, até FFFFFF)."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.message);
        picture_dialog_values values;
        values.own_settings = false;
        values.width = r.width;
        values.palette = r.palette;
        values.palette_file = r.file;
        values.palette_address = r.address;
        values.palette_row = r.row;
        picture_export_options options;
        // Clears any message left by an earlier row, so the one taken below belongs to this call.
        clear_failure();
        EXPECT_EQ(picture_options_from_values(values, options), 1);
        EXPECT_STREQ(take_pending_message(), r.message);
    }
    picture_dialog_values good;
    good.own_settings = false;
    // The largest value allowed in each field, and an address in mixed case.
    good.bpp = 8;
    good.width = "256";
    good.palette = palette_from_rom;
    good.palette_address = "C0fF00";
    good.palette_row = "255";
    picture_export_options options;
    ASSERT_EQ(picture_options_from_values(good, options), 0);
    EXPECT_EQ(options.form.bpp, 8);
    EXPECT_EQ(options.form.tiles_per_row, 256);
    ASSERT_TRUE(options.form.palette.has_value());
    EXPECT_EQ(options.form.palette->source, palette_from_rom);
    EXPECT_EQ(options.form.palette->rom_address, 0xC0FF00u);
    EXPECT_EQ(options.form.palette_row, 255);
    EXPECT_TRUE(options.graphics.empty());  // every graphic

    // Each graphic in its own settings: nothing given, whatever the fields hold.
    good.own_settings = true;
    // A width that would be refused if it were read, which shows that the fields are passed over.
    good.width = "x";
    // Uses the options filled by the call above, so the form must be emptied and not merely left
    // alone.
    ASSERT_EQ(picture_options_from_values(good, options), 0);
    EXPECT_TRUE(options.form.empty());
}

TEST(DialogMenuPictures, CatalogueIsWrittenAndOpened)
{
    menu_run run;
    run.extracted_game();
    run.command(menu_open_catalogue);
    EXPECT_TRUE(run.ui.boxes.empty());
    const std::string page = run.in_work("catalogo.html");
    // Given as an absolute path, so it doesn't depend on the current directory.
    EXPECT_EQ(run.ui.opened, std::vector<std::string>{page});
    EXPECT_NE(read_text(page).find("grafico_c1ea80"), std::string::npos);
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1), "Catálogo de 356 gráficos gravado em " + page + ".");

    run.ui.document_opens = false;
    run.command(menu_open_catalogue);
    shown_box box = run.only_box();
    // The page is written before it is opened, so this failure still names a good file.
    EXPECT_EQ(box.text, "O catálogo foi gravado em [" + page + "], mas o navegador não pôde ser aberto.");
    EXPECT_EQ(box.icon, box_icon_error);

    // A palette the catalogue cannot have (a graphic's own): its message, no page opened.
    write_text(run.in_work("graficos.ini"), "[c1e391]\npalette = file missing.pal\n");
    // The earlier opening attempts are recorded too, even the failed one, so the list is emptied
    // before checking that nothing is opened.
    run.ui.opened.clear();
    run.command(menu_open_catalogue);
    box = run.only_box();
    EXPECT_NE(box.text.find("missing.pal"), std::string::npos) << box.text;
    EXPECT_EQ(box.icon, box_icon_error);
    EXPECT_TRUE(run.ui.opened.empty());
}

TEST(DialogMenuCommands, AboutExitAndOtherIds)
{
    menu_run run;
    run.start();
    run.command(menu_about);
    shown_box box = run.only_box();
    EXPECT_EQ(box.caption, "Sobre");
    EXPECT_EQ(box.icon, box_icon_information);
    // Nine is the length of "gmtools " plus the line feed after the version.
    EXPECT_EQ(box.text.substr(0, 9 + std::strlen(gm_version)), std::string("gmtools ") + gm_version + "\n");
    EXPECT_NE(box.text.find("Licença MIT."), std::string::npos);

    // Sent straight to the menu, because the dialog would otherwise get the first chance to take
    // an id such as its own buttons'.
    for (int id : {0, 1, 2, 999, 1005, 40000, 40007, 40025, 40032})
        EXPECT_FALSE(menu_command(run.ui, id)) << id;
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_EQ(run.ui.ended, -1);

    EXPECT_TRUE(run.command(menu_exit));
    EXPECT_EQ(run.ui.ended, 0);
}

TEST(DialogMenuCommands, NothingStartsWhileAJobRuns)
{
    menu_run run;
    run.extracted_game();
    // Stays -1 if the callback never runs, and then the check on the job count fails.
    int inner = -1;
    run.ui.during_job = [&] {
        run.ui.during_job = nullptr;
        // Each item chosen again while the export runs: none starts a job or shows anything.
        for (int id : {menu_export_png, menu_import_png, menu_open_catalogue, menu_save_as, menu_about, menu_exit})
            EXPECT_TRUE(menu_command(run.ui, id)) << id;
        inner = run.ui.jobs;
    };
    int jobs_before = run.ui.jobs;
    run.ui.picture_answers.push_back(picture_dialog_values{});
    run.command(menu_export_png);
    // Counted inside the callback: the export itself is the one job more, and the commands chosen
    // during it add none.
    EXPECT_EQ(inner, jobs_before + 1);
    EXPECT_EQ(run.ui.jobs, jobs_before + 1);
    EXPECT_EQ(run.ui.picture_shown.size(), 1u);
    EXPECT_TRUE(run.ui.save_requests.empty());
    EXPECT_TRUE(run.ui.boxes.empty());
    // Exit is dropped as well, so the dialog can't close under a running job.
    EXPECT_EQ(run.ui.ended, -1);
    // Must be cleared when the job ends, or all later commands would be dropped too.
    EXPECT_FALSE(session.busy);
    // Afterwards the items work again.
    run.command(menu_about);
    EXPECT_EQ(run.only_box().caption, "Sobre");
}

}  // namespace

// "Exportar PNG" with its box checked exports each graphic in its own
// settings and keeps none; unchecked, the fields are every graphic's form
// and are kept. "Importar PNG" brings them back by their records, and the
// status line names settings that data.xml does not list.
TEST(DialogMenuPictures, ExportAndImportUseEachGraphicsSettings)
{
    menu_run run;
    run.extracted_game();
    // Two sections: settings for a listed graphic, and for the record 123456, which data.xml
    // doesn't have.
    write_text(run.in_work("graficos.ini"), "[c1e391]\nbpp = 2\nwidth = 8\n\n[123456]\nbpp = 8\n");
    const std::string settings = read_text(run.in_work("graficos.ini"));
    run.ui.picture_answers.push_back(picture_dialog_values());
    run.command(menu_export_png);
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_TRUE(run.ui.picture_shown.back().own_settings);
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "356 imagens gravadas em " + run.in_work("imagens") +
                  ". Aviso: graficos.ini guarda a configuração de 1 gráfico que data.xml não lista (mantida): 123456.");
    // Exporting each graphic in its own settings reads the file but must not rewrite it.
    EXPECT_EQ(read_text(run.in_work("graficos.ini")), settings);
    auto depth_and_width = [&](const char* record) {
        bytes png = read_file(run.in_work((std::string("imagens/grafico_") + record + ".png").c_str()));
        decoded_png image;
        std::string fault;
        EXPECT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok);
        return std::make_pair(image.bit_depth, image.width);
    };
    // 8 tiles of 8 pixels make 64 across, at the 2 bpp set in the file.
    EXPECT_EQ(depth_and_width("c1e391"), std::make_pair(2, 64u));
    // No section of its own, so the defaults hold: 4 bpp and 16 tiles, or 128 pixels.
    EXPECT_EQ(depth_and_width("c1e396"), std::make_pair(4, 128u));

    picture_dialog_values all;
    // Now the fields become the form of every graphic and are written to graficos.ini.
    all.own_settings = false;
    all.bpp = 8;
    all.width = "4";
    run.ui.picture_answers.push_back(all);
    run.command(menu_export_png);
    // graficos.ini was written by hand above: rewriting it asks first (Yes here).
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].text, "1 arquivo mudou desde que a ferramenta o gravou (editado fora dela?): "
                                    "graficos.ini.\nSobrescrevê-lo?");
    run.ui.boxes.clear();
    // The fields win over the section in the file: 4 tiles make 32 pixels, at 8 bpp.
    EXPECT_EQ(depth_and_width("c1e391"), std::make_pair(8, 32u));
    const std::string kept = read_text(run.in_work("graficos.ini"));
    // The tool writes the file with carriage return and line feed.
    EXPECT_NE(kept.find("[c1ea80]\r\nbpp = 8\r\nwidth = 4\r\npalette = grey\r\npalette_row = 0\r\n"), std::string::npos);
    // The unlisted section survives the rewrite, as the notice in the status line promised.
    EXPECT_NE(kept.find("[123456]"), std::string::npos);
    // The next export starts with the box as it was left.
    run.ui.picture_answers.push_back(std::nullopt);
    run.command(menu_export_png);
    EXPECT_FALSE(run.ui.picture_shown.back().own_settings);

    // Settings changed after the export: each picture comes back by its own record.
    write_text(run.in_work("graficos.ini"), "[c1e391]\nbpp = 2\n");
    // Kept before the marker bytes go in, to compare with what the import brings back.
    bytes before = read_file(run.in_work("arquivos/grafico_c1e391.bin"));
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), bytes{1, 2, 3});
    // The graphic file changed outside the tool: the import asks, No keeps it.
    const std::string question = "1 arquivo mudou desde que a ferramenta o gravou (editado fora dela?): "
                                 "grafico_c1e391.bin.\nSobrescrevê-lo?";
    run.ui.yes_no_answers.push_back(false);
    run.command(menu_import_png);
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].text, question);
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e391.bin")), (bytes{1, 2, 3}));
    run.ui.boxes.clear();
    run.command(menu_import_png);  // Yes
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].text, question);
    run.ui.boxes.clear();
    EXPECT_EQ(run.ui.status.substr(run.ui.status.find('\n') + 1),
              "356 arquivos gravados em " + run.in_work("arquivos") + ".");
    // The file now says 2 bpp but the picture was drawn at 8. The bytes still come back, because
    // the import goes by the record inside the picture.
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e391.bin")), before);

    // A damaged file stops both with its line named.
    write_text(run.in_work("graficos.ini"), "[c1e391]\nbpp = 2\nbpp = 4\n");
    run.ui.picture_answers.push_back(picture_dialog_values());
    run.command(menu_export_png);
    EXPECT_EQ(run.only_box().text, "Arquivo graficos.ini, linha 3: a chave bpp já foi dada na linha 2.");
    run.command(menu_import_png);
    EXPECT_EQ(run.only_box().text, "Arquivo graficos.ini, linha 3: a chave bpp já foi dada na linha 2.");
}

// A graphic kept as a screen: the dialog's export draws it through its map,
// and its import gives the tiles and the map back byte for byte.
TEST(DialogMenuPictures, ScreensFollowTheirSettings)
{
    menu_run run;
    run.extracted_game();
    // Four tiles of 32 bytes each, the size of a tile at 4 bpp.
    bytes tiles(4 * 32);
    // 37 is odd, so the 128 bytes are all different and a tile or row put in the wrong place can't
    // go unnoticed.
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i] = static_cast<uint8_t>(i * 37 + 11);
    // Four entries of two bytes, low byte first: 0001, 4402, 8803 and C000. In the SNES map format
    // these are tile 1 plain, tile 2 mirrored sideways with palette 1, tile 3 upside down with
    // palette 2, and tile 0 mirrored both ways. Each of the four tiles is used once, so the import
    // can rebuild all of them.
    bytes map = {0x01, 0x00, 0x02, 0x44, 0x03, 0x88, 0x00, 0xC0};
    write_file(run.in_work("arquivos/grafico_c1e391.bin"), tiles);
    write_file(run.in_work("arquivos/grafico_c1e396.bin"), map);
    write_text(run.in_work("graficos.ini"), "[c1e396]\ntiles = c1e391\nmap_width = 2\n");
    run.ui.picture_answers.push_back(picture_dialog_values());
    run.command(menu_export_png);
    EXPECT_TRUE(run.ui.boxes.empty());
    bytes png = read_file(run.in_work("imagens/grafico_c1e396.png"));
    decoded_png image;
    std::string fault;
    ASSERT_EQ(decode_png(png.data(), png.size(), image, fault), png_read_ok);
    // A map two entries wide with four entries is 2 by 2 tiles, or 16 by 16 pixels.
    EXPECT_EQ(image.width, 16u);
    EXPECT_EQ(image.height, 16u);
    // The picture carries a screen's record, which lets the import tell it from a plain sheet of
    // tiles.
    EXPECT_TRUE(is_screen_record(image.record_text));

    // The picture imports alongside every other: the screen's files come back as they were.
    run.command(menu_import_png);
    EXPECT_TRUE(run.ui.boxes.empty());
    // The mirroring has to be undone here, since three of the four tiles were drawn flipped.
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e391.bin")), tiles);
    EXPECT_EQ(read_file(run.in_work("arquivos/grafico_c1e396.bin")), map);
}
