// The real dialog's menu bar and status line under Windows (Wine), driven
// through its menu commands. The file choosers, the message box and the
// browser call are replaced; the picture options dialog is the real one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/dialog_menu.h"
#include "app/globals.h"
#include "support/synthetic_rom.h"
#include "win32/resource.h"
#include "win32/win32_dialog.h"
#include "win32/win32_menu.h"

namespace fs = std::filesystem;

namespace {

// Windows-1252 bytes, as the ANSI message box receives them; written as escapes because this
// source is UTF-8.
const std::string caption_1252 = "Aten\xE7\xE3o!";

// One message box as fake_box received it, with null texts kept as empty ones.
struct box_call {
    HWND owner;
    std::string text, caption;
    UINT type;
};
// One save chooser as fake_save received it. The texts have gone through ascii(), and filter holds
// the descriptions and patterns in turn.
struct save_call {
    std::string proposed, initial_folder, default_extension, title;
    std::vector<std::string> filter;
    DWORD flags;
};

// What the replaced calls saw and what they are to answer. These are globals because a plain
// function pointer carries no context; live_menu empties them before each set-up.
std::vector<box_call> boxes;
std::vector<save_call> saves;
// Each save chooser takes one from the front, so an answer must be queued before the command is
// chosen.
std::deque<std::optional<std::string>> save_answers;  // nullopt: cancelled
std::vector<std::string> executed;

std::deque<int> yes_no_answers;  // IDYES or IDNO for each Yes/No box

// Notes the box and returns at once, where the real one would wait for a user. Boxes without Yes
// and No get IDOK, and so does a Yes/No box when no answer is queued.
int WINAPI fake_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    if ((type & MB_YESNO) == 0 || yes_no_answers.empty())
        return IDOK;
    int answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

// The wide calls' texts, for comparing with the plain ASCII this test expects.
std::string ascii(const wchar_t* text)
{
    std::string out;
    // One question mark for each UTF-16 unit outside ASCII; a null pointer gives an empty string.
    for (const wchar_t* p = text; p && *p; ++p)
        out += *p < 0x80 ? static_cast<char>(*p) : '?';
    return out;
}

// Behaves as a chooser the user cancelled.
BOOL WINAPI fake_open(LPOPENFILENAMEW) { return FALSE; }

BOOL WINAPI fake_save(LPOPENFILENAMEW request)
{
    // Copied before the answer is written, because lpstrFile carries the proposed name in and the
    // chosen path out.
    save_call call{ascii(request->lpstrFile), ascii(request->lpstrInitialDir), ascii(request->lpstrDefExt),
                   ascii(request->lpstrTitle), {}, request->Flags};
    // The filter is a run of zero-terminated strings closed by an empty one, so each step goes
    // past one string and its terminator.
    for (const wchar_t* p = request->lpstrFilter; p && *p; p += wcslen(p) + 1)
        call.filter.push_back(ascii(p));
    saves.push_back(call);
    std::optional<std::string> answer = save_answers.front();
    save_answers.pop_front();
    if (!answer)
        return FALSE;
    // Each byte becomes one wide character, which holds for ASCII paths only.
    size_t i = 0;
    for (; i < answer->size(); ++i)
        request->lpstrFile[i] = static_cast<wchar_t>((*answer)[i]);
    request->lpstrFile[i] = L'\0';
    return TRUE;
}

HINSTANCE WINAPI fake_execute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR, LPCWSTR, INT)
{
    executed.push_back(ascii(verb) + " " + ascii(file));
    // ShellExecute reports success with a value above 32.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
}

// A dialog in its own scratch folder, with the blocking calls replaced. root is declared first
// because work and roms are built from its path, and it is destroyed last, after the destructor's
// body has closed the window.
struct live_menu {
    scratch_folder root;
    std::string work = (fs::path(root.path) / "work").string();
    std::string roms = (fs::path(root.path) / "roms").string();
    HWND dialog = nullptr;

    live_menu()
    {
        reset_globals();
        fs::create_directory(work);
        fs::create_directory(roms);
        SetCurrentDirectoryA(work.c_str());
        // Read back after the change of directory, so that it names work and not the scratch
        // folder's root.
        working_folder = current_directory();
        boxes.clear();
        saves.clear();
        save_answers.clear();
        yes_no_answers.clear();
        executed.clear();
        win32_calls.message_box = fake_box;
        win32_menu_calls.get_open_file_name = fake_open;
        win32_menu_calls.get_save_file_name = fake_save;
        win32_menu_calls.shell_execute = fake_execute;
    }
    ~live_menu()
    {
        // A test that destroys the window itself must set dialog to null, or it would be destroyed
        // twice.
        if (dialog)
            DestroyWindow(dialog);
        // Default-made tables take the place of those holding the fakes, so nothing replaced here
        // stays for the next test.
        win32_calls = win32_blocking_calls{};
        win32_menu_calls = win32_menu_blocking_calls{};
        reset_globals();
    }
    // Starts in a folder that holds the extracted synthetic game.
    std::string open_with_project()
    {
        // The extraction runs through the core before the window is created, so the dialog already
        // finds a project when it opens.
        std::string rom_path = (fs::path(roms) / "game.sfc").string();
        write_file(rom_path, make_game_image());
        EXPECT_EQ(open_game_rom(snes_rom, rom_path.c_str()), 0);
        EXPECT_EQ(extract_graphics(snes_rom), 0);
        reset(snes_rom);
        open();
        return rom_path;
    }
    void open()
    {
        // Modeless, so control comes straight back and the test can send the commands itself. A
        // failed ASSERT leaves only this method, not the test that called it.
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN_DIALOG), nullptr,
                                    main_dialog_procedure, 0);
        ASSERT_NE(dialog, nullptr);
    }
    // A menu item chosen as the user chooses it: only when it is not greyed.
    void choose(int id)
    {
        UINT state = GetMenuState(GetMenu(dialog), static_cast<UINT>(id), MF_BYCOMMAND);
        // GetMenuState gives -1 for an item that is not there. That value has every bit set and
        // would pass for greyed, so it is ruled out first.
        ASSERT_NE(state, static_cast<UINT>(-1)) << id;
        ASSERT_EQ(state & MF_GRAYED, 0u) << "item " << id << " is greyed";
        // SendMessage returns after the command has been handled, so the caller can look at boxes,
        // files and status line right away.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    }
    void click(int id)
    {
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(dialog, id)));
        // The same message a button sends its parent: the notification in the high word, the
        // control's handle in lParam.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
    }
    UINT state(int id) const { return GetMenuState(GetMenu(dialog), static_cast<UINT>(id), MF_BYCOMMAND); }
    std::set<int> greyed() const
    {
        std::set<int> out;
        for (int id : {menu_save_as, menu_make_patch, menu_apply_patch, menu_rom_info, menu_exit, menu_export_png,
                       menu_import_png, menu_open_catalogue, menu_optimal, menu_fix_checksum, menu_keep_backup,
                       menu_about})
            if (state(id) & MF_GRAYED)
                out.insert(id);
        return out;
    }
    box_call box()
    {
        EXPECT_EQ(boxes.size(), 1u);
        box_call call = boxes.empty() ? box_call{nullptr, "<no box>", "", 0} : boxes.back();
        boxes.clear();
        EXPECT_EQ(call.owner, dialog);
        return call;
    }
};

std::wstring menu_text(HMENU menu, UINT position)
{
    wchar_t text[128] = {};
    GetMenuStringW(menu, position, text, 128, MF_BYPOSITION);
    return text;
}

TEST(DialogMenuWindow, MenuBarTextsAndRoomForTheStatusLine)
{
    live_menu run;
    run.open();
    HMENU bar = GetMenu(run.dialog);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 4);
    const wchar_t* popups[] = {L"&Arquivo", L"&Imagens", L"&Op\u00e7\u00f5es", L"Aj&uda"};
    for (UINT p = 0; p < 4; ++p)
        EXPECT_EQ(menu_text(bar, p), popups[p]);
    HMENU file = GetSubMenu(bar, 0);
    // Positions start at 0 and include separators, so a new item or separator shifts the numbers
    // used here.
    EXPECT_EQ(menu_text(file, 0), L"&Salvar ROM como\u2026");
    EXPECT_EQ(GetMenuItemID(file, 0), static_cast<UINT>(menu_save_as));
    EXPECT_EQ(menu_text(file, 2), L"Preparar &lan\u00e7amento\u2026");
    EXPECT_EQ(GetMenuItemID(file, 2), static_cast<UINT>(menu_prepare_release));
    EXPECT_EQ(GetMenuItemID(file, 6), static_cast<UINT>(menu_exit));
    EXPECT_EQ(menu_text(file, 4), L"&Informa\u00e7\u00f5es da ROM");
    EXPECT_EQ(menu_text(GetSubMenu(bar, 1), 3), L"Abrir &cat\u00e1logo");
    EXPECT_EQ(menu_text(GetSubMenu(bar, 2), 0), L"Compress\u00e3o \u00f3&tima");

    // The controls keep their places; the status line lies below the lowest of them.
    RECT client, button;
    GetClientRect(run.dialog, &client);
    GetWindowRect(GetDlgItem(run.dialog, IDC_COMPRESS), &button);
    // From screen to client coordinates; the 2 converts both corners of the rectangle, so it can
    // be compared with the status area.
    MapWindowPoints(nullptr, run.dialog, reinterpret_cast<POINT*>(&button), 2);
    RECT area = status_area(run.dialog);
    EXPECT_GE(area.top, button.bottom);
    EXPECT_LE(area.bottom, client.bottom);
    EXPECT_EQ(status_text_shown(), "Nenhuma ROM escolhida.");
    EXPECT_TRUE(boxes.empty());
}

TEST(DialogMenuWindow, GreyedUntilAProjectExistsAndOptionsChecked)
{
    live_menu run;
    run.open();
    const std::set<int> needing = {menu_save_as,    menu_make_patch, menu_apply_patch,   menu_rom_info,
                                   menu_export_png, menu_import_png, menu_open_catalogue};
    EXPECT_EQ(run.greyed(), needing);
    // Choosing the option toggles its check mark; the neighbouring option must stay unchecked.
    run.choose(menu_optimal);
    EXPECT_EQ(run.state(menu_optimal) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(run.state(menu_fix_checksum) & MF_CHECKED, 0u);
    // A greyed item sent anyway does nothing.
    SendMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(menu_save_as, 0), 0);
    EXPECT_TRUE(saves.empty());
    EXPECT_TRUE(boxes.empty());
    DestroyWindow(run.dialog);
    run.dialog = nullptr;

    // A second set-up nested in the first. It is destroyed first, which brings back the outer
    // folder as current directory before run's own is removed.
    live_menu with_project;
    with_project.open_with_project();
    EXPECT_EQ(with_project.greyed(), std::set<int>{});
    EXPECT_EQ(with_project.state(menu_optimal) & MF_CHECKED, 0u);  // a new dialog, a new session
}

TEST(DialogMenuWindow, InsertionShowsTheFiguresAndSaveAsWritesANewFile)
{
    live_menu run;
    std::string rom_path = run.open_with_project();
    bytes original = read_file(rom_path);
    EXPECT_EQ(status_text_shown(), "ROM: game.sfc (sem cabeçalho de copiadora)");

    run.click(IDC_COMPRESS);
    box_call box = run.box();
    EXPECT_EQ(box.text, "Arquivos comprimidos com sucesso!");
    EXPECT_EQ(box.caption, caption_1252);
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
    std::string status = status_text_shown();
    EXPECT_NE(status.find("\nInseridos em game.sfc: usados "), std::string::npos) << status;
    // The limit appears in hexadecimal and decimal: 0x10cc8a is 1100938.
    EXPECT_NE(status.find(" de 10cc8a (1100938) bytes, sobram "), std::string::npos) << status;

    std::string output = run.roms + "\\game (traduzida).sfc";
    save_answers.push_back(output);
    run.choose(menu_save_as);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].proposed, "game (traduzida).sfc");
    // Compares the folders themselves, so a different spelling of the same path does not fail the
    // test.
    EXPECT_TRUE(fs::equivalent(saves[0].initial_folder, run.roms));
    EXPECT_EQ(saves[0].default_extension, "sfc");
    EXPECT_EQ(saves[0].title, "Salvar ROM como");
    EXPECT_EQ(saves[0].filter, (std::vector<std::string>{"SNES ROM (*.smc,*.sfc)", "*.smc;*.sfc"}));
    EXPECT_EQ(saves[0].flags & OFN_OVERWRITEPROMPT, static_cast<DWORD>(OFN_OVERWRITEPROMPT));
    EXPECT_EQ(run.box().text, "Arquivos comprimidos com sucesso!");
    EXPECT_EQ(read_file(output).size(), original.size());
    EXPECT_NE(status_text_shown().find("Inseridos em game (traduzida).sfc: usados "), std::string::npos);

    // The ROM itself chosen as the new file: refused, with the error icon.
    save_answers.push_back(rom_path);
    // Read again here, because the insertion above has already changed the ROM since original was
    // taken.
    bytes before = read_file(rom_path);
    run.choose(menu_save_as);
    box = run.box();
    EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(box.caption, caption_1252);
    EXPECT_NE(box.text.find("pr\xF3pria ROM de origem"), std::string::npos) << box.text;
    EXPECT_EQ(read_file(rom_path), before);
}

// ---- the real picture options dialog, filled in by a timer ----

struct options_script {
    // The thread whose windows are searched; set it before the timer starts.
    DWORD thread = 0;
    // Stays false when the dialog never came up, which the test checks before trusting the other
    // fields.
    bool seen = false;
    std::string caption;
    std::vector<std::string> depth_choices;
    std::string width_shown;
    bool own_checked = false;   // "Cada gráfico na sua configuração", as the dialog opened
    bool width_enabled = true;  // the width's field then
    std::vector<UINT> sources_checked;  // grey, file, ROM after choosing the file, then the ROM
    // Timer calls so far; past 200, about 10 seconds at 50 ms each, the search is given up.
    int ticks = 0;
};
// Global because neither the timer's callback nor its caller can pass a pointer to it.
options_script script;

// Stores the first visible window with the wanted caption in the HWND that out points to.
// Returning FALSE ends the enumeration; a window not shown yet is passed over and found on a later
// tick.
BOOL CALLBACK find_options(HWND window, LPARAM out)
{
    char name[64] = {};
    GetWindowTextA(window, name, sizeof name);
    if (std::strcmp(name, "Exportar PNG") != 0 || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// Plays the user. choose() is blocked while the modal dialog is up, but the dialog's own message
// loop still dispatches timer messages, and so this runs. It first notes what the dialog shows,
// then changes it and presses OK, which lets choose() return.
void CALLBACK fill_options(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND options = nullptr;
    EnumThreadWindows(script.thread, find_options, reinterpret_cast<LPARAM>(&options));
    if (++script.ticks > 200)
        KillTimer(nullptr, timer);
    if (!options)
        return;
    // Stopped before the clicks below, so that no further tick can fill in the dialog a second
    // time.
    KillTimer(nullptr, timer);
    script.seen = true;
    char text[64] = {};
    GetWindowTextA(options, text, sizeof text);
    script.caption = text;
    HWND depth = GetDlgItem(options, IDC_PIC_DEPTH);
    for (int i = 0; i < SendMessageA(depth, CB_GETCOUNT, 0, 0); ++i) {
        SendMessageA(depth, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        script.depth_choices.push_back(text);
    }
    GetDlgItemTextA(options, IDC_PIC_WIDTH, text, sizeof text);
    script.width_shown = text;
    // Read before the clicks, so these two show the dialog as it opened.
    script.own_checked = IsDlgButtonChecked(options, IDC_PIC_OWN) == BST_CHECKED;
    script.width_enabled = IsWindowEnabled(GetDlgItem(options, IDC_PIC_WIDTH)) != FALSE;
    // One form for all: 2 bpp, 8 tiles a row, the palette from the ROM, as a user sets them.
    SendDlgItemMessageA(options, IDC_PIC_OWN, BM_CLICK, 0, 0);
    SendMessageA(depth, CB_SETCURSEL, 0, 0);
    SetDlgItemTextA(options, IDC_PIC_WIDTH, "8");
    // The file is chosen first only to show that choosing the ROM afterwards clears it again.
    SendDlgItemMessageA(options, IDC_PIC_FROM_FILE, BM_CLICK, 0, 0);
    SendDlgItemMessageA(options, IDC_PIC_FROM_ROM, BM_CLICK, 0, 0);
    for (int id : {IDC_PIC_GREY, IDC_PIC_FROM_FILE, IDC_PIC_FROM_ROM})
        script.sources_checked.push_back(IsDlgButtonChecked(options, id));
    SetDlgItemTextA(options, IDC_PIC_ADDRESS, "c00000");
    SendDlgItemMessageA(options, IDOK, BM_CLICK, 0, 0);
}

TEST(DialogMenuWindow, ExportThroughThePictureOptionsThenTheCatalogue)
{
    live_menu run;
    run.open_with_project();
    script = options_script{};
    script.thread = GetCurrentThreadId();
    // Started before the command, since choose() does not return until the dialog is closed.
    // Without a window, Windows picks the timer's id and passes it to the callback, which uses it
    // to stop the timer.
    SetTimer(nullptr, 0, 50, fill_options);
    run.choose(menu_export_png);
    ASSERT_TRUE(script.seen);
    EXPECT_EQ(script.caption, "Exportar PNG");
    EXPECT_EQ(script.depth_choices, (std::vector<std::string>{"2 bpp", "4 bpp", "8 bpp"}));
    EXPECT_EQ(script.width_shown, "16");
    EXPECT_TRUE(script.own_checked);
    EXPECT_FALSE(script.width_enabled);
    // The palette's sources exclude each other: the ROM chosen, the file is not.
    EXPECT_EQ(script.sources_checked, (std::vector<UINT>{BST_UNCHECKED, BST_UNCHECKED, BST_CHECKED}));
    // The streamed text is evaluated only when the check fails, that is when boxes has a first
    // element.
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_FALSE(session.pictures.own_settings);
    EXPECT_EQ(session.pictures.bpp, 2);
    EXPECT_EQ(session.pictures.width, "8");
    EXPECT_EQ(session.pictures.palette, palette_from_rom);
    // Pictures are named after the record's address; c1e391 is record 0.
    EXPECT_TRUE(file_exists(run.work + "\\imagens\\grafico_c1e391.png"));
    EXPECT_NE(status_text_shown().find("\n356 imagens gravadas em " + run.work + "\\imagens."), std::string::npos)
        << status_text_shown();
    // The form is kept as every graphic's settings, CR LF as everywhere.
    const std::string settings = read_text(run.work + "\\graficos.ini");
    // The last record: 0xC1E391 + 5 * 355 = 0xC1EA80, so the form has reached the end of the
    // table.
    EXPECT_NE(settings.find("[c1ea80]\r\nbpp = 2\r\nwidth = 8\r\npalette = rom c00000\r\npalette_row = 0\r\n"),
              std::string::npos);

    // The catalogue shows each graphic in it.
    run.choose(menu_open_catalogue);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_EQ(executed, std::vector<std::string>{"open " + run.work + "\\catalogo.html"});
    EXPECT_NE(read_text(run.work + "\\catalogo.html").find("2 bpp, 8 tiles por linha, paleta da ROM em c00000, linha 0"),
              std::string::npos);
}

// ---- the real release dialog, filled in by a timer ----

struct release_script {
    DWORD thread = 0;
    bool seen = false;
    std::wstring name_shown, ok_text;
    int ticks = 0;
};
release_script release_run;

// Works as find_options does, but reads the caption as UTF-16, so its ç compares equal whatever
// the code page.
BOOL CALLBACK find_release_options(HWND window, LPARAM out)
{
    wchar_t name[64] = {};
    GetWindowTextW(window, name, 64);
    if (std::wstring(name) != L"Preparar lan\u00e7amento" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// Runs inside the modal dialog's message loop, as fill_options does: notes the name offered and
// the button's text, then types a release and presses OK.
void CALLBACK fill_release_options(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND options = nullptr;
    EnumThreadWindows(release_run.thread, find_release_options, reinterpret_cast<LPARAM>(&options));
    if (++release_run.ticks > 200)
        KillTimer(nullptr, timer);
    if (!options)
        return;
    KillTimer(nullptr, timer);
    release_run.seen = true;
    wchar_t text[256] = {};
    GetDlgItemTextW(options, IDC_REL_NAME, text, 256);
    release_run.name_shown = text;
    GetDlgItemTextW(options, IDOK, text, 256);
    release_run.ok_text = text;
    // A name with a letter outside the ANSI code page, as a user may type it.
    SetDlgItemTextW(options, IDC_REL_NAME, L"Tradu\u00e7\u00e3o \u0142");
    SetDlgItemTextW(options, IDC_REL_VERSION, L"2.0");
    SetDlgItemTextW(options, IDC_REL_AUTHORS, L"Ana");
    SendDlgItemMessageW(options, IDOK, BM_CLICK, 0, 0);
}

TEST(DialogMenuWindow, ReleaseThroughItsDialog)
{
    live_menu run;
    run.open_with_project();
    // A release remembered from before; its name has to appear in the dialog, and the new one has
    // to replace it in this file.
    write_text(run.work + "\\lancamento.txt", "nome=Antigo\r\nversao=1.0\r\n");
    release_run = release_script{};
    release_run.thread = GetCurrentThreadId();
    SetTimer(nullptr, 0, 50, fill_release_options);
    run.choose(menu_prepare_release);
    ASSERT_TRUE(release_run.seen);
    EXPECT_EQ(release_run.name_shown, L"Antigo");  // the remembered one first
    EXPECT_EQ(release_run.ok_text, L"Preparar");
    box_call done = run.box();
    EXPECT_EQ(done.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    // UTF-8 for the typed name, with the language and version added; it names both the folder and
    // the page inside it.
    const std::string stem = "Tradu\xC3\xA7\xC3\xA3o \xC5\x82 (PT-BR) v2.0";
    // u8path, because a plain narrow string would be read in the ANSI code page, and ł could be
    // lost.
    EXPECT_TRUE(fs::is_directory(fs::u8path(run.work + "\\" + stem))) << done.text;
    EXPECT_TRUE(fs::exists(fs::u8path(run.work + "\\" + stem + "\\" + stem + ".html")));
    EXPECT_NE(read_text(run.work + "\\lancamento.txt").find("nome=Tradu\xC3\xA7\xC3\xA3o \xC5\x82\r\n"), std::string::npos);
}

// Pictures edited and not imported yet: the export asks first; No keeps them, Yes writes.
TEST(DialogMenuWindow, ExportAsksBeforeWritingOverEditedPictures)
{
    live_menu run;
    run.open_with_project();
    // A fresh script and timer for each export, because fill_options stops its timer once it has
    // met the dialog. A failed ASSERT in here ends the lambda, not the test.
    auto export_pictures_now = [&run] {
        script = options_script{};
        script.thread = GetCurrentThreadId();
        SetTimer(nullptr, 0, 50, fill_options);
        run.choose(menu_export_png);
        ASSERT_TRUE(script.seen);
    };
    export_pictures_now();
    // Nothing was in imagens before the first export, so it has nothing to ask about.
    ASSERT_TRUE(boxes.empty()) << boxes[0].text;
    const std::string edited = run.work + "\\imagens\\grafico_c1e396.png";
    // Another graphic's exported picture serves as the edit: a proper PNG that differs from what
    // record 1, c1e396, would be given.
    const bytes edit = read_file(run.work + "\\imagens\\grafico_c1ea80.png");
    write_file(edited, edit);
    const std::string question = "1 imagem em imagens difere do que a exporta\xE7\xE3o gravaria (editada e ainda "
                                 "n\xE3o importada?): grafico_c1e396.png.\nSobrescrev\xEA-la?";

    yes_no_answers.push_back(IDNO);
    export_pictures_now();
    box_call box = run.box();
    EXPECT_EQ(box.text, question);
    EXPECT_EQ(box.caption, caption_1252);
    // The exact flags matter: MB_DEFBUTTON2 makes No the default, so pressing Enter keeps the
    // edited picture.
    EXPECT_EQ(box.type, static_cast<UINT>(MB_YESNO | MB_DEFBUTTON2));
    EXPECT_EQ(read_file(edited), edit);

    yes_no_answers.push_back(IDYES);
    export_pictures_now();
    box = run.box();
    EXPECT_EQ(box.text, question);
    // Yes has written the graphic's own picture over the edit.
    EXPECT_NE(read_file(edited), edit);
    EXPECT_NE(status_text_shown().find("\n356 imagens gravadas em " + run.work + "\\imagens."), std::string::npos)
        << status_text_shown();
}

// ---- the real box to copy from, read and closed by a timer ----

struct text_box_script {
    DWORD thread = 0;
    bool seen = false;
    std::wstring text, copied;
};
text_box_script box_script;

BOOL CALLBACK find_text_box(HWND window, LPARAM out)
{
    wchar_t name[64] = {};
    GetWindowTextW(window, name, 64);
    if (std::wstring(name) != L"Informa\u00e7\u00f5es da ROM" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
}

// Reads the box, presses its copy button, takes the text back from the clipboard and closes the
// box. It has no limit on ticks; the test stops the timer after the command.
void CALLBACK read_text_box(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = nullptr;
    EnumThreadWindows(box_script.thread, find_text_box, reinterpret_cast<LPARAM>(&box));
    if (!box)
        return;
    KillTimer(nullptr, timer);
    box_script.seen = true;
    std::vector<wchar_t> text(4096, L'\0');
    GetDlgItemTextW(box, IDC_TEXT_BOX_TEXT, text.data(), static_cast<int>(text.size()));
    box_script.text = text.data();
    // Pressed before OpenClipboard below, because the dialog could not fill a clipboard that is
    // held open here.
    SendDlgItemMessageW(box, IDC_TEXT_BOX_COPY, BM_CLICK, 0, 0);
    if (OpenClipboard(box)) {
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            // The clipboard keeps ownership of the handle: the text is copied while it is locked,
            // and the handle is not freed.
            box_script.copied = static_cast<const wchar_t*>(GlobalLock(data));
            GlobalUnlock(data);
        }
        CloseClipboard();
    }
    SendDlgItemMessageW(box, IDOK, BM_CLICK, 0, 0);
}

TEST(DialogMenuWindow, RomInfoInABoxToCopyFrom)
{
    live_menu run;
    run.open_with_project();
    box_script = text_box_script{};
    box_script.thread = GetCurrentThreadId();
    UINT_PTR timer = SetTimer(nullptr, 0, 50, read_text_box);
    run.choose(menu_rom_info);
    // Needed when the box never appeared, since only finding it stops the timer from inside.
    KillTimer(nullptr, timer);
    ASSERT_TRUE(box_script.seen);
    // 53 is the length of the expected text, counting CR LF as two. The image's title field is
    // padded to 21 characters; the blanks are not shown.
    EXPECT_EQ(box_script.text.substr(0, 53), L"T\u00edtulo interno: GRENDIX&MOLTA\r\nCabe\u00e7alho de copiadora");
    EXPECT_NE(box_script.text.find(L"\r\nArquivo inteiro:\r\n  CRC32   "), std::wstring::npos);
    EXPECT_EQ(box_script.copied, box_script.text);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
}

// What a timer of the window's thread sees while a job runs.
struct job_probe {
    int ticks_while_busy = 0;
    // Starts true and is only ever cleared, so it means something only when ticks_while_busy is
    // above 0.
    bool wait_cursor = true;
};
job_probe probe;

// Ticks outside a job are ignored. While session.busy is set, a call here shows that the thread
// still dispatches messages.
void CALLBACK probe_job(HWND, UINT, UINT_PTR, DWORD)
{
    if (!session.busy)
        return;
    ++probe.ticks_while_busy;
    // Comparing handles works because LoadCursor returns the same shared handle for a system
    // cursor each time.
    if (GetCursor() != LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)))
        probe.wait_cursor = false;
}

TEST(DialogMenuWindow, ALongJobKeepsTheWindowServedAndDropsCommandsMeanwhile)
{
    live_menu run;
    run.open_with_project();
    run.choose(menu_optimal);
    probe = job_probe{};
    UINT_PTR timer = SetTimer(nullptr, 0, 10, probe_job);
    // Queued before the job starts, so the job's own message loop meets them.
    PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(menu_about, 0), 0);
    PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(IDC_COMPRESS, BN_CLICKED), 0);
    PostMessageA(run.dialog, WM_CLOSE, 0, 0);
    // Returns after the job has ended, though the three messages queued above were met while it
    // ran.
    run.click(IDC_COMPRESS);
    KillTimer(nullptr, timer);
    // Just this one box: the About command and the second insertion must not have added theirs.
    EXPECT_EQ(run.box().text, "Arquivos comprimidos com sucesso!");
    MSG message;
    // Empties the queue, so that a command merely put off until after the job would still show its
    // box here.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    // The close request was dropped as well, so the window is still there.
    EXPECT_TRUE(IsWindow(run.dialog) && IsWindowVisible(run.dialog));
    EXPECT_FALSE(session.busy);
    EXPECT_GT(probe.ticks_while_busy, 0);  // the thread's messages were served during the job
    EXPECT_TRUE(probe.wait_cursor);

    // A quick job meets what waits in the queue too (an import from an empty imagens).
    CreateDirectoryA((run.work + "\\imagens").c_str(), nullptr);
    PostMessageA(run.dialog, WM_COMMAND, MAKEWPARAM(menu_about, 0), 0);
    run.choose(menu_import_png);
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&message);
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    EXPECT_NE(status_text_shown().find("\n0 arquivos gravados em " + run.work + "\\arquivos."), std::string::npos)
        << status_text_shown();

    // With no job running the same command does show its box, so its silence above came from the
    // job.
    run.choose(menu_about);
    box_call about = run.box();
    EXPECT_EQ(about.caption, "Sobre");
    EXPECT_EQ(about.type, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
}

}  // namespace
