/*
 * Drives the dialog's start, commands and close through a scripted platform and checks what the
 * user would see: enabled controls, boxes, questions and edit texts. Each scenario builds a fresh
 * run with its own temporary folders, usually starts the dialog, queues the user's answers and
 * then sends control ids. Files are really written and read, so results are checked on disk as
 * well as in the globals for the ROM, the settings and the pending error. The globals and the
 * current directory belong to the whole process, so a run resets them and one run must end before
 * the next begins.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/dialog_menu.h"
#include "app/globals.h"
#include "base/messages.h"
#include "support/synthetic_rom.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

using id_set = std::set<int>;
// These three sets are the only button states the tests expect: nothing usable yet, a ROM accepted
// but no arquivos folder, and everything open after an extraction, with arquivos present or with a
// readable project file.
const id_set only_select = {control_select_rom};
const id_set select_and_extract = {control_select_rom, control_extract};
const id_set all_controls = {control_select_rom, control_extract, control_compress, control_position,
                             control_max_size};

// One record serves both plain boxes and Yes/No questions, so text and caption are compared in the
// same way for each.
struct shown_box {
    std::string text;
    std::string caption;
};

// The platform as the dialog sees it, on the real file system: the chooser
// answers from a script and, like the real one, moves the current directory
// to the folder of the file it gives.
struct fake_platform : dialog_platform {
    // The initial state equals only_select. The map also lists the ids that may be switched:
    // enable_control uses at(), which throws for any other id instead of adding it.
    std::map<int, bool> enabled = {{control_select_rom, true}, {control_extract, false},
                                   {control_compress, false},  {control_position, false},
                                   {control_max_size, false}};
    std::map<int, std::string> texts;
    std::vector<shown_box> boxes;
    // One entry is consumed by each chooser call, so an answer must be queued before
    // control_select_rom is sent; choose and cancel_chooser do this.
    std::deque<std::optional<std::string>> answers;  // nullopt: the user cancels
    std::deque<bool> yes_no_answers;                  // the user's answers to the Yes/No box, in turn
    std::vector<shown_box> questions;
    int chooser_calls = 0;
    std::string chooser_title, chooser_filter_name, chooser_filter_patterns;
    bool chooser_must_exist = false;
    // Holds -1 until end_dialog is called, which keeps "not ended" apart from an end with result
    // 0.
    int ended = -1;

    void enable_control(int id, bool on) override { enabled.at(id) = on; }
    void set_control_text(int id, const char* text) override { texts[id] = text; }
    void get_control_text(int id, char* text, int capacity) override
    {
        // Copies at most capacity - 1 characters, leaving room for the terminator: a capacity of 8
        // gives up to 7 characters. The capacity must be at least 1, since 0 would turn into a
        // huge size. A control without text reads as empty.
        std::string value = texts[id].substr(0, static_cast<size_t>(capacity - 1));
        std::memcpy(text, value.c_str(), value.size() + 1);
    }
    void message_box(const char* text, const char* caption) override { boxes.push_back({text, caption}); }
    bool ask_yes_no(const char* text, const char* caption) override
    {
        questions.push_back({text, caption});
        // A question the test did not script fails the test but is still answered with No, so the
        // run goes on without reading an empty queue.
        EXPECT_FALSE(yes_no_answers.empty()) << "an unexpected question: " << text;
        if (yes_no_answers.empty())
            return false;
        bool yes = yes_no_answers.front();
        yes_no_answers.pop_front();
        return yes;
    }
    bool choose_file(const file_chooser_request& request, char* path, int capacity) override
    {
        ++chooser_calls;
        chooser_title = request.title;
        chooser_filter_name = request.filter_name;
        chooser_filter_patterns = request.filter_patterns;
        chooser_must_exist = request.file_must_exist;
        // The caller must hand over an empty path, so that no earlier choice can appear as a
        // preset, and a buffer of exactly the agreed capacity.
        EXPECT_EQ(path[0], '\0');
        EXPECT_EQ(capacity, chooser_path_capacity);
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        // A cancel returns before the path or the current directory is touched, so only a real
        // choice moves the directory.
        if (!answer)
            return false;
        std::strcpy(path, answer->c_str());
        std::error_code ec;
        // Moving to the chosen file's folder is what gives in_working_folder its meaning: after a
        // choice the check passes only if the dialog went back. The file itself need not exist,
        // only its folder; an error here is dropped.
        fs::current_path(fs::path(*answer).parent_path(), ec);
        return true;
    }
    bool set_current_directory(const char* path) override
    {
        std::error_code ec;
        fs::current_path(path, ec);
        return !ec;
    }
    // A relative path is looked up from the current directory, and a plain file of that name
    // counts as no folder.
    bool folder_exists(const char* path) override { return fs::is_directory(path); }
    void end_dialog(int result) override { ended = result; }

    // Reduces the map to the ids that are on, so one comparison also catches a control that was
    // wrongly left enabled.
    id_set enabled_set() const
    {
        id_set on;
        for (const auto& [id, state] : enabled)
            if (state)
                on.insert(id);
        return on;
    }
};

// Builds the whole refusal text for exact comparison. The title goes in as the dialog read it,
// trailing blanks included, so callers must pass the padded form where the header has blanks.
std::string wrong_game(const std::string& title)
{
    return "A ROM não aparenta ser do jogo esperado.\n\rROM ID encontrado: [" + title + "]";
}

// The path is put into the attribute as it is, so it must hold no character that XML needs
// escaped. Position and size are hexadecimal digits without a prefix.
std::string project_file_text(const std::string& rom_path)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<game parser_version=\"1.0\" path=\"" + rom_path +
           "\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" compressed_data_position=\"180000\">\n"
           "</game>\n";
}

// A run of the program: the working folder "work" and a folder "roms" beside it,
// both in a fresh temporary folder; the run starts in "work".
struct dialog_run {
    // Must stay the first member: work and roms are built from its path, and members are
    // initialised in the order of declaration.
    scratch_folder root;
    std::string work = (fs::path(root.path) / "work").string();
    std::string roms = (fs::path(root.path) / "roms").string();
    fake_platform ui;

    dialog_run()
    {
        // The reset comes first so that nothing from an earlier run remains, and so that it cannot
        // undo the working_folder set at the end. Both folders must exist before the directory
        // change.
        reset_globals();
        fs::create_directory(work);
        fs::create_directory(roms);
        fs::current_path(work);
        working_folder = work;
    }
    ~dialog_run() { reset_globals(); }

    // Writing a second image under the same name replaces the first, so tests that need two ROM
    // files at once pass another name.
    std::string rom(const bytes& image, const char* name = "game.sfc")
    {
        std::string path = (fs::path(roms) / name).string();
        write_file(path, image);
        return path;
    }
    // Starts the dialog and chooses a ROM file of image in roms; returns its path.
    std::string start_and_choose(const bytes& image)
    {
        dialog_start(ui);
        std::string path = rom(image);
        choose(path);
        return path;
    }
    // The name is relative, so this must run while the current directory is work, and before
    // dialog_start if the project is to be seen at the start.
    void write_project(const std::string& text) { write_file("data.xml", bytes(text.begin(), text.end())); }
    void choose(const std::string& path)
    {
        ui.answers.push_back(path);
        EXPECT_TRUE(dialog_command(ui, control_select_rom));
    }
    void cancel_chooser()
    {
        ui.answers.push_back(std::nullopt);
        EXPECT_TRUE(dialog_command(ui, control_select_rom));
    }
    // Requires exactly one box since the run began or since boxes was last cleared. The check is
    // non-fatal because gtest's ASSERT macros need a function returning void; the placeholder text
    // avoids indexing an empty vector and makes the caller's comparison fail too.
    std::string only_box() const
    {
        EXPECT_EQ(ui.boxes.size(), 1u);
        if (ui.boxes.empty())
            return "<no box>";
        EXPECT_EQ(ui.boxes[0].caption, "Atenção!");
        return ui.boxes[0].text;
    }
    // Compares the directories themselves and not their spelling, so a temporary folder reached
    // through a symbolic link still matches.
    bool in_working_folder() const { return fs::equivalent(fs::current_path(), work); }
};

// The default title is the expected game's: 13 characters and 8 blanks, filling the 21 bytes of
// the title field.
bytes small_game(const char* title = "GRENDIX&MOLTA        ") { return make_image(0x20000, title); }

// A readable project opens all controls at once, although no image is loaded yet. Text that is not
// well-formed, lacks the game element or lacks its path leaves the state of a run without a
// project, plus one box. The edit texts are the same in every row.
TEST(DialogStart, EditTextsAndEnabledControlsByProjectFile)
{
    struct row {
        const char* name;
        std::optional<std::string> project;  // nullopt: no data.xml
        id_set enabled;
        bool box;
        const char* rom_path;
    } rows[] = {
        {"no project", std::nullopt, only_select, false, ""},
        {"project", project_file_text("D:\\hack\\rom.sfc"), all_controls, false, "D:\\hack\\rom.sfc"},
        {"not well-formed", std::string("<game path=\"x\""), only_select, true, ""},
        {"no game element", std::string("<other path=\"x\"/>"), only_select, true, ""},
        {"game without path", std::string("<game mapper=\"HIROM\"></game>"), only_select, true, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialog_run run;
        if (r.project)
            run.write_project(*r.project);
        dialog_start(run.ui);
        EXPECT_EQ(run.ui.texts[control_position], "180000");
        EXPECT_EQ(run.ui.texts[control_max_size], "10CC8A");
        EXPECT_EQ(run.ui.enabled_set(), r.enabled);
        EXPECT_STREQ(snes_rom.path.c_str(), r.rom_path);
        EXPECT_EQ(snes_rom.data, nullptr);  // a project gives the path only
        EXPECT_FALSE(error_pending);
        if (r.box)
            EXPECT_NE(run.only_box(), "");  // the reading's own message
        else
            EXPECT_TRUE(run.ui.boxes.empty());
    }
}

TEST(DialogSelectRom, ChooserRequest)
{
    dialog_run run;
    dialog_start(run.ui);
    // Cancelling is enough here, because the fake records the request before it looks at the
    // answer.
    run.cancel_chooser();
    EXPECT_EQ(run.ui.chooser_title, "Selecione um arquivo");
    EXPECT_EQ(run.ui.chooser_filter_name, "SNES ROM (*.smc,*.sfc)");
    EXPECT_EQ(run.ui.chooser_filter_patterns, "*.smc;*.sfc");
    EXPECT_TRUE(run.ui.chooser_must_exist);
}

// The title has to match in all 21 bytes, including case and padding. The arquivos folder matters
// only once a ROM is accepted: it decides between all controls and extraction alone, while a
// refused file leaves only the selection even if the folder exists.
TEST(DialogSelectRom, AcceptanceAndRefusalInAFreshRun)
{
    bytes zero_padded = small_game();
    // Clears bytes 13 to 20 of the title and keeps the 13 letters. Read as a C string the title
    // now ends after the letters, which is why the expected box shows it without blanks.
    std::memset(&zero_padded[0xFFC0 + 13], 0, 8);
    struct row {
        const char* name;
        bytes file;                 // empty: the chosen path does not exist
        const char* arquivos;       // "dir", "file" or "" (nothing) in the working folder
        id_set enabled;
        std::optional<std::string> box;
    } rows[] = {
        {"accepted, arquivos present", small_game(), "dir", all_controls, std::nullopt},
        {"accepted, no arquivos", small_game(), "", select_and_extract, std::nullopt},
        {"accepted, arquivos is a file", small_game(), "file", select_and_extract, std::nullopt},
        {"accepted with copier header", with_copier_header(small_game()), "", select_and_extract, std::nullopt},
        {"read error", bytes(), "dir", only_select, std::string("Erro de Leitura.")},
        {"other game, trailing blanks kept", small_game("OTHERGAME"), "dir", only_select,
         wrong_game("OTHERGAME            ")},
        {"zeros instead of blanks", zero_padded, "dir", only_select, wrong_game("GRENDIX&MOLTA")},
        {"seven blanks and another character", small_game("GRENDIX&MOLTA       X"), "dir", only_select,
         wrong_game("GRENDIX&MOLTA       X")},
        {"case matters", small_game("Grendix&Molta        "), "dir", only_select,
         wrong_game("Grendix&Molta        ")},
        {"no internal header", bytes(0x7000, 0xFF), "dir", only_select, wrong_game("")},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialog_run run;
        // Runs while the current directory is still work, so the relative name lands where the
        // dialog is expected to look.
        if (std::string(r.arquivos) == "dir")
            fs::create_directory("arquivos");
        else if (std::string(r.arquivos) == "file")
            write_file("arquivos", bytes{1});
        dialog_start(run.ui);
        // The missing file is placed in the existing roms folder, so the chooser still changes the
        // directory and the way back is tested for the read error as well.
        std::string path = r.file.empty() ? run.roms + "/missing.sfc" : run.rom(r.file);
        run.choose(path);
        EXPECT_EQ(run.ui.enabled_set(), r.enabled);
        if (r.box)
            EXPECT_EQ(run.only_box(), *r.box);
        else
            EXPECT_TRUE(run.ui.boxes.empty());
        // The failure must be used up by showing its box; a flag left set could be taken for a
        // failure of the next command.
        EXPECT_FALSE(error_pending);
        // A refused file never becomes the ROM in use.
        EXPECT_STREQ(snes_rom.path.c_str(), r.box ? "" : path.c_str());
        EXPECT_TRUE(run.in_working_folder());
    }
}

TEST(DialogSelectRom, RefusalAfterAcceptanceThenAcceptanceAgain)
{
    dialog_run run;
    fs::create_directory("arquivos");
    std::string good = run.start_and_choose(small_game());
    ASSERT_EQ(run.ui.enabled_set(), all_controls);

    // The pointer is kept as well as the path: finding the same address later shows that a refused
    // file did not replace the loaded image.
    const uint8_t* image = snes_rom.data;
    const std::string status = status_line();

    // A file without a header right after the expected game: refused with an
    // empty title, and the project goes on with its ROM: the buttons, the
    // image and the status line as they were.
    run.choose(run.rom(bytes(0x8000, 0), "blank.smc"));
    EXPECT_EQ(run.only_box(), wrong_game(""));
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    EXPECT_EQ(snes_rom.data, image);
    EXPECT_STREQ(snes_rom.path.c_str(), good.c_str());
    EXPECT_STREQ(snes_rom.title, "GRENDIX&MOLTA        ");
    EXPECT_EQ(status_line(), status);
    // Boxes pile up over a run, so the list is emptied before only_box can judge the next refusal.
    run.ui.boxes.clear();
    run.choose(run.roms + "/missing.sfc");
    EXPECT_EQ(run.only_box(), "Erro de Leitura.");
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    EXPECT_STREQ(snes_rom.path.c_str(), good.c_str());

    run.choose(good);
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    // The one box left is the read error from before; accepting the good ROM again adds none.
    EXPECT_EQ(run.ui.boxes.size(), 1u);
}

TEST(DialogSelectRom, CancelChangesNothing)
{
    dialog_run run;
    std::string good = run.start_and_choose(small_game());
    ASSERT_EQ(run.ui.enabled_set(), select_and_extract);
    const uint8_t* image = snes_rom.data;

    run.cancel_chooser();
    EXPECT_EQ(run.ui.enabled_set(), select_and_extract);
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_EQ(snes_rom.data, image);
    EXPECT_STREQ(snes_rom.path.c_str(), good.c_str());
    EXPECT_TRUE(run.in_working_folder());
}

// The chooser has moved to roms by the time the folder is looked for, so a lookup in the chooser's
// directory would swap the two results: arquivos in work must count and arquivos in roms must not.
TEST(DialogSelectRom, ArquivosIsLookedForInTheWorkingFolder)
{
    struct row {
        bool in_work, in_roms;
        id_set enabled;
    } rows[] = {
        {true, false, all_controls},
        {false, true, select_and_extract},
    };
    for (const row& r : rows) {
        dialog_run run;
        if (r.in_work)
            fs::create_directory(fs::path(run.work) / "arquivos");
        if (r.in_roms)
            fs::create_directory(fs::path(run.roms) / "arquivos");
        run.start_and_choose(small_game());
        EXPECT_EQ(run.ui.enabled_set(), r.enabled) << r.in_work;
        EXPECT_TRUE(run.in_working_folder());
    }
}

TEST(DialogExtract, SuccessEnablesInsertionAndWritesInTheWorkingFolder)
{
    dialog_run run;
    std::string rom_path = run.start_and_choose(make_game_image());
    ASSERT_EQ(run.ui.enabled_set(), select_and_extract);

    EXPECT_TRUE(dialog_command(run.ui, control_extract));
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_EQ(read_file(run.work + "/arquivos/grafico_c1e391.bin"), graphic_bytes(0));
    EXPECT_TRUE(file_exists(run.work + "/arquivos/grafico_c1ea80.bin"));
    EXPECT_TRUE(file_exists(run.work + "/data.xml"));
    // Output in roms would mean that the extraction ran in the directory where the chooser had
    // left the process.
    EXPECT_FALSE(file_exists(run.roms + "/arquivos"));

    // Extraction stays available and runs again.
    EXPECT_TRUE(dialog_command(run.ui, control_extract));
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    EXPECT_TRUE(run.ui.boxes.empty());
}

// One question covers all edited files, names at most three and counts the rest: with five edits,
// three names and "mais 2". No must leave everything as it is, including files that are missing;
// Yes writes the full set again.
TEST(DialogExtract, EditedFilesAreOverwrittenOnlyAfterYes)
{
    const std::string one =
        "1 arquivo gráfico em arquivos difere do que a extração gravaria (editado?): grafico_c1e396.bin.\n"
        "Sobrescrevê-lo?";
    const std::string five =
        "5 arquivos gráficos em arquivos diferem do que a extração gravaria (editados?): grafico_c1e391.bin, "
        "grafico_c1e396.bin, grafico_c1e39b.bin e mais 2.\nSobrescrevê-los?";
    struct row {
        const char* name;
        int edited;         // graphics 0 to edited - 1 edited (1: graphic 1 alone)
        bool yes;
        // A reference, so the strings one and five must outlive the rows.
        const std::string& question;
    } rows[] = {
        {"one edit, No", 1, false, one},
        {"one edit, Yes", 1, true, one},
        {"five edits, No", 5, false, five},
        {"five edits, Yes", 5, true, five},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialog_run run;
        run.start_and_choose(make_game_image());
        ASSERT_TRUE(dialog_command(run.ui, control_extract));
        ASSERT_TRUE(run.ui.questions.empty());  // nothing edited yet: no question
        // Kept before data.xml is deleted, so that the file written after Yes can be compared byte
        // for byte.
        const bytes project_before = read_file("data.xml");
        const bytes edit = {0xDE, 0xAD};
        std::vector<int> edited;
        // With edited 1 the loop runs for k = 1 alone, so the question must name a file that is
        // not the first; with 5 it runs from 0 to 4.
        for (int k = r.edited == 1 ? 1 : 0; k < (r.edited == 1 ? 2 : r.edited); ++k)
            edited.push_back(k);
        // Records lie 5 bytes apart from 0xC1E391, so k = 1 gives c1e396 and k = 4 gives c1e3a5.
        for (int k : edited)
            write_file(graphic_file_path(0xC1E391u + 5u * static_cast<uint32_t>(k)), edit);
        // This is graphic 10 (0x32 bytes after the first, divided by 5), outside the edited range,
        // so it does not change the count in the question.
        fs::remove(graphic_file_path(0xC1E3C3));  // a missing file is no edit: it is written after Yes only
        // With the project file gone, its presence afterwards tells whether the second extraction
        // wrote anything.
        fs::remove("data.xml");

        run.ui.yes_no_answers.push_back(r.yes);
        EXPECT_TRUE(dialog_command(run.ui, control_extract));
        ASSERT_EQ(run.ui.questions.size(), 1u);
        EXPECT_EQ(run.ui.questions[0].text, r.question);
        EXPECT_EQ(run.ui.questions[0].caption, "Atenção!");
        EXPECT_TRUE(run.ui.boxes.empty());  // No is no failure: no box after it either
        EXPECT_FALSE(error_pending);
        EXPECT_EQ(run.ui.enabled_set(), all_controls);
        for (int k : edited)
            EXPECT_EQ(read_file(graphic_file_path(0xC1E391u + 5u * static_cast<uint32_t>(k))),
                      r.yes ? graphic_bytes(k) : edit);
        EXPECT_EQ(file_exists(graphic_file_path(0xC1E3C3)), r.yes);
        EXPECT_EQ(file_exists("data.xml"), r.yes);
        if (r.yes) {
            EXPECT_EQ(read_file("data.xml"), project_before);
        }
    }
}

TEST(DialogExtract, FailureShowsTheSharedBoxAndChangesNothing)
{
    dialog_run run;
    run.start_and_choose(make_game_image());
    // The first graphic file cannot be created: a folder stands in its place.
    fs::create_directories("arquivos/grafico_c1e391.bin");
    // arquivos now exists, but the state only changes through the dialog's own rules.
    ASSERT_EQ(run.ui.enabled_set(), select_and_extract);

    clear_failure();
    // The command returns true even though the extraction fails: the result says that the id was
    // handled, not that the work succeeded.
    EXPECT_TRUE(dialog_command(run.ui, control_extract));
    EXPECT_EQ(run.ui.enabled_set(), select_and_extract);
    ASSERT_EQ(run.ui.boxes.size(), 1u);
    EXPECT_EQ(run.ui.boxes[0].caption, "Atenção!");
    EXPECT_EQ(run.ui.boxes[0].text, "Nada foi gravado: a saída não é um arquivo comum: [" +
                                        graphic_file_path(0xC1E391) + "].");
    EXPECT_FALSE(error_pending);
    // The project file must not appear when the graphics could not be written, or the next start
    // would open all controls for an extraction that never happened.
    EXPECT_FALSE(file_exists("data.xml"));
}

// A project gives only a path, so the first extraction has to load and check that file itself. On
// failure the controls fall back to selection alone, but the recorded path stays in snes_rom,
// unlike a refused choice in a fresh run, which leaves the path empty.
TEST(DialogExtract, RecordedRomIsLoadedAndCheckedFirst)
{
    struct row {
        const char* name;
        std::optional<bytes> rom;  // nullopt: the recorded file is gone
        id_set enabled;
        std::optional<std::string> box;
        bool extracted;
    } rows[] = {
        {"expected game", make_game_image(), all_controls, std::nullopt, true},
        {"file gone", std::nullopt, only_select, std::string("Erro de Leitura."), false},
        {"other game", small_game("SOMETHING ELSE"), only_select, wrong_game("SOMETHING ELSE       "), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        dialog_run run;
        std::string rom_path = r.rom ? run.rom(*r.rom) : run.roms + "/gone.sfc";
        run.write_project(project_file_text(rom_path));
        dialog_start(run.ui);
        ASSERT_EQ(run.ui.enabled_set(), all_controls);

        EXPECT_TRUE(dialog_command(run.ui, control_extract));
        EXPECT_EQ(run.ui.enabled_set(), r.enabled);
        if (r.box)
            EXPECT_EQ(run.only_box(), *r.box);
        else
            EXPECT_TRUE(run.ui.boxes.empty());
        EXPECT_EQ(file_exists("arquivos/grafico_c1e391.bin"), r.extracted);
        EXPECT_STREQ(snes_rom.path.c_str(), rom_path.c_str());
    }
}

// The fields are read as hexadecimal in either case: leading blanks are skipped and reading stops
// at the first other character, so "12zz" gives 0x12. The settings are stored before the insertion
// fails for lack of data.xml, which lets the test see them without a ROM.
TEST(DialogInsert, EditFieldsGoIntoTheSettings)
{
    struct row {
        const char* position;
        const char* max_size;
        uint32_t want_position, want_max;
    } rows[] = {
        {"200000", "1000", 0x200000, 0x1000},
        {"  1a", "10cc8a", 0x1a, 0x10CC8A},
        {"12zz", "FFFF", 0x12, 0xFFFF},
        // No hexadecimal number: the setting keeps the value it held.
        {"", "zz", 0x123, 0x456},
        {"   ", "-", 0x123, 0x456},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.position);
        dialog_run run;
        dialog_start(run.ui);
        // Set after dialog_start so that these values are the ones held when the command runs.
        // They differ from the default texts, so a kept setting cannot be mistaken for a default.
        insert_settings.compressed_data_position = 0x123;
        insert_settings.max_compressed_size = 0x456;
        run.ui.texts[control_position] = r.position;
        run.ui.texts[control_max_size] = r.max_size;
        // The command runs although its button is disabled at this point; dialog_command itself
        // does not turn it away.
        EXPECT_TRUE(dialog_command(run.ui, control_compress));
        EXPECT_EQ(insert_settings.compressed_data_position, r.want_position);
        EXPECT_EQ(insert_settings.max_compressed_size, r.want_max);
        // No data.xml here: insertion fails with its own message, nothing changes.
        EXPECT_EQ(run.only_box(), "Arquivo data.xml não encontrado.");
        EXPECT_EQ(run.ui.enabled_set(), only_select);
        EXPECT_FALSE(error_pending);
    }
}

TEST(DialogInsert, SuccessAndFailureBoxesAfterExtraction)
{
    dialog_run run;
    std::string rom_path = run.start_and_choose(make_game_image());
    ASSERT_TRUE(dialog_command(run.ui, control_extract));

    EXPECT_TRUE(dialog_command(run.ui, control_compress));
    EXPECT_EQ(run.only_box(), "Arquivos comprimidos com sucesso!");
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    bytes patched = read_file(rom_path);
    // The first record sits at file offset 0x01E391 and starts with a 3-byte little-endian
    // address. The default position 0x180000 appears there as 0x580000, its HiROM address in the
    // banks from 0x40 on.
    EXPECT_EQ(get_le(patched, 0x01E391, 3), 0x580000u);

    // The ROM moved away: the shared box with insertion's text; still nothing changes.
    fs::rename(rom_path, rom_path + ".moved");
    run.ui.boxes.clear();
    EXPECT_TRUE(dialog_command(run.ui, control_compress));
    EXPECT_EQ(run.only_box(), "Rom [" + rom_path + "] não encontrada.");
    EXPECT_EQ(run.ui.enabled_set(), all_controls);
    EXPECT_FALSE(error_pending);
}

// The dialog keeps the previous ROM as .bak too, and refuses a graphic file of
// another length than its record declares (it offers no resizing).
TEST(DialogInsert, BackupKeptAndLengthChangeRefused)
{
    dialog_run run;
    std::string rom_path = run.start_and_choose(make_game_image());
    const bytes original = read_file(rom_path);
    ASSERT_TRUE(dialog_command(run.ui, control_extract));
    EXPECT_TRUE(dialog_command(run.ui, control_compress));
    EXPECT_EQ(run.only_box(), "Arquivos comprimidos com sucesso!");
    EXPECT_EQ(read_file(rom_path + ".bak"), original);

    const bytes patched = read_file(rom_path);
    // The length is the 2 bytes after the record's 3-byte address, at 0x01E394. It is taken from
    // the original image, so the expected limits do not depend on what the insertion wrote.
    const uint32_t declared = get_le(original, 0x01E391 + 3, 2);
    bytes longer = read_file(graphic_file_path(0xC1E391));
    // The accepted range ends at declared + 62, so 63 extra bytes make the smallest file that is
    // too long.
    longer.resize(declared + 63, 0x11);
    write_file(graphic_file_path(0xC1E391), longer);
    run.ui.boxes.clear();
    EXPECT_TRUE(dialog_command(run.ui, control_compress));
    EXPECT_EQ(run.only_box(),
              formatted("O arquivo [%s] tem %u bytes, mas o registro c1e391 declara %u (aceitos de %u a %u bytes): o "
                        "jogo não veria o gráfico como está no arquivo. Nada foi gravado.",
                        graphic_file_path(0xC1E391).c_str(), declared + 63, declared, declared, declared + 62));
    // The refusal comes before any write: the ROM keeps the first insertion, and the backup still
    // holds the image from before it instead of being replaced by the patched one.
    EXPECT_EQ(read_file(rom_path), patched);
    EXPECT_EQ(read_file(rom_path + ".bak"), original);
}

// The ids of the edit fields are known to the dialog but are no commands, so they return false
// like unknown ids and change nothing. Escape must not end the dialog either; only dialog_close
// does, with result 0.
TEST(DialogCommands, OtherIdsAreNotHandledAndCloseEndsWithZero)
{
    dialog_run run;
    dialog_start(run.ui);
    for (int id : {1 /* OK */, 2 /* Cancel: Escape */, control_position, control_max_size, 0, 999, 1005}) {
        EXPECT_FALSE(dialog_command(run.ui, id)) << id;
    }
    EXPECT_EQ(run.ui.chooser_calls, 0);
    EXPECT_TRUE(run.ui.boxes.empty());
    EXPECT_EQ(run.ui.enabled_set(), only_select);
    EXPECT_EQ(run.ui.ended, -1);

    dialog_close(run.ui);
    EXPECT_EQ(run.ui.ended, 0);
}

}  // namespace
