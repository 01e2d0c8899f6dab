// The real dialog under Windows (Wine): resource 101 and the icon as the program
// carries them, and the live dialog driven by WM_COMMAND. Only the file chooser
// and the message box are replaced, through win32_calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/dialog.h"
#include "app/globals.h"
#include "base/messages.h"
#include "base/windows_text.h"
#include "project/text_encoding.h"
#include "support/child_process.h"
#include "support/synthetic_rom.h"
#include "win32/resource.h"
#include "win32/win32_dialog.h"

namespace fs = std::filesystem;

namespace {

using id_set = std::set<int>;
// The three sets are the states that tests compare with live_dialog::enabled(): nothing usable
// yet, a ROM accepted but no arquivos folder, and everything on.
const id_set only_select = {IDC_SELECT_ROM};
const id_set select_and_extract = {IDC_SELECT_ROM, IDC_EXTRACT};
// Doubles as the list that live_dialog::enabled() probes, so a control missing here would never be
// reported as enabled or disabled.
const id_set all_controls = {IDC_SELECT_ROM, IDC_EXTRACT, IDC_COMPRESS, IDC_POSITION, IDC_MAX_SIZE};

// The Windows-1252 bytes that the ANSI boxes and controls get (the texts are
// UTF-8 inside), written out.
const std::string caption_1252 = "Aten\xE7\xE3o!";
// Stops at the opening bracket; a test appends the title it expects and the closing one, or just
// the closing one when the title comes out empty.
const std::string wrong_game_1252 = "A ROM n\xE3o aparenta ser do jogo esperado.\n\rROM ID encontrado: [";

// ---- the two hooks ----

struct chooser_call {
    DWORD struct_size;
    HWND owner;
    std::vector<std::string> filter;  // the zero-separated texts up to the double zero
    std::string title;
    DWORD flags;
    DWORD max_file;
    // True only for a buffer that exists and starts with a zero; a null buffer counts as false.
    bool started_empty;
    bool no_initial_folder;
    bool no_default_extension;
};

struct box_call {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

// The hooks are plain function pointers without a context argument, so what they record and answer
// lives in globals. The live_dialog constructor empties all four, which keeps one run's calls out
// of the next.
std::vector<chooser_call> chooser_calls;
std::deque<std::optional<std::string>> chooser_answers;  // UTF-8; nullopt: the user cancels
std::vector<box_call> box_calls;
std::deque<int> yes_no_answers;  // IDYES or IDNO, for the boxes that ask

// A failed conversion is recorded as a test failure, but the test goes on with whatever is in out.
std::wstring utf16(const std::string& text)
{
    std::wstring out;
    EXPECT_TRUE(utf16_from_utf8(text, out)) << text;
    return out;
}

// Null becomes an empty text, so a missing title and an empty one look the same in a chooser_call.
std::string utf8(const wchar_t* text) { return text ? utf8_from_utf16(std::wstring(text)) : std::string(); }

// The UTF-8 path of a file name of the tests, as the file calls take it.
fs::path native(const std::string& path) { return fs::u8path(path); }

// Stands in for GetOpenFileNameW: records the request, then plays the next queued answer. Each
// call takes one answer from the front, so a test must queue one before every click on the select
// button.
BOOL WINAPI fake_chooser(LPOPENFILENAMEW request)
{
    chooser_call call{request->lStructSize, request->hwndOwner, {}, utf8(request->lpstrTitle),
                      request->Flags, request->nMaxFile, request->lpstrFile && request->lpstrFile[0] == L'\0',
                      request->lpstrInitialDir == nullptr, request->lpstrDefExt == nullptr};
    // Each step jumps over one text and its zero; the loop ends at the empty text that the double
    // zero forms. "A\0B\0\0" gives A, then B.
    for (const wchar_t* p = request->lpstrFilter; p && *p; p += wcslen(p) + 1)
        call.filter.push_back(utf8(p));
    // Recorded before the answer is looked at, so cancelled calls are counted too.
    chooser_calls.push_back(call);
    std::optional<std::string> answer = chooser_answers.front();
    chooser_answers.pop_front();
    if (!answer)
        return FALSE;
    std::wstring chosen = utf16(*answer);
    // nMaxFile counts the closing zero, so a buffer of 256 holds at most 255 characters. A longer
    // path is turned down just like a cancel, with the buffer untouched.
    if (chosen.size() >= request->nMaxFile)
        return FALSE;
    wcscpy(request->lpstrFile, chosen.c_str());
    // Like the real chooser, leave the current directory in the file's folder.
    SetCurrentDirectoryW(native(*answer).parent_path().c_str());
    return TRUE;
}

// Stands in for MessageBoxA. Null texts are recorded as "<null>", so a later comparison fails with
// a readable value instead of crashing on the null pointer.
int WINAPI fake_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    box_calls.push_back({owner, text ? text : "<null>", caption ? caption : "<null>", type});
    // Only Yes/No boxes take from yes_no_answers; every other kind is answered with OK at once.
    if ((type & MB_TYPEMASK) != MB_YESNO)
        return IDOK;
    // A question no test prepared for counts as a failure and is answered No, so the run can still
    // finish without overwriting anything.
    EXPECT_FALSE(yes_no_answers.empty()) << "an unexpected question: " << (text ? text : "");
    if (yes_no_answers.empty())
        return IDNO;
    int answer = yes_no_answers.front();
    yes_no_answers.pop_front();
    return answer;
}

// The path goes into the attribute as it is, without XML escaping, so callers pass paths free of
// '&', '<' and quotes. Position and maximum size equal what the dialog shows when there is no
// project.
std::string project_file_text(const std::string& rom_path)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<game parser_version=\"1.0\" path=\"" + rom_path +
           "\" mapper=\"HIROM\" max_compressed_size=\"10CC8A\" compressed_data_position=\"180000\">\n</game>\n";
}

// 128 KB with just a title, padded to 21 characters: enough for the dialog to accept the ROM, for
// tests that never extract from it.
bytes small_game(const char* title = "GRENDIX&MOLTA        ") { return make_image(0x20000, title); }

// base\name, both UTF-8.
std::string under(const std::string& base, const std::string& name) { return (native(base) / native(name)).u8string(); }

// One run: a working folder "work" and a folder "roms" beside it, both in the
// folder place (UTF-8, any name Windows allows) of a fresh temporary folder;
// the run starts in "work".
struct live_dialog {
    // work and roms are built from root.path, and members are initialised in the order they are
    // declared, so root has to stay first.
    scratch_folder root;
    std::string work, roms;
    HWND dialog = nullptr;

    // An empty place adds no folder level: joining it only leaves a trailing separator, and "work"
    // then follows directly below root.
    explicit live_dialog(const std::string& place = "")
        : work(under(under(root.path, place), "work")), roms(under(under(root.path, place), "roms"))
    {
        reset_globals();
        fs::create_directories(native(work));
        fs::create_directories(native(roms));
        // Must come before current_directory() is read. It also makes relative names such as
        // "data.xml" in the tests land in work.
        SetCurrentDirectoryW(utf16(work).c_str());
        working_folder = current_directory();
        chooser_calls.clear();
        chooser_answers.clear();
        box_calls.clear();
        yes_no_answers.clear();
        // From here until the destructor, no real chooser or message box can open and block the
        // run.
        win32_calls.get_open_file_name = fake_chooser;
        win32_calls.message_box = fake_box;
    }
    ~live_dialog()
    {
        // The window goes while the fake hooks are still in place. Tests that destroy the dialog
        // themselves set the pointer to null, so it is not destroyed twice.
        if (dialog)
            DestroyWindow(dialog);
        win32_calls = win32_blocking_calls{};
        reset_globals();
    }

    void open()
    {
        // Creates the dialog modeless, so the test keeps control and needs no message loop.
        // WM_INITDIALOG is handled inside this call, which is why tests write data.xml before
        // open().
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MAIN_DIALOG), nullptr,
                                    main_dialog_procedure, 0);
        // A fatal assertion leaves only open(), not the calling test.
        ASSERT_NE(dialog, nullptr);
    }
    // A click as the user makes it: only on an enabled control.
    void click(int id)
    {
        HWND control = GetDlgItem(dialog, id);
        ASSERT_TRUE(IsWindowEnabled(control)) << "control " << id << " is disabled";
        // SendMessage returns after the command has been handled, so a test can check boxes, files
        // and control states on the next line.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
    }
    void choose(const std::string& path)
    {
        chooser_answers.push_back(path);
        click(IDC_SELECT_ROM);
    }
    std::string rom(const bytes& image, const char* name = "game.sfc")
    {
        // The image goes to roms, not work, so the fake chooser really moves the current directory
        // away from the working folder.
        std::string path = under(roms, name);
        write_file(path, image);
        return path;
    }
    id_set enabled() const
    {
        id_set on;
        for (int id : all_controls)
            if (IsWindowEnabled(GetDlgItem(dialog, id)))
                on.insert(id);
        return on;
    }
    std::string text(int id) const
    {
        // Reads through the ANSI call, so letters arrive as code page bytes, not UTF-8; at most
        // 255 of them fit.
        char buffer[256] = {};
        GetWindowTextA(GetDlgItem(dialog, id), buffer, sizeof buffer);
        return buffer;
    }
    void set_text(int id, const char* text) { SetWindowTextA(GetDlgItem(dialog, id), text); }
    // The one box shown since the last call, checked for owner, caption and
    // kind: one OK button and no icon, or (a question) Yes and No with No the default.
    std::string box(UINT type = MB_OK)
    {
        // Demands exactly one box, so one left unchecked by an earlier step makes the next call
        // fail. With several, the last is returned. The list is emptied afterwards, ready for the
        // next step.
        EXPECT_EQ(box_calls.size(), 1u);
        if (box_calls.empty())
            return "<no box>";
        box_call call = box_calls.back();
        box_calls.clear();
        EXPECT_EQ(call.owner, dialog);
        EXPECT_EQ(call.caption, caption_1252);
        EXPECT_EQ(call.type, type);
        return call.text;
    }
    std::string question() { return box(MB_YESNO | MB_DEFBUTTON2); }
    // Compares the folders themselves, not their spelling, so a short name or other letter case
    // does not matter.
    bool in_working_folder() const { return fs::equivalent(fs::current_path(), native(work)); }
};

// ---- resource 101 as stored in the program ----

struct template_reader {
    // The one reading position, moved on by each method. Fields have no markers, so the calls must
    // follow the template's layout exactly; one read too many shifts everything behind it.
    const WORD* p;
    WORD word() { return *p++; }
    DWORD dword()
    {
        // The low word is stored first: the words 0x0000 and 0x8000 give 0x80000000, which is
        // WS_POPUP.
        DWORD low = word();
        return low | (static_cast<DWORD>(word()) << 16);
    }
    short coordinate() { return static_cast<short>(word()); }
    std::wstring text()
    {
        std::wstring s;
        // The closing zero is consumed as well, leaving p on the next field; an empty text takes
        // up just that one word.
        while (WORD c = word())
            s += static_cast<wchar_t>(c);
        return s;
    }
    // A name-or-ordinal field: 0xFFFF then an ordinal, or a text.
    std::wstring name_or_ordinal(WORD& ordinal)
    {
        // Zero tells the caller that the field was a text. The words 0xFFFF, 0x0080 give ordinal
        // 0x80 and an empty text; a single zero word gives ordinal 0 and an empty text.
        ordinal = 0;
        if (*p == 0xFFFF) {
            ++p;
            ordinal = word();
            return std::wstring();
        }
        return text();
    }
    void align()
    {
        // Alignment goes by address. p is always on an even one, so at most a single word is
        // skipped.
        while (reinterpret_cast<uintptr_t>(p) % 4)
            ++p;
    }
};

// Looks in the running program itself (null module) and gives null when the resource is absent.
// The memory belongs to the loaded module and is not freed.
const void* resource_bytes(LPCSTR name, LPCSTR type, DWORD* size = nullptr)
{
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found)
        return nullptr;
    if (size)
        *size = SizeofResource(nullptr, found);
    return LockResource(LoadResource(nullptr, found));
}

TEST(DialogWindowResource, Dialog101ByteForByte)
{
    const void* bytes_101 = resource_bytes(MAKEINTRESOURCEA(IDD_MAIN_DIALOG), RT_DIALOG);
    ASSERT_NE(bytes_101, nullptr);
    template_reader in{static_cast<const WORD*>(bytes_101)};
    // The first double word is the window style, the next the extended style, which is zero.
    EXPECT_EQ(in.dword(), static_cast<DWORD>(DS_SETFONT | DS_CENTER | DS_3DLOOK | WS_POPUP | WS_VISIBLE |
                                             WS_CAPTION | WS_SYSMENU));  // no min/max box, fixed size
    EXPECT_EQ(in.dword(), 0u);
    WORD count = in.word();
    EXPECT_EQ(count, 7);
    // Place and size of the dialog in dialog units, not pixels: x 6, y 5, width 189, height 86.
    EXPECT_EQ(in.coordinate(), 6);
    EXPECT_EQ(in.coordinate(), 5);
    EXPECT_EQ(in.coordinate(), 189);
    EXPECT_EQ(in.coordinate(), 86);
    WORD ordinal;
    EXPECT_EQ(in.name_or_ordinal(ordinal), L"");  // no menu
    EXPECT_EQ(ordinal, 0);
    EXPECT_EQ(in.name_or_ordinal(ordinal), L"");  // the standard dialog class
    EXPECT_EQ(ordinal, 0);
    EXPECT_EQ(in.text(), L"SNES Grendix & Molta tools - v 1.0");
    // Point size and face name are present only because the style contains DS_SETFONT; without it
    // the items would start right after the title.
    EXPECT_EQ(in.word(), 8);
    EXPECT_EQ(in.text(), L"Tahoma");

    const DWORD button = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;  // never BS_DEFPUSHBUTTON
    const DWORD edit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_LEFT | ES_AUTOHSCROLL | WS_DISABLED;
    const DWORD label = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
    // Listed in template order, which is also the tab order and the order in which the live
    // dialog's children are walked in LayoutTextsAndStartStates. The labels carry 0xFFFF because
    // nothing looks them up by id.
    struct item {
        WORD id;
        WORD kind;  // 0x80 button, 0x81 edit, 0x82 static
        const wchar_t* text;
        short x, y, cx, cy;
        DWORD style;
    } items[] = {
        {IDC_SELECT_ROM, 0x80, L"Selecionar ROM", 11, 8, 65, 14, button},
        {IDC_EXTRACT, 0x80, L"Descomprimir Gr\u00e1ficos", 98, 8, 80, 14, button | WS_DISABLED},
        {IDC_COMPRESS, 0x80, L"Comprimir Gr\u00e1ficos", 98, 67, 80, 14, button | WS_DISABLED},
        {IDC_POSITION, 0x81, L"", 85, 31, 64, 12, edit},
        {0xFFFF, 0x82, L"Comprimir em", 12, 33, 70, 8, label},
        {0xFFFF, 0x82, L"Tamanho M\u00e1ximo", 12, 49, 70, 8, label},
        {IDC_MAX_SIZE, 0x81, L"", 85, 47, 64, 12, edit},
    };
    // Bounded by both numbers, so a wrong count, already reported above, reads past neither the
    // template nor items.
    for (int i = 0; i < count && i < 7; ++i) {
        const item& want = items[i];
        SCOPED_TRACE(i);
        // Each item starts on a double word boundary, while the text before it can end on any
        // word.
        in.align();
        EXPECT_EQ(in.dword(), want.style);
        EXPECT_EQ(in.dword(), 0u);
        EXPECT_EQ(in.coordinate(), want.x);
        EXPECT_EQ(in.coordinate(), want.y);
        EXPECT_EQ(in.coordinate(), want.cx);
        EXPECT_EQ(in.coordinate(), want.cy);
        EXPECT_EQ(in.word(), want.id);
        EXPECT_EQ(in.name_or_ordinal(ordinal), L"");
        EXPECT_EQ(ordinal, want.kind);
        EXPECT_EQ(in.name_or_ordinal(ordinal), want.text);
        EXPECT_EQ(in.word(), 0);  // no creation data
    }
}

TEST(DialogWindowResource, IconHasA16AndA32ImageOf32BitColour)
{
#pragma pack(push, 2)
    // Packed to 14 bytes, the stored size of an entry. Natural alignment would round the struct up
    // to 16, and entries[1] would then be read two bytes too late.
    struct group_entry {
        BYTE width, height, colours, reserved;
        WORD planes, bit_count;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const WORD* group = static_cast<const WORD*>(resource_bytes(MAKEINTRESOURCEA(IDI_APP_ICON), RT_GROUP_ICON));
    ASSERT_NE(group, nullptr);
    // The group starts with three words: a reserved one, the type (1 for icons) and the number of
    // images. The entries follow at group + 3.
    EXPECT_EQ(group[1], 1);  // icons
    ASSERT_EQ(group[2], 2);
    const auto* entries = reinterpret_cast<const group_entry*>(group + 3);
    std::set<int> sizes;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(entries[i].width, entries[i].height);
        EXPECT_EQ(entries[i].bit_count, 32);
        sizes.insert(entries[i].width);
        // An entry only describes its image; the pixels are a separate RT_ICON resource under the
        // entry's id, so the two descriptions are checked against each other.
        const auto* image = static_cast<const BITMAPINFOHEADER*>(
            resource_bytes(MAKEINTRESOURCEA(entries[i].id), RT_ICON));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->biWidth, entries[i].width);
        EXPECT_EQ(image->biBitCount, 32);
    }
    EXPECT_EQ(sizes, (std::set<int>{16, 32}));
    for (int size : {16, 32}) {
        // Loads each size as Windows would for a window. Without LR_SHARED the caller owns the
        // icon, hence DestroyIcon below.
        HANDLE icon = LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_APP_ICON), IMAGE_ICON, size,
                                 size, 0);
        EXPECT_NE(icon, nullptr) << size;
        if (icon)
            DestroyIcon(static_cast<HICON>(icon));
    }
}

// ---- the live dialog ----

TEST(DialogWindowStart, LayoutTextsAndStartStates)
{
    // One start without data.xml and one with it. Both must show the same position and size, as
    // the project carries the default values.
    struct row {
        bool project;
        id_set enabled;
    } rows[] = {{false, only_select}, {true, all_controls}};
    for (const row& r : rows) {
        SCOPED_TRACE(r.project);
        live_dialog run;
        if (r.project) {
            // Nothing is expected at this path: the start takes over the recorded path and enables
            // everything, while snes_rom.data stays null.
            std::string text = project_file_text("D:\\hack\\rom.sfc");
            write_file("data.xml", bytes(text.begin(), text.end()));
        }
        run.open();
        EXPECT_EQ(run.enabled(), r.enabled);
        EXPECT_EQ(run.text(IDC_POSITION), "180000");
        EXPECT_EQ(run.text(IDC_MAX_SIZE), "10CC8A");
        EXPECT_STREQ(snes_rom.path.c_str(), r.project ? "D:\\hack\\rom.sfc" : "");
        EXPECT_EQ(snes_rom.data, nullptr);
        EXPECT_TRUE(box_calls.empty());

        char caption[64] = {};
        GetWindowTextA(run.dialog, caption, sizeof caption);
        EXPECT_STREQ(caption, "SNES Grendix & Molta tools - v 1.0");
        LONG style = GetWindowLongA(run.dialog, GWL_STYLE);
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_VISIBLE), WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
        EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0);

        // Children in resource order, with the texts in Windows-1252 and the
        // places the dialog units give.
        struct child {
            const char* kind;
            int id;
            const char* text;
            RECT units;  // x, y, width, height
        } children[] = {
            {"Button", IDC_SELECT_ROM, "Selecionar ROM", {11, 8, 65, 14}},
            {"Button", IDC_EXTRACT, "Descomprimir Gr\xE1" "ficos", {98, 8, 80, 14}},
            {"Button", IDC_COMPRESS, "Comprimir Gr\xE1" "ficos", {98, 67, 80, 14}},
            {"Edit", IDC_POSITION, "180000", {85, 31, 64, 12}},
            {"Static", 0xFFFF, "Comprimir em", {12, 33, 70, 8}},
            {"Static", 0xFFFF, "Tamanho M\xE1ximo", {12, 49, 70, 8}},
            {"Edit", IDC_MAX_SIZE, "10CC8A", {85, 47, 64, 12}},
        };
        // Children come in the order they were created, which is the template's; the null check
        // after the loop proves there is no eighth one.
        HWND window = GetWindow(run.dialog, GW_CHILD);
        for (const child& want : children) {
            SCOPED_TRACE(want.text);
            ASSERT_NE(window, nullptr);
            char kind[32] = {}, text[64] = {};
            GetClassNameA(window, kind, sizeof kind);
            GetWindowTextA(window, text, sizeof text);
            EXPECT_STRCASEEQ(kind, want.kind);
            // The labels' id can come back as -1 or 0xFFFF; the mask makes both 0xFFFF.
            EXPECT_EQ(GetDlgCtrlID(window) & 0xFFFF, want.id);
            EXPECT_STREQ(text, want.text);
            // The dialog manager converts the place and the size each on its own.
            RECT expected = want.units, actual;
            // The right and bottom fields hold a width and a height, converted apart from the
            // place because rounding differs. With a base unit 6 pixels wide, 11 becomes 17 and 65
            // becomes 98, together 115, while the right edge 76 would become 114.
            MapDialogRect(run.dialog, &expected);
            GetWindowRect(window, &actual);
            // Turns the screen rectangle into the dialog's client coordinates, treating its two
            // corners as two points.
            MapWindowPoints(nullptr, run.dialog, reinterpret_cast<POINT*>(&actual), 2);
            EXPECT_EQ(actual.left, expected.left);
            EXPECT_EQ(actual.top, expected.top);
            EXPECT_EQ(actual.right - actual.left, expected.right);
            EXPECT_EQ(actual.bottom - actual.top, expected.bottom);
            window = GetWindow(window, GW_HWNDNEXT);
        }
        EXPECT_EQ(window, nullptr);
    }
}

TEST(DialogWindowStart, EveryLabelAndButtonShowsItsWholeText)
{
    live_dialog run;
    run.open();
    HDC dc = GetDC(run.dialog);
    // Without the dialog's own font the texts would be measured in the device context's default
    // font, and the widths would mean nothing.
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(run.dialog, WM_GETFONT, 0, 0)));
    for (HWND window = GetWindow(run.dialog, GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT)) {
        char kind[32] = {}, text[64] = {};
        GetClassNameA(window, kind, sizeof kind);
        // Edit boxes scroll sideways (ES_AUTOHSCROLL), so their text need not fit.
        if (lstrcmpiA(kind, "Edit") == 0)
            continue;
        GetWindowTextA(window, text, sizeof text);
        SIZE extent;
        GetTextExtentPoint32A(dc, text, lstrlenA(text), &extent);
        RECT inside;
        GetClientRect(window, &inside);
        // A push button draws its text inside a frame of two pixels on each side.
        LONG room = inside.right - (lstrcmpiA(kind, "Button") == 0 ? 4 : 0);
        EXPECT_LE(extent.cx, room) << text;
    }
    ReleaseDC(run.dialog, dc);
}

TEST(DialogWindowStart, UnusableProjectIsReportedAndTheDialogGoesOn)
{
    live_dialog run;
    // A tag cut off in the middle, so data.xml exists but cannot be parsed. Only the fact that one
    // box appears is checked, not its wording.
    write_file("data.xml", bytes{'<', 'g', 'a', 'm', 'e'});
    run.open();
    EXPECT_NE(run.box(), "");
    EXPECT_EQ(run.enabled(), only_select);
    EXPECT_TRUE(IsWindowVisible(run.dialog));
}

TEST(DialogWindowSelectRom, ChooserRequestAndCancel)
{
    live_dialog run;
    run.open();
    chooser_answers.push_back(std::nullopt);
    run.click(IDC_SELECT_ROM);
    ASSERT_EQ(chooser_calls.size(), 1u);
    const chooser_call& call = chooser_calls[0];
    EXPECT_EQ(call.struct_size, sizeof(OPENFILENAMEW));
    EXPECT_EQ(call.owner, run.dialog);
    EXPECT_EQ(call.title, "Selecione um arquivo");
    // Texts come in pairs: what the user sees, then the pattern it stands for.
    EXPECT_EQ(call.filter, (std::vector<std::string>{"SNES ROM (*.smc,*.sfc)", "*.smc;*.sfc"}));
    EXPECT_EQ(call.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST));
    // Includes the closing zero, so the dialog takes paths of up to 255 characters from the
    // chooser.
    EXPECT_EQ(call.max_file, 256u);
    EXPECT_TRUE(call.started_empty);
    EXPECT_TRUE(call.no_initial_folder);
    EXPECT_TRUE(call.no_default_extension);
    EXPECT_EQ(run.enabled(), only_select);
    EXPECT_TRUE(box_calls.empty());
}

TEST(DialogWindowSelectRom, RefusalsThenAcceptanceInAnotherFolder)
{
    live_dialog run;
    // A relative name, created in work. Its presence is what makes the accepted ROM below enable
    // all controls instead of only select and extract.
    fs::create_directory("arquivos");
    run.open();

    // The real chooser would refuse a missing file because of OFN_FILEMUSTEXIST; the fake one lets
    // it through, so the dialog's own read error is reached.
    run.choose(run.roms + "\\missing.sfc");
    EXPECT_EQ(run.box(), "Erro de Leitura.");
    EXPECT_EQ(run.enabled(), only_select);

    run.choose(run.rom(small_game("OTHER GAME"), "other.smc"));
    // The title is shown in its full 21 characters, so the ten letters given here are followed by
    // eleven spaces.
    EXPECT_EQ(run.box(), wrong_game_1252 + "OTHER GAME           ]");
    EXPECT_EQ(run.enabled(), only_select);

    // The chooser left the current directory in roms; arquivos is looked for in work.
    run.choose(run.rom(small_game()));
    EXPECT_TRUE(box_calls.empty());
    EXPECT_EQ(run.enabled(), all_controls);
    EXPECT_TRUE(run.in_working_folder());
}

TEST(DialogWindowProcedure, OnlyTheThreeCommandsAndCloseAreHandled)
{
    live_dialog run;
    run.open();
    // Edit boxes send WM_COMMAND for their own notifications too, so their ids must pass through
    // unhandled just like OK, Cancel and an unknown id.
    for (int id : {IDOK, IDCANCEL, IDC_POSITION, IDC_MAX_SIZE, 999}) {
        EXPECT_EQ(main_dialog_procedure(run.dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0), FALSE) << id;
    }
    EXPECT_EQ(main_dialog_procedure(run.dialog, WM_USER, 0, 0), FALSE);
    // Escape reaches the dialog as the Cancel command and leaves it open.
    SendMessageA(run.dialog, WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(IsWindowVisible(run.dialog));
    EXPECT_TRUE(chooser_calls.empty());
    EXPECT_TRUE(box_calls.empty());
    chooser_answers.push_back(std::nullopt);
    EXPECT_EQ(main_dialog_procedure(run.dialog, WM_COMMAND, IDC_SELECT_ROM, 0), TRUE);
    EXPECT_EQ(chooser_calls.size(), 1u);
    // Kept for last, since closing ends the dialog's work.
    EXPECT_EQ(main_dialog_procedure(run.dialog, WM_CLOSE, 0, 0), TRUE);
}

TEST(DialogWindowWorkflows, ExtractionThenInsertionOnASyntheticGame)
{
    live_dialog run;
    run.open();
    std::string rom_path = run.rom(make_game_image());
    run.choose(rom_path);
    // No arquivos folder yet, so there is nothing to compress and that button stays off.
    ASSERT_EQ(run.enabled(), select_and_extract);

    run.click(IDC_EXTRACT);
    EXPECT_TRUE(box_calls.empty());
    EXPECT_EQ(run.enabled(), all_controls);
    // File names carry the address of the graphic's five-byte entry, so graphic 355 is at 0xC1E391
    // + 355 * 5 = 0xC1EA80.
    EXPECT_EQ(read_file(run.work + "\\arquivos\\grafico_c1e391.bin"), graphic_bytes(0));
    EXPECT_EQ(read_file(run.work + "\\arquivos\\grafico_c1ea80.bin"), graphic_bytes(355));
    std::string project = read_text(run.work + "\\data.xml");
    EXPECT_NE(project.find("path=\"" + rom_path + "\""), std::string::npos) << project.substr(0, 300);
    // Shows that the path just found has backslashes, so data.xml keeps them unchanged.
    EXPECT_NE(rom_path.find('\\'), std::string::npos);
    // 38 characters of declaration plus CR LF make the 40 compared.
    EXPECT_EQ(project.substr(0, 40), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");

    run.click(IDC_COMPRESS);
    EXPECT_EQ(run.box(), "Arquivos comprimidos com sucesso!");
    bytes patched = read_file(rom_path);
    // The entry of graphic 0 after insertion: a three-byte pointer, low byte first, then two bytes
    // with the size of the uncompressed graphic. The pointer lies 0x400000 above the 180000 (hex)
    // in the position box.
    EXPECT_EQ(get_le(patched, 0x01E391, 3), 0x580000u);
    EXPECT_EQ(get_le(patched, 0x01E394, 2), graphic_bytes(0).size());

    // The ROM moved away: the shared box with insertion's own text, in Windows-1252.
    fs::rename(rom_path, rom_path + ".moved");
    run.click(IDC_COMPRESS);
    EXPECT_EQ(run.box(), "Rom [" + rom_path + "] n\xE3o encontrada.");
    EXPECT_EQ(run.enabled(), all_controls);
}

TEST(DialogWindowWorkflows, FailedExtractionChangesNothing)
{
    live_dialog run;
    run.open();
    run.choose(run.rom(make_game_image()));
    // A folder takes the name of the first graphic file, so writing that file must fail. It is
    // made after the ROM was chosen, so arquivos did not yet exist when the controls were set.
    fs::create_directories(fs::path(run.work) / "arquivos" / "grafico_c1e391.bin");
    run.click(IDC_EXTRACT);
    // Called for its checks alone: one OK box must have appeared, whatever its text.
    run.box();
    EXPECT_EQ(run.enabled(), select_and_extract);
    EXPECT_FALSE(file_exists(run.work + "\\data.xml"));
}

TEST(DialogWindowWorkflows, EditedGraphicFilesAreOverwrittenOnlyAfterYes)
{
    live_dialog run;
    run.open();
    run.choose(run.rom(make_game_image()));
    run.click(IDC_EXTRACT);
    ASSERT_TRUE(box_calls.empty());  // nothing edited yet: no question
    const std::string graphic = run.work + "\\arquivos\\grafico_c1e396.bin";
    const bytes edit = {1, 2, 3};
    write_file(graphic, edit);

    // The literals are split after \xE1 because a hex escape would swallow the "f" that follows as
    // another digit.
    const std::string question = "1 arquivo gr\xE1" "fico em arquivos difere do que a extra\xE7\xE3o gravaria "
                                 "(editado?): grafico_c1e396.bin.\nSobrescrev\xEA-lo?";
    yes_no_answers.push_back(IDNO);
    run.click(IDC_EXTRACT);
    EXPECT_EQ(run.question(), question);
    // After No the edited bytes are still there, and the controls stay on because an extraction
    // exists.
    EXPECT_EQ(read_file(graphic), edit);
    EXPECT_EQ(run.enabled(), all_controls);

    yes_no_answers.push_back(IDYES);
    run.click(IDC_EXTRACT);
    EXPECT_EQ(run.question(), question);
    // After Yes the same file holds the ROM's graphic again.
    EXPECT_EQ(read_file(graphic), graphic_bytes(1));
    EXPECT_EQ(run.enabled(), all_controls);
}

// gmtool.exe run in the current folder; arguments UTF-8.
process_result gmtool_exe(const std::string& arguments) { return run_process(GMTOOL_EXE, arguments); }

TEST(DialogWindowPaths, AccentedFoldersBetweenTheDialogAndGmtoolExe)
{
    // "ł" lies outside Windows-1252: the dialog's ANSI boxes show it as '?',
    // but every file call and data.xml keep it.
    const std::string outside = "Tradu\u00E7\u00E3o & Gr\u00EAndix \u0142";
    // The older project is written in Windows-1252, so the names in those rows must be ones that
    // code page can hold.
    const std::string inside = "Tradu\u00E7\u00E3o & Gr\u00EAndix";
    enum tool { dialog, gmtool, old_dialog };  // old_dialog: gmtool.exe's project rewritten in Windows-1252
    struct row {
        const char* name;
        const std::string& place;
        const char* rom_name;
        tool extracts, inserts;
    } rows[] = {
        {"dialog, then gmtool.exe", outside, "Molta \u00E7\u0142.sfc", dialog, gmtool},
        {"gmtool.exe, then dialog", outside, "Molta \u00E7\u0142.sfc", gmtool, dialog},
        {"an older dialog's project, then dialog", inside, "Molta \u00E7.sfc", old_dialog, dialog},
        {"an older dialog's project, then gmtool.exe", inside, "Molta \u00E7.sfc", old_dialog, gmtool},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        live_dialog run(r.place);
        const std::string rom_path = run.rom(make_game_image(), r.rom_name);
        // Fails early if the working folder was read through the code page, where "ł" would
        // already have become '?'.
        ASSERT_EQ(working_folder, run.work);
        if (r.extracts == dialog) {
            run.open();
            run.choose(rom_path);
            ASSERT_EQ(run.enabled(), select_and_extract);
            run.click(IDC_EXTRACT);
            EXPECT_TRUE(box_calls.empty());
            // The window goes before the second tool takes over, and the null pointer lets open()
            // make a new dialog and keeps the destructor from destroying this one again.
            DestroyWindow(run.dialog);
            run.dialog = nullptr;
        } else {
            process_result extracted = gmtool_exe("extract \"" + rom_path + "\"");
            ASSERT_EQ(extracted.status, 0) << extracted.err;
        }
        ASSERT_EQ(read_file(run.work + "\\arquivos\\grafico_c1e391.bin"), graphic_bytes(0));
        std::string project = read_text(run.work + "\\data.xml");
        EXPECT_TRUE(is_utf8(project));
        std::string escaped = rom_path;
        // The '&' in the place is stored as "&amp;" in data.xml, so the search needs the escaped
        // form.
        escaped.replace(escaped.find('&'), 1, "&amp;");
        ASSERT_NE(project.find(" path=\"" + escaped + "\" "), std::string::npos) << project.substr(0, 300);
        if (r.extracts == old_dialog) {
            // Only the path's bytes change; the declaration still says utf-8. "ç" shrinks from two
            // bytes to the single 0xE7, which is why the text is no longer valid UTF-8.
            project.replace(project.find(escaped), escaped.size(), code_page_from_utf8(escaped.c_str(), 1252));
            ASSERT_FALSE(is_utf8(project));
            write_text(run.work + "\\data.xml", project);
        }
        // Forgets all that the first tool left in memory, as a new program start would, so the
        // second one depends on data.xml alone. The working folder is set afterwards so that the
        // reset cannot undo it.
        reset_globals();
        working_folder = run.work;

        if (r.inserts == gmtool) {
            process_result inserted = gmtool_exe("insert");
            ASSERT_EQ(inserted.status, 0) << inserted.err;
            // 33 characters of message plus CR LF make 35; the output behind them is left open.
            EXPECT_EQ(inserted.out.compare(0, 35, "Arquivos comprimidos com sucesso!\r\n"), 0) << inserted.out;
        } else {
            run.open();
            EXPECT_EQ(run.enabled(), all_controls);
            // Both kinds of project must give the same UTF-8 path.
            EXPECT_EQ(snes_rom.path, rom_path);
            run.click(IDC_COMPRESS);
            EXPECT_EQ(run.box(), "Arquivos comprimidos com sucesso!");
            // A message that names the path: its ANSI text, '?' for what the code page lacks.
            fs::rename(native(rom_path), native(rom_path + ".moved"));
            run.click(IDC_COMPRESS);
            EXPECT_EQ(run.box(), "Rom [" + code_page_from_utf8(rom_path.c_str(), CP_ACP) + "] n\xE3o encontrada.");
            // Moved back because the pointer check after both branches reads the ROM under its own
            // name.
            fs::rename(native(rom_path + ".moved"), native(rom_path));
        }
        EXPECT_EQ(get_le(read_file(rom_path), 0x01E391, 3), 0x580000u);
    }
}

TEST(DialogWindowDiagnostics, StandardOutputGetsWindows1252Bytes)
{
    live_dialog run("Tradu\u00E7\u00E3o \u0142");
    const std::string gone = under(run.roms, "gone \u0142.sfc");
    write_text("data.xml", project_file_text(gone));
    route_diagnostics_as_windows_1252();  // as the program does
    run.open();
    testing::internal::CaptureStdout();
    // Clickable without choosing a ROM, since the project alone enables all controls.
    run.click(IDC_EXTRACT);  // the recorded ROM is gone
    EXPECT_EQ(run.box(), "Erro de Leitura.");
    // All zeros, so no title is found and the brackets in the box stay empty.
    run.choose(run.rom(bytes(0x8000, 0), "no header.sfc"));
    EXPECT_EQ(run.box(), wrong_game_1252 + "]");
    std::fflush(stdout);
    std::string printed = testing::internal::GetCapturedStdout();
    set_diagnostic_writer(nullptr);
    // Leaves the comparison independent of whether standard output turns LF into CR LF.
    printed.erase(std::remove(printed.begin(), printed.end(), '\r'), printed.end());
    EXPECT_EQ(printed, "Erro ao abrir arquivo [" + code_page_from_utf8(gone.c_str(), 1252) + "]\nRom inv\xE1lida!\n");
    // The expected text above comes from code_page_from_utf8 itself; these fixed bytes check that
    // conversion independently, with '?' for the letter Windows-1252 lacks.
    EXPECT_NE(printed.find("Tradu\xE7\xE3o ?"), std::string::npos);
}

// ---- the program's body, modal ----

struct modal_script {
    int ticks = 0;
    // Serves twice: first it marks that Escape has been posted, then the next tick overwrites it
    // with whether the dialog is still visible.
    bool open_after_escape = false;
};
// Global because a timer procedure gets no context pointer.
modal_script script;

// The dialog of this thread (other test programs may show theirs on the same display).
HWND this_threads_dialog()
{
    // Stays null while no dialog exists, which modal_step takes as a sign to wait for the next
    // tick.
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM out) -> BOOL {
            char name[64] = {};
            GetWindowTextA(window, name, sizeof name);
            if (std::strcmp(name, "SNES Grendix & Molta tools - v 1.0") != 0)
                return TRUE;
            *reinterpret_cast<HWND*>(out) = window;
            // Ends the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// Runs every 50 ms inside program_main's modal loop, one step a tick: wait for the dialog, post
// Escape, then note whether it stayed open and close it.
void CALLBACK modal_step(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND dialog = this_threads_dialog();
    // 200 ticks are about ten seconds. The dialog is then ended with 99 instead of the expected 0,
    // and the count of 201 fails the test's limit.
    if (++script.ticks > 200) {  // never wait forever
        KillTimer(nullptr, timer);
        if (dialog)
            EndDialog(dialog, 99);
        return;
    }
    if (!dialog)
        return;
    if (!script.open_after_escape) {
        // A real key press goes through the dialog manager, which turns Escape into IDCANCEL.
        PostMessageA(GetFocus() ? GetFocus() : dialog, WM_KEYDOWN, VK_ESCAPE, 0);
        PostMessageA(GetFocus() ? GetFocus() : dialog, WM_KEYUP, VK_ESCAPE, 0);
        script.open_after_escape = true;  // checked on the next tick
        return;
    }
    script.open_after_escape = IsWindowVisible(dialog) != FALSE;
    // The timer stops before the close is posted, so no further tick changes the script.
    KillTimer(nullptr, timer);
    PostMessageA(dialog, WM_CLOSE, 0, 0);
}

TEST(DialogWindowModal, EscapeDoesNothingAndCloseReturnsZero)
{
    live_dialog run;  // hooks in place, working folder "work"
    // Emptied so that program_main has to find the working folder by itself; it is compared with
    // work at the end.
    working_folder.clear();
    script = modal_script{};
    // Set before program_main, which does not return until the dialog closes. A timer without a
    // window is served by this thread's message loop, here the dialog's.
    SetTimer(nullptr, 0, 50, modal_step);
    int result = program_main(GetModuleHandleA(nullptr));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(script.open_after_escape);
    EXPECT_LE(script.ticks, 200);
    EXPECT_TRUE(fs::equivalent(working_folder, run.work));
    EXPECT_EQ(snes_rom.data, nullptr);
}

TEST(DialogWindowWorkingFolder, LongerThan255CharactersIsKeptWhole)
{
    live_dialog run;
    // Nested folders until the path passes 255 characters (the current
    // directory itself may not pass 258).
    fs::path deep = run.work;
    // Each round adds six characters, so the loop stops at a length from 250 to 255.
    while (deep.string().size() < 250)
        deep /= "pasta";
    // Fills up to exactly 258 with the separator: from 250, seven letters and a backslash; from
    // 255, two letters and a backslash.
    deep /= std::string(257 - deep.string().size(), 'x');
    ASSERT_GT(deep.string().size(), 255u);
    fs::create_directories(deep);
    ASSERT_TRUE(SetCurrentDirectoryA(deep.string().c_str()));
    working_folder = current_directory();
    EXPECT_EQ(working_folder, deep.string());
    fs::create_directory("arquivos");

    run.open();
    run.choose(run.rom(small_game()));
    // All controls come on only if arquivos is found in the deep folder, so a shortened path would
    // show here.
    EXPECT_EQ(run.enabled(), all_controls);
    EXPECT_EQ(current_directory(), deep.string());

    // Taken down step by step with short relative names: the library's
    // recursive removal does not reach this deep.
    ASSERT_TRUE(SetCurrentDirectoryA(deep.string().c_str()));
    // Goes first, because a folder must be empty to be removed.
    RemoveDirectoryA("arquivos");
    for (fs::path p = deep; p.string().size() > run.work.size(); p = p.parent_path()) {
        // Steps out before removing, as Windows does not delete the current directory. The loop
        // ends when p is back at work, which stays.
        SetCurrentDirectoryA("..");
        EXPECT_TRUE(RemoveDirectoryA(p.filename().string().c_str())) << p.filename();
    }
    EXPECT_EQ(current_directory(), run.work);
}

}  // namespace
