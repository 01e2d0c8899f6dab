// The catalogue in a real browser: Chromium, headless, loads the page from
// disk; the DOM after its script ran lists every graphic, filters by the
// address's fragment and opens the large view; screenshots stay as artifacts.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "base/messages.h"
#include "gfx/catalogue.h"
#include "gfx/external_program.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/test_files.h"
#include "workflows/pictures/pictures.h"
#include "workflows/rom_jobs/rom_jobs.h"

namespace fs = std::filesystem;

namespace {

fs::path artifacts_folder()
{
    // The test program lies in BUILD/tests; artifacts go to BUILD/artifacts.
    fs::path folder = fs::canonical("/proc/self/exe").parent_path().parent_path() / "artifacts";
    fs::create_directories(folder);
    return folder;
}

program_run chromium(const std::string& url, const std::vector<std::string>& extra)
{
    static int runs = 0;
    fs::path profile = fs::absolute("profile-" + std::to_string(runs++));
    std::vector<std::string> args = {"chromium", "--headless", "--disable-gpu", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + profile.string()};
    if (geteuid() == 0)
        args.push_back("--no-sandbox");  // Chromium's sandbox refuses root
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(url);
    program_run run = run_program(args, 90, fs::absolute("chromium.out").string());
    std::error_code ec;
    fs::remove_all(profile, ec);
    return run;
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Rows of the dumped table that the filter left visible.
size_t visible_rows(const std::string& dom)
{
    size_t visible = 0;
    for (size_t at = dom.find("<tr data-arquivo="); at != std::string::npos; at = dom.find("<tr data-arquivo=", at + 1)) {
        size_t end = dom.find('>', at);
        if (dom.substr(at, end - at).find(" hidden") == std::string::npos)
            ++visible;
    }
    return visible;
}

}  // namespace

TEST(GfxCatalogueBrowser, ListsFiltersAndEnlarges)
{
    if (!program_exists("chromium"))
        GTEST_SKIP() << "chromium is missing: run scripts/setup";
    scratch_folder folder;
    game_rom game = build_game_rom();
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    picture_palette_choice choice;
    ASSERT_EQ(write_catalogue(choice, nullptr), 0) << error_text;
    std::string page = "file://" + fs::absolute("catalogo.html").string();

    program_run all = chromium(page, {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_FALSE(all.timed_out);
    ASSERT_EQ(all.status, 0);
    EXPECT_EQ(count_of(all.out, "<tr data-arquivo="), 356u);
    EXPECT_EQ(visible_rows(all.out), 356u);
    EXPECT_NE(all.out.find("356 de 356 gráficos"), std::string::npos);
    for (const game_graphic& g : game.graphics) {
        char name[64];
        std::snprintf(name, sizeof name, "<td>grafico_%06x.bin</td>", g.record);
        ASSERT_NE(all.out.find(name), std::string::npos) << name;
    }

    // The filter, by part of an address: records c1e3a0..c1e3af and any ROM
    // address holding the same digits.
    const std::string filter = "c1e3a";
    size_t expected = 0;
    for (const game_graphic& g : game.graphics) {
        char key[64];
        std::snprintf(key, sizeof key, "%06x %06x", g.record, g.pointer);
        expected += std::string(key).find(filter) != std::string::npos;
    }
    program_run filtered = chromium(page + "#filtro=" + filter, {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(filtered.status, 0);
    EXPECT_EQ(visible_rows(filtered.out), expected);
    EXPECT_NE(filtered.out.find(std::to_string(expected) + " de 356 gráficos"), std::string::npos);
    program_run by_name = chromium(page + "#filtro=GRAFICO_C1EA8", {"--virtual-time-budget=10000", "--dump-dom"});
    EXPECT_EQ(visible_rows(by_name.out), 1u);  // grafico_c1ea80.bin, the last record
    EXPECT_NE(by_name.out.find("1 de 356 gráficos"), std::string::npos);

    // The large view of one graphic, as a click opens it.
    program_run view = chromium(page + "#ver=c1e3a0", {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(view.status, 0);
    EXPECT_NE(view.out.find("<div id=\"ampliada\" data-registro=\"c1e3a0\">"), std::string::npos)
        << view.out.substr(view.out.find("<div id=\"ampliada\""), 200);
    EXPECT_NE(view.out.find("grafico_c1e3a0.bin 4bpp"), std::string::npos);

    // Screenshots for a person to look at.
    fs::path artifacts = artifacts_folder();
    for (const auto& shot : {std::make_pair(std::string("catalogue.png"), std::string("#filtro=c1e3")),
                             std::make_pair(std::string("catalogue-large.png"), std::string("#ver=c1e3a0"))}) {
        fs::path file = artifacts / shot.first;
        fs::remove(file);
        program_run run = chromium(page + shot.second, {"--virtual-time-budget=10000", "--window-size=1280,900",
                                                         "--hide-scrollbars", "--screenshot=" + file.string()});
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_GT(fs::file_size(file), 5000u) << file;
    }
}

// The map of the ROM at the top of the page: every stream a block in the bar
// of the image and in the bar of the data area, records sharing a stream as
// one block; a click opens the graphic in the table, hovering names it.
TEST(GfxCatalogueBrowser, SpaceBarNamesAndOpensTheGraphics)
{
    if (!program_exists("chromium"))
        GTEST_SKIP() << "chromium is missing: run scripts/setup";
    scratch_folder folder;
    game_rom game = build_game_rom();
    put_record(game.image, 5, game.graphics[4].pointer, game.graphics[4].declared);  // 4 and 5 share a stream
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    picture_palette_choice choice;
    ASSERT_EQ(write_catalogue(choice, nullptr), 0) << error_text;

    // A click on record c1e3b4's block in the area's bar, then the pointer over c1e3b9's.
    const game_graphic& hovered = game.graphics[8];
    std::string html = read_text("catalogo.html");
    size_t body_end = html.rfind("</body>");
    ASSERT_NE(body_end, std::string::npos);
    html.insert(body_end,
                "<script>document.querySelector('#barra-area [data-registros=\"c1e3b4\"]').click();"
                "document.querySelector('#barra-area [data-registros=\"c1e3b9\"]')"
                ".dispatchEvent(new MouseEvent('mouseover',{bubbles:true}));</script>");
    write_text("clicked.html", html);

    program_run dom = chromium("file://" + fs::absolute("catalogo.html").string(),
                               {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(dom.status, 0);
    const std::string& out = dom.out;
    size_t area_bar = out.find("<div class=\"barra\" id=\"barra-area\"");
    ASSERT_NE(out.find("<div class=\"barra\" id=\"barra-imagem\">"), std::string::npos);
    ASSERT_NE(area_bar, std::string::npos);
    EXPECT_EQ(count_of(out.substr(0, area_bar), "data-registros="), 355u);
    EXPECT_EQ(count_of(out.substr(area_bar), "data-registros="), 355u);
    EXPECT_EQ(count_of(out, "class=\"bloco compartilhado\""), 2u);
    EXPECT_NE(out.find("title=\"grafico_c1e3a5.bin, grafico_c1e3aa.bin: " +
                       formatted("%06x-%06x (%u bytes)", game.graphics[4].pointer & 0x3FFFFF,
                                 (game.graphics[4].pointer & 0x3FFFFF) + game.graphics[4].packed_size - 1,
                                 game.graphics[4].packed_size) +
                       "\" data-registros=\"c1e3a5 c1e3aa\""),
              std::string::npos);
    // Record 5's own stream is no longer used: a free extent of the area.
    const uint32_t hole = game.graphics[5].pointer & 0x3FFFFF;
    EXPECT_NE(out.find(formatted("title=\"Livre: %06x-%06x (%u bytes)\"", hole, hole + game.graphics[5].packed_size - 1,
                                 game.graphics[5].packed_size)),
              std::string::npos);
    for (const char* legend : {"fluxo de um gráfico", "fluxo de várias entradas", "fluxo danificado",
                               "área de dados", "livre na área de dados"})
        EXPECT_NE(out.find(std::string("</span>") + legend + "</li>"), std::string::npos) << legend;
    EXPECT_LT(out.find("<section id=\"espaco\">"), out.find("<table id=\"graficos\">"));

    program_run click = chromium("file://" + fs::absolute("clicked.html").string(),
                                 {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(click.status, 0);
    EXPECT_NE(click.out.find("<div id=\"ampliada\" data-registro=\"c1e3b4\">"), std::string::npos);
    EXPECT_EQ(visible_rows(click.out), 1u);
    const uint32_t at = hovered.pointer & 0x3FFFFF;
    EXPECT_NE(click.out.find(formatted("<p id=\"barra-info\">grafico_c1e3b9.bin: %06x-%06x (%u bytes)</p>", at,
                                       at + hovered.packed_size - 1, hovered.packed_size)),
              std::string::npos);
    EXPECT_NE(click.out.find("class=\"bloco escolhido\""), std::string::npos);

    fs::path shot = artifacts_folder() / "catalogue-space.png";
    fs::remove(shot);
    program_run run = chromium("file://" + fs::absolute("catalogo.html").string(),
                               {"--virtual-time-budget=10000", "--window-size=1280,900", "--hide-scrollbars",
                                "--screenshot=" + shot.string()});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::exists(shot));

    // Without the ROM the page still comes, and says why the map is missing.
    fs::remove("rom.sfc");
    ASSERT_EQ(write_catalogue(choice, nullptr), 0) << error_text;
    EXPECT_NE(read_text("catalogo.html").find("<p id=\"espaco-indisponivel\">Mapa da ROM indisponível: Rom [" +
                                              fs::absolute("rom.sfc").string() + "] não encontrada.</p>"),
              std::string::npos);
}

// The count under the filter agrees with the page's number of graphics.
TEST(GfxCatalogueBrowser, CountAgreesWithTheTotal)
{
    scratch_folder folder;
    const bytes tile(32, 0x11);
    struct total_case {
        size_t graphics;
        const char* shown;
    };
    for (const total_case& c : {total_case{0, "0 de 0 gráficos<"}, total_case{1, "1 de 1 gráfico<"},
                                total_case{2, "2 de 2 gráficos<"}}) {
        std::vector<catalogue_graphic> graphics(c.graphics);
        for (size_t i = 0; i < graphics.size(); ++i) {
            graphics[i].file_name = "grafico_c1e39" + std::to_string(i) + ".bin";
            graphics[i].record_text = "c1e39" + std::to_string(i);
            graphics[i].bytes = tile.data();
            graphics[i].size = tile.size();
        }
        std::string page, fault;
        ASSERT_EQ(catalogue_page(graphics, grey_ramp(2), grey_ramp(4), page, fault), 0) << fault;
        write_file("page.html", bytes(page.begin(), page.end()));
        program_run run = chromium("file://" + fs::absolute("page.html").string(),
                                   {"--virtual-time-budget=10000", "--dump-dom"});
        ASSERT_EQ(run.status, 0);
        EXPECT_NE(run.out.find(c.shown), std::string::npos) << c.shown;
    }
}

// Names hold quotes, ampersands, angle brackets and bytes that are no UTF-8:
// in the browser they stay text in the cells, the attributes, the filter and
// the large view, and the page is well-formed in its charset. A graphic too
// large for previews is listed without them, and its large view opens nothing.
TEST(GfxCatalogueBrowser, NamesStayTextOnThePage)
{
    ASSERT_TRUE(program_exists("chromium")) << "chromium is missing: run scripts/setup";
    scratch_folder folder;
    const bytes small(64, 0x5A);
    const bytes large((2u << 20) + 32, 0x11);
    std::vector<catalogue_graphic> graphics(2);
    graphics[0].file_name = "a\"b&c<d>e'f.bin";
    graphics[0].record_text = "x<script>document.title='quebrado'</script>";
    graphics[0].record_address = 0xC1E391;
    graphics[0].bytes = small.data();
    graphics[0].size = small.size();
    graphics[1].file_name = "grafico_\xFF\xFE<img src=x id=injetado>.bin";
    graphics[1].record_text = "\xC3";
    graphics[1].record_address = 0xC1E396;
    graphics[1].bytes = large.data();
    graphics[1].size = large.size();
    std::string page, fault;
    ASSERT_EQ(catalogue_page(graphics, grey_ramp(2), grey_ramp(4), page, fault), 0) << fault;
    EXPECT_EQ(page.find('\xFF'), std::string::npos);
    EXPECT_EQ(page.find("\xC3\""), std::string::npos);
    write_text("catalogo.html", page);
    const std::string url = "file://" + fs::absolute("catalogo.html").string();

    program_run view = chromium(url + "#ver=c1e391", {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_FALSE(view.timed_out);
    ASSERT_EQ(view.status, 0);
    const std::string& dom = view.out;
    EXPECT_EQ(count_of(dom, "<tr data-arquivo="), 2u);
    EXPECT_NE(dom.find("2 de 2 gráficos"), std::string::npos);
    EXPECT_NE(dom.find("<title>Catálogo de gráficos</title>"), std::string::npos);
    EXPECT_NE(dom.find("<td>a\"b&amp;c&lt;d&gt;e'f.bin</td>"), std::string::npos);
    EXPECT_NE(dom.find("<tr data-arquivo=\"a&quot;b&amp;c&lt;d&gt;e'f.bin\""), std::string::npos);
    EXPECT_NE(dom.find("<td>grafico_\xEF\xBF\xBD\xEF\xBF\xBD&lt;img src=x id=injetado&gt;.bin</td>"),
              std::string::npos);
    EXPECT_EQ(dom.find("id=\"injetado\""), std::string::npos);
    EXPECT_EQ(dom.find("<script>document.title"), std::string::npos);
    EXPECT_NE(dom.find("<span id=\"ampliada-titulo\">a\"b&amp;c&lt;d&gt;e'f.bin 4bpp</span>"), std::string::npos)
        << dom.substr(dom.find("<div id=\"ampliada\""), 300);
    EXPECT_EQ(count_of(dom, "<td class=\"sem-previa\">grande demais para a prévia</td>"), 2u);

    // The filter takes the same characters as text.
    program_run filtered = chromium(url + "#filtro=%26c%3Cd", {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(filtered.status, 0);
    EXPECT_EQ(visible_rows(filtered.out), 1u);
    EXPECT_NE(filtered.out.find("1 de 2 gráficos"), std::string::npos);
    program_run no_preview = chromium(url + "#ver=c1e396", {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(no_preview.status, 0);
    EXPECT_NE(no_preview.out.find("<div id=\"ampliada\" hidden=\"\">"), std::string::npos);
    EXPECT_NE(no_preview.out.find("2 de 2 gráficos"), std::string::npos);
}

// Graphics in their own colours: graficos.ini gives some of them a depth,
// a width and a palette of the ROM at their rows; the page shows the settings
// beside each, its preview in its own form, and the large view opens that.
TEST(GfxCatalogueBrowser, GraphicsInTheirOwnSettingsAndColours)
{
    if (!program_exists("chromium"))
        GTEST_SKIP() << "chromium is missing: run scripts/setup";
    scratch_folder folder;
    game_rom game = build_game_rom();
    // Four rows of 16 vivid colours at HiROM DF0000: reds, greens, blues, a rainbow.
    bytes colours;
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 16; ++i) {
            int level = 2 * i;
            int red = row == 0 ? level : row == 3 ? (i * 7) % 32 : 0;
            int green = row == 1 ? level : row == 3 ? (i * 13) % 32 : level / 4;
            int blue = row == 2 ? level : row == 3 ? (i * 29) % 32 : level / 4;
            uint16_t word = static_cast<uint16_t>(red | (green << 5) | (blue << 10));
            colours.push_back(static_cast<uint8_t>(word & 0xFF));
            colours.push_back(static_cast<uint8_t>(word >> 8));
        }
    put_bytes(game.image, 0x1F0000, colours);
    write_file("rom.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0);
    write_text("graficos.ini", "[c1e391]\nbpp = 2\nwidth = 8\npalette = rom df0000\npalette_row = 12\n\n"
                               "[c1e396]\npalette = rom df0000\npalette_row = 0\n\n"
                               "[c1e39b]\npalette = rom df0000\npalette_row = 1\nwidth = 8\n\n"
                               "[c1e3a0]\npalette = rom df0000\npalette_row = 2\n\n"
                               "[c1e3a5]\npalette = rom df0000\npalette_row = 3\nwidth = 4\n");
    ASSERT_EQ(write_catalogue(picture_form_choice(), nullptr), 0) << error_text;
    std::string page = "file://" + fs::absolute("catalogo.html").string();

    program_run dom = chromium(page + "#ver=c1e391", {"--virtual-time-budget=10000", "--dump-dom"});
    ASSERT_EQ(dom.status, 0);
    EXPECT_NE(dom.out.find("<td class=\"forma\">2 bpp, 8 tiles por linha, paleta da ROM em df0000, linha 12</td>"),
              std::string::npos);
    EXPECT_EQ(count_of(dom.out, "data-forma=\"propria\" style="), 5u);
    EXPECT_EQ(count_of(dom.out, "<td class=\"forma\">padrão (sem configuração)</td>"), 351u);
    // The large view opens the graphic in its own form.
    EXPECT_NE(dom.out.find("grafico_c1e391.bin 2bpp"), std::string::npos);
    program_run filtered = chromium(page + "#filtro=linha%203", {"--virtual-time-budget=10000", "--dump-dom"});
    EXPECT_EQ(visible_rows(filtered.out), 1u);  // the settings' words are found too

    fs::path artifacts = artifacts_folder();
    for (const auto& shot : {std::make_pair(std::string("catalogue-own-colours.png"), std::string("#filtro=c1e3")),
                             std::make_pair(std::string("catalogue-own-large.png"), std::string("#ver=c1e3a5"))}) {
        fs::path file = artifacts / shot.first;
        fs::remove(file);
        program_run run = chromium(page + shot.second, {"--virtual-time-budget=10000", "--window-size=1400,900",
                                                         "--hide-scrollbars", "--screenshot=" + file.string()});
        EXPECT_EQ(run.status, 0);
        ASSERT_TRUE(fs::exists(file)) << file;
        EXPECT_GT(fs::file_size(file), 5000u) << file;
    }
}
