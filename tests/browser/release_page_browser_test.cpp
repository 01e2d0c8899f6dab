// The release's page in a real browser, driven through the DevTools
// protocol: the ROM given through the file input (and once dropped), what the
// page says, the download captured and compared byte for byte with gmtool
// apply, and a screenshot of each state (artifacts/release-page-*.png). Its
// BPS applier is run against the C++ one on one table of patches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "base/messages.h"
#include "browser/devtools.h"
#include "patch/checksums.h"
#include "patch/patch.h"
#include "patch/patch_description.h"
#include "support/child_process.h"
#include "support/extraction.h"
#include "support/game_rom.h"
#include "support/test_files.h"
#include "workflows/releases/release.h"
#include "workflows/releases/release_page.h"

namespace fs = std::filesystem;

namespace {

// Searches the folders of PATH for an executable chromium, so that the tests are skipped where
// there is none instead of failing in start(). An unset PATH counts as an empty one.
bool chromium_exists()
{
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(':', start);
        if (end == std::string::npos)
            end = path.size();
        if (access((path.substr(start, end - start) + "/chromium").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

fs::path artifacts_folder()
{
    // The test program lies in BUILD/tests/browser; artifacts go to BUILD/artifacts.
    fs::path folder = fs::canonical("/proc/self/exe").parent_path().parent_path().parent_path() / "artifacts";
    // Found from the running program and not from the current directory, so the result does not
    // depend on where a test works. An existing folder is no error.
    fs::create_directories(folder);
    return folder;
}

// Percent-encodes each byte outside the unreserved set, keeping '/' as the separator: a space
// becomes %20 and '&' becomes %26. The absolute path starts with '/', which gives the three
// slashes of a file URL.
std::string file_url(const fs::path& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (char letter : fs::absolute(path).string()) {
        // As a plain char, a byte of a UTF-8 letter may be negative, which std::isalnum() does not
        // accept and which would index hex out of range.
        const unsigned char c = static_cast<unsigned char>(letter);
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            url.push_back(static_cast<char>(c));
        else {
            url.push_back('%');
            url.push_back(hex[c >> 4]);
            url.push_back(hex[c & 15]);
        }
    }
    return url;
}

process_result gmtool(const std::vector<std::string>& args) { return run_process(GMTOOL_PATH, args); }

struct page_state {
    std::string state;
    std::string message;
    std::string details;  // one line per item
    std::string chosen;   // the chosen ROM's facts, "term: value" lines
};

// The outer parentheses make this an object expression; without them the braces would be read as a
// block. Each dt is joined with the element after it, which holds its value.
const char read_state[] =
    "({state: document.body.dataset.estado, message: document.getElementById('mensagem').textContent,"
    " details: Array.from(document.querySelectorAll('#detalhes li'), li => li.textContent).join('\\n'),"
    " chosen: Array.from(document.querySelectorAll('#escolhida dt'), dt => dt.textContent + ': ' +"
    " dt.nextElementSibling.textContent).join('\\n')})";

// Waits until the page has settled on a verdict for the file just given.
page_state settled(devtools_session& browser)
{
    page_state s;
    // Up to 300 polls with 20 ms between them, so about 6 seconds plus the time of the
    // evaluations. When they run out, the last state read is returned, and the caller's check of
    // the state shows where the page stuck.
    for (int i = 0; i < 300; ++i) {
        json value = browser.evaluate(read_state);
        if (value.is_object()) {
            s.state = value.value("state", "");
            s.message = value.value("message", "");
            s.details = value.value("details", "");
            s.chosen = value.value("chosen", "");
            // These three states mean that the page is still waiting or working; every other one
            // counts as a verdict.
            if (s.state != "lendo" && s.state != "espera" && s.state != "carregando")
                return s;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return s;
}

// Gives the page's file input a file, as a player choosing it does.
page_state choose(devtools_session& browser, const fs::path& file)
{
    // Puts the waiting state back before the file is given. Otherwise settled() could take the
    // verdict on the previous file for the new one.
    browser.evaluate("document.body.dataset.estado = 'espera'");
    json document = browser.call("DOM.getDocument");
    json input = browser.call("DOM.querySelector",
                              {{"nodeId", document["root"]["nodeId"]}, {"selector", "#rom"}});
    // The browser process opens the file itself, so it gets an absolute path. The input is named
    // by the node id found just above, looked up anew for each file.
    json set = browser.call("DOM.setFileInputFiles",
                            {{"files", {fs::absolute(file).string()}}, {"nodeId", input.value("nodeId", 0)}});
    EXPECT_FALSE(set.is_null()) << browser.fault;
    return settled(browser);
}

void keep_screenshot(devtools_session& browser, const std::string& name)
{
    std::vector<uint8_t> png = browser.screenshot();
    // A failed capture gives an empty vector and stops here. ASSERT leaves only this helper, so
    // the calling test goes on.
    ASSERT_GT(png.size(), 5000u) << browser.fault;
    fs::path file = artifacts_folder() / ("release-page-" + name + ".png");
    write_file(file.string(), png);
}

// Progress events also come while a download is still running; wait_event() passes over those
// until this one matches.
bool download_done(const json& params) { return params.value("state", "") == "completed"; }

// Clicks the download link and gives the file the browser saved.
bytes download(devtools_session& browser, const fs::path& folder, std::string& name)
{
    // Drops the events of an earlier download, whose "completed" would otherwise be taken for this
    // one's.
    browser.events.clear();
    browser.evaluate("document.getElementById('baixar').click()");
    // The event may already have been queued during the evaluate() above; wait_event() finds it
    // there. The file is read only after the completed event, since until then it may be partial.
    json begun = browser.wait_event("Browser.downloadWillBegin", 30000);
    if (begun.is_null())
        return {};
    name = begun.value("suggestedFilename", "");
    if (browser.wait_event("Browser.downloadProgress", 30000, download_done).is_null())
        return {};
    // folder must be the downloadPath given to Browser.setDownloadBehavior. An empty result means
    // that one of the two events did not come.
    return read_file((folder / name).string());
}

// Eight upper-case digits with leading zeros, the form in which the page's texts are expected to
// show a CRC32.
std::string hex8(uint32_t value) { return formatted("%08X", value); }

}  // namespace

// Makes a release from an edited game, then gives its page one ROM after another and compares what
// it says and saves with gmtool apply. The steps share one browser and one loaded page, so each
// verdict also has to replace the one before it.
TEST(ReleasePageBrowser, ChecksTheRomAndAppliesAsGmtoolDoes)
{
    if (!chromium_exists())
        GTEST_SKIP() << "chromium is missing: run scripts/setup";
    scratch_folder folder;
    // 0x400000 is 4194304 bytes, the "4.194.304" of the page's texts; a copier header adds 512 and
    // gives 4.194.816.
    game_rom game = build_game_rom(0x400000);
    write_file("rom.sfc", game.image);
    // A separate copy of the original for gmtool apply and for the page, while rom.sfc is the one
    // extracted.
    write_file("limpa.sfc", game.image);
    ASSERT_EQ(extract_rom_file(fs::absolute("rom.sfc").string()), 0) << error_text;
    // One byte the game reads changed, as a translator's edit.
    for (const game_graphic& g : game.graphics) {
        // Passes over small graphics and edits the middle byte of the first one with at least 64
        // declared bytes. The XOR with a nonzero value is sure to change it, and the edit gives
        // the patch something to carry.
        if (g.declared < 64)
            continue;
        const std::string path = formatted("arquivos/grafico_%06x.bin", g.record);
        bytes edited = read_file(path);
        edited[g.declared / 2] ^= 0x3C;
        write_file(path, edited);
        break;
    }
    // The '&', the angle brackets and the accented letter are there on purpose: the title, authors
    // and file names checked below must show them unchanged, neither lost nor read as markup.
    process_result released = gmtool({"release", "--name", "Grendix & Molta", "--version", "1.0",
                                      "--authors", "Ana <a@b>, João", "lancamento"});
    ASSERT_EQ(released.status, 0) << released.err;
    const fs::path page = "lancamento/Grendix & Molta (PT-BR) v1.0.html";
    const std::string bps = "lancamento/Grendix & Molta (PT-BR) v1.0.bps";
    ASSERT_TRUE(fs::exists(page));

    // What gmtool apply makes of each ROM a player may have.
    bytes headered = rom_file(game, true);
    write_file("com-cabecalho.smc", headered);
    // The expected files come from the command line tool, with and without a copier header, so the
    // page is measured against gmtool and not against itself.
    ASSERT_EQ(gmtool({"apply", bps, "limpa.sfc", "esperada.sfc"}).status, 0);
    ASSERT_EQ(gmtool({"apply", bps, "com-cabecalho.smc", "esperada.smc"}).status, 0);
    const bytes expected = read_file("esperada.sfc");
    const uint32_t clean_crc = crc32_of(game.image.data(), game.image.size());
    const uint32_t result_crc = crc32_of(expected.data(), expected.size());
    digest_set clean_digests;
    ASSERT_EQ(compute_digests(game.image.data(), game.image.size(), clean_digests), digest_done);

    // Declared after folder and therefore destroyed first: the browser is killed before the
    // scratch folder that holds its profile goes.
    devtools_session browser;
    fs::create_directory("perfil");
    ASSERT_TRUE(browser.start(fs::absolute("perfil").string())) << browser.fault;
    fs::create_directory("baixados");
    // Sent to the browser and not to the page, hence the false. Without eventsEnabled the two
    // events that download() waits for would not be sent.
    ASSERT_FALSE(browser
                     .call("Browser.setDownloadBehavior",
                           {{"behavior", "allow"}, {"downloadPath", fs::absolute("baixados").string()},
                            {"eventsEnabled", true}},
                           false)
                     .is_null())
        << browser.fault;
    // A fixed window keeps the screenshots the same size from run to run and puts the drop point
    // used at the end, 500 by 380, inside the page.
    browser.call("Emulation.setDeviceMetricsOverride",
                 {{"width", 1000}, {"height", 1000}, {"deviceScaleFactor", 1}, {"mobile", false}});
    ASSERT_TRUE(browser.open(file_url(page))) << browser.fault;

    // Before any ROM: what the patch needs, from the patch and the release.
    json start = browser.evaluate("({title: document.title, needs: document.getElementById('pedida').innerText,"
                                  " authors: document.getElementById('autores').textContent,"
                                  " state: document.body.dataset.estado, message: document.getElementById('mensagem').textContent})");
    ASSERT_TRUE(start.is_object()) << browser.fault;
    EXPECT_EQ(start.value("title", ""), "Grendix & Molta v1.0 — aplicar o patch");
    EXPECT_EQ(start.value("authors", ""), "Autores: Ana <a@b>, João");
    // Here the waiting state is the page's own, as choose() has not yet written it.
    EXPECT_EQ(start.value("state", ""), "espera");
    EXPECT_EQ(start.value("message", ""), "Escolha a ROM original para aplicar o patch.");
    const std::string needs = start.value("needs", "");
    EXPECT_NE(needs.find("4.194.304 bytes (sem cabeçalho de copiadora; com ele, 4.194.816 bytes)"), std::string::npos)
        << needs;
    EXPECT_NE(needs.find(hex8(clean_crc)), std::string::npos) << needs;
    EXPECT_NE(needs.find(hex_text(clean_digests.sha1)), std::string::npos) << needs;
    keep_screenshot(browser, "start");

    // The clean ROM: its facts, the verdict, the download as gmtool apply writes it.
    page_state right = choose(browser, "limpa.sfc");
    EXPECT_EQ(right.state, "pronto") << right.message << "\n" << right.details;
    EXPECT_EQ(right.message, "É a ROM certa. O patch foi aplicado e o resultado confere.");
    EXPECT_EQ(right.chosen, "Arquivo: limpa.sfc\nTamanho: 4.194.304 bytes\nCabeçalho de copiadora: não\n"
                            "CRC32 (sem cabeçalho): " + hex8(clean_crc) + "\nSHA-1 (sem cabeçalho): " +
                                hex_text(clean_digests.sha1));
    EXPECT_EQ(right.details, "CRC32 do resultado: " + hex8(result_crc) + " (o que o patch espera).\n"
                             "A ROM não tem cabeçalho de copiadora; o arquivo novo também não.\n"
                             "Clique em “Baixar Grendix & Molta (PT-BR) v1.0.sfc” para gravar o arquivo traduzido.");
    json ms = browser.evaluate("document.body.dataset.ms");
    keep_screenshot(browser, "right-rom");
    std::string name;
    bytes got = download(browser, "baixados", name);
    EXPECT_EQ(name, "Grendix & Molta (PT-BR) v1.0.sfc");
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 4 MiB of bytes.
    EXPECT_TRUE(got == expected) << browser.fault << " " << got.size();
    // A figure, not a limit: how long the page took from the file chosen to the download offered.
    const std::string took = ms.is_string() ? ms.get<std::string>() : ms.dump();
    std::printf("4 MiB ROM checked, patched and verified in the page: %s ms\n", took.c_str());
    std::ofstream(artifacts_folder() / "release-page-time.txt") << took << " ms\n";

    // A dump with a copier header: kept on the result, as gmtool apply keeps it.
    page_state with_header = choose(browser, "com-cabecalho.smc");
    EXPECT_EQ(with_header.state, "pronto") << with_header.details;
    EXPECT_NE(with_header.chosen.find("Tamanho: 4.194.816 bytes\nCabeçalho de copiadora: sim (512 bytes)\n"
                                      "CRC32 (sem cabeçalho): " + hex8(clean_crc)),
              std::string::npos)
        << with_header.chosen;
    EXPECT_NE(with_header.details.find("O cabeçalho de copiadora da sua ROM foi mantido no arquivo novo."),
              std::string::npos);
    keep_screenshot(browser, "headered-rom");
    got = download(browser, "baixados", name);
    // The suggested name ends in .smc here, where the clean .sfc file gave .sfc.
    EXPECT_EQ(name, "Grendix & Molta (PT-BR) v1.0.smc");
    EXPECT_TRUE(got == read_file("esperada.smc")) << browser.fault;

    // The translated ROM itself: already patched, said so.
    page_state patched = choose(browser, "esperada.sfc");
    EXPECT_EQ(patched.state, "ja-aplicado");
    EXPECT_EQ(patched.message, "Esta ROM já tem este patch: é o resultado dele (CRC32 " + hex8(result_crc) + ").");
    EXPECT_EQ(patched.details, "Não é preciso aplicar de novo. Para refazer, escolha a ROM original, de CRC32 " +
                                   hex8(clean_crc) + ".");
    // Compared with a JSON true, so an evaluation that failed and gave null does not pass either.
    EXPECT_EQ(browser.evaluate("document.getElementById('baixar').hidden"), json(true));
    keep_screenshot(browser, "already-patched");

    // Another ROM of the same size: both CRC32s, and what to look for.
    bytes other = game.image;
    // One byte inverted at 1 MiB leaves the size alone and is sure to change the CRC32, so the
    // page has to name the content and not the size.
    other[0x100000] ^= 0xFF;
    write_file("outra.sfc", other);
    const uint32_t other_crc = crc32_of(other.data(), other.size());
    page_state wrong = choose(browser, "outra.sfc");
    EXPECT_EQ(wrong.state, "outra-rom");
    EXPECT_EQ(wrong.message, "Esta não é a ROM que o patch pede.");
    EXPECT_EQ(wrong.details,
              "CRC32 esperado: " + hex8(clean_crc) + "; encontrado: " + hex8(other_crc) + " (imagem sem cabeçalho).\n"
              "O tamanho confere (4.194.304 bytes), mas o conteúdo não: a ROM foi modificada (outro patch, outra "
              "tradução, uma versão ou região diferente) ou está danificada.\n"
              "Procure a ROM original, sem modificações, cujo CRC32 sem cabeçalho seja " + hex8(clean_crc) +
              " (SHA-1 " + hex_text(clean_digests.sha1) + "): são os valores que as listas de ROMs dão. Com ou sem "
              "cabeçalho de copiadora, tanto faz.");
    keep_screenshot(browser, "wrong-rom");

    // A smaller ROM: the sizes named too.
    write_file("menor.sfc", bytes(game.image.begin(), game.image.begin() + 0x200000));
    page_state smaller = choose(browser, "menor.sfc");
    EXPECT_EQ(smaller.state, "outra-rom");
    EXPECT_NE(smaller.details.find("Tamanho esperado: 4.194.304 bytes sem cabeçalho; encontrado: 2.097.152 bytes."),
              std::string::npos)
        << smaller.details;

    // A file cut short: not a whole ROM, named as damaged.
    write_file("cortada.sfc", bytes(game.image.begin(), game.image.begin() + 0x3FF000));
    page_state cut = choose(browser, "cortada.sfc");
    EXPECT_EQ(cut.state, "danificada");
    EXPECT_EQ(cut.message, "O arquivo cortada.sfc não tem o tamanho de uma ROM inteira: pode estar cortado ou danificado.");
    EXPECT_NE(cut.details.find("4.190.208 bytes não são bancos inteiros de 32 KiB (32768 bytes), nem bancos inteiros "
                               "mais um cabeçalho de 512 bytes."),
              std::string::npos)
        << cut.details;
    EXPECT_NE(cut.chosen.find("Cabeçalho de copiadora: tamanho fora do padrão"), std::string::npos);
    keep_screenshot(browser, "damaged-rom");

    // Zero bytes would pass as a whole number of banks, so the empty file is checked for a message
    // of its own.
    write_file("vazia.sfc", bytes());
    page_state empty = choose(browser, "vazia.sfc");
    EXPECT_EQ(empty.state, "danificada");
    EXPECT_EQ(empty.message, "O arquivo vazia.sfc está vazio.");

    // Dropped on the page instead of chosen.
    browser.evaluate("document.body.dataset.estado = 'espera'");
    json drop = {{"items", json::array()}, {"files", {fs::absolute("limpa.sfc").string()}}, {"dragOperationsMask", 1}};
    // The three events in the order of a real drag; the files travel in the drag data and not
    // through the file input.
    for (const char* type : {"dragEnter", "dragOver", "drop"})
        EXPECT_FALSE(browser.call("Input.dispatchDragEvent", {{"type", type}, {"x", 500}, {"y", 380}, {"data", drop}})
                         .is_null())
            << browser.fault;
    page_state dropped = settled(browser);
    EXPECT_EQ(dropped.state, "pronto") << dropped.message;
    EXPECT_NE(dropped.chosen.find("Arquivo: limpa.sfc"), std::string::npos);
}

namespace {

// A BPS patch made by hand: the header, the actions as given, then the
// footer's CRC32s (the patch's own always right, so the applier gets past it).
struct bps_builder {
    bytes out;
    bps_builder()
    {
        // The four magic bytes go in first, so a builder is ready for the header numbers: source
        // size, target size and metadata length, in that order.
        for (char c : std::string("BPS1"))
            out.push_back(static_cast<uint8_t>(c));
    }
    void number(uint64_t n) { append_bps_number(out, n); }
    void raw(const bytes& b) { out.insert(out.end(), b.begin(), b.end()); }
    // The low two bits hold the kind (0 source read, 1 literal bytes, 2 source copy, 3 target
    // copy) and the rest holds the length less one: a source read of 64 is 63 * 4 + 0 = 252. A
    // length of 0 cannot be written.
    void action(uint64_t kind, uint64_t length) { number(((length - 1) << 2) | kind); }
    // The sign goes in the lowest bit and the distance above it: 55 becomes 110, -1 becomes 3. A
    // move is relative to where the previous copy of the same kind ended, at first 0.
    void move(int64_t delta) { number(delta < 0 ? (static_cast<uint64_t>(-delta) << 1) | 1 : static_cast<uint64_t>(delta) << 1); }
    // Call it once and last, since it appends to out. The three CRC32s are stored low byte first,
    // and the patch's own covers everything before it, including the other two.
    bytes finish(uint32_t source_crc, uint32_t target_crc)
    {
        for (uint32_t v : {source_crc, target_crc})
            for (int i = 0; i < 4; ++i)
                out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        uint32_t own = crc32_of(out.data(), out.size());
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(own >> (8 * i)));
        return out;
    }
};

// Pseudo-random bytes that are the same for the same seed in every run. Bits 16 to 23 are taken
// because the low bits of such a generator repeat after short periods.
bytes noise(size_t size, uint32_t seed)
{
    bytes out(size);
    for (uint8_t& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

uint32_t crc(const bytes& b) { return crc32_of(b.data(), b.size()); }

// The page's name for what the C++ applier found.
std::string page_verdict(patch_apply_status status)
{
    // Without a default, a compiler can warn when a new status is not handled. The "?" for
    // statuses not expected here equals none of the verdict names above, so the comparison fails
    // visibly.
    switch (status) {
    case patch_applied: return "aplicado";
    case patch_not_a_patch: return "nao-e-patch";
    case patch_checksum_wrong: return "patch-danificado";
    case patch_bad_action: return "acao-invalida";
    case patch_other_source: return "outra-rom";
    case patch_already_applied: return "ja-aplicado";
    case patch_result_mismatch: return "resultado-errado";
    case patch_result_too_large: return "grande-demais";
    case patch_bad_structure:       // the statuses of other formats, never a BPS's
    case patch_window_mismatch:
    case patch_window_past_source:
    case patch_needs_compressor:
    case patch_apply_no_memory: break;
    }
    return "?";
}

}  // namespace

// One table of patches, valid and damaged, through both appliers: the same
// verdict, and the same bytes where they apply.
TEST(ReleasePageBrowser, PageApplierAgreesWithGmtools)
{
    if (!chromium_exists())
        GTEST_SKIP() << "chromium is missing: run scripts/setup";
    const bytes source = noise(40000, 11);
    bytes target = source;
    for (size_t i = 1000; i < 1200; ++i)
        target[i] = static_cast<uint8_t>(i);
    target.insert(target.begin() + 5000, source.begin() + 30000, source.begin() + 34000);  // a moved block
    // The target is 44000 bytes after the insertion, so this appends 1000 bytes of 0x77.
    target.resize(45000, 0x77);  // a run: target copies over what they write
    const bytes other = noise(40000, 12);

    // A case holds no expected verdict: what the C++ applier says is the expectation for the page.
    struct agreement_case {
        std::string what;
        bytes patch;
        bytes source;
    };
    std::vector<agreement_case> cases;
    // Makes a patch between two images, adds it as a case on its right source and returns it, so
    // that the damaged cases can start from a good one.
    auto made = [&](const std::string& what, const bytes& from, const bytes& to) {
        bytes patch;
        make_bps_patch(from.data(), from.size(), to.data(), to.size(), patch);
        cases.push_back({what, patch, from});
        return patch;
    };
    const bytes good = made("a made patch", source, target);
    made("an empty result", source, {});
    made("from an empty source", {}, target);
    made("a patch that changes nothing", source, source);
    bytes tagged;
    set_bps_metadata(good, "Nome: Grendix & Molta\nVersão: 1.0\n", tagged);
    cases.push_back({"with metadata", tagged, source});
    cases.push_back({"on another source", good, other});
    cases.push_back({"on its own result", good, target});
    // The content agrees up to the end; only the last byte is missing.
    cases.push_back({"on the source cut by one byte", good, bytes(source.begin(), source.end() - 1)});
    bytes flipped = good;
    // The footer is left as it was, so the patch no longer agrees with its own CRC32.
    flipped[good.size() / 2] ^= 0x10;
    cases.push_back({"a byte changed", flipped, source});
    // The least a BPS patch can have is 19 bytes: 4 of magic, 3 one-byte numbers and 12 of CRC32s.
    // This is one short of that.
    cases.push_back({"cut to 18 bytes", bytes(good.begin(), good.begin() + 18), source});
    cases.push_back({"not a patch", bytes{'X', 'B', 'P', 'S', '1', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, source});

    const bytes small = noise(64, 5);
    const uint32_t small_crc = crc(small);
    // Builds a patch whose source CRC32 and own CRC32 are right, so that the flaw in the sizes,
    // metadata or actions is what the appliers meet. The callback captures nothing, as a plain
    // function pointer requires. target_crc is 0 in the cases that cannot give a result.
    auto crafted = [&](const std::string& what, uint64_t source_size, uint64_t target_size, const bytes& metadata,
                       void (*actions)(bps_builder&), uint32_t target_crc) {
        bps_builder b;
        b.number(source_size);
        b.number(target_size);
        b.number(metadata.size());
        b.raw(metadata);
        actions(b);
        cases.push_back({what, b.finish(small_crc, target_crc), small});
    };
    // A source read of all 64 bytes reproduces small, so the result has the same CRC32 as the
    // source.
    const uint32_t small_copy_crc = crc(small);
    crafted("source read of the whole source", 64, 64, {}, [](bps_builder& b) { b.action(0, 64); }, small_copy_crc);
    // 300 does not fit in the 7 bits of a one-byte number, so its length takes two bytes, 0x2C and
    // 0x81.
    crafted("metadata of 300 bytes", 64, 64, bytes(300, 'm'), [](bps_builder& b) { b.action(0, 64); }, small_copy_crc);
    // The declared result is 65 bytes too, so the action fits there and only runs past the 64
    // bytes of the source.
    crafted("source read past the source", 64, 65, {}, [](bps_builder& b) { b.action(0, 65); }, 0);
    // Ten bytes from position 55 end at 65, one past the source's 64.
    crafted("source copy one byte past the source", 64, 10, {}, [](bps_builder& b) {
        b.action(2, 10);
        b.move(55);
    }, 0);
    crafted("source copy before the source", 64, 10, {}, [](bps_builder& b) {
        b.action(2, 10);
        b.move(-1);
    }, 0);
    // After one literal the output stands at 1, and a copy from 1 would read a byte that has not
    // been written yet.
    crafted("target copy at the output position", 64, 10, {}, [](bps_builder& b) {
        b.action(1, 1);
        b.raw({7});
        b.action(3, 9);
        b.move(1);
    }, 0);
    // Copying from position 0 overlaps its own output: each of the 9 bytes reads the one just
    // written, giving ten sevens. Only a copy made byte by byte in ascending order does this; a
    // block copy would not.
    crafted("target copy of a run", 64, 10, {}, [](bps_builder& b) {
        b.action(1, 1);
        b.raw({7});
        b.action(3, 9);
        b.move(0);
    }, crc(bytes(10, 7)));
    crafted("actions short of the result", 64, 64, {}, [](bps_builder& b) { b.action(0, 63); }, small_copy_crc);
    crafted("an action past the result", 64, 64, {}, [](bps_builder& b) { b.action(0, 65); }, small_copy_crc);
    // The action promises 64 literals, but only 3 stand before the 12 footer bytes, which must not
    // be taken as data.
    crafted("literals past the footer", 64, 64, {}, [](bps_builder& b) {
        b.action(1, 64);
        b.raw({1, 2, 3});
    }, 0);
    // The last byte of a number is marked by its high bit, and none of these nine has it; reading
    // must stop at the footer.
    crafted("a number that never ends", 64, 64, {}, [](bps_builder& b) { b.raw(bytes(9, 0x01)); }, 0);
    // Eleven bytes of 7 bits each go past 64 bits, so a decoder must notice the overflow instead
    // of wrapping to a small number.
    crafted("a number past 64 bits", 64, 64, {}, [](bps_builder& b) {
        b.raw(bytes(10, 0x7F));
        b.raw({0x81});
    }, 0);
    // An applier that reserved the declared size before checking it would ask for 1 TiB.
    crafted("a result of 2^40 bytes", 64, uint64_t{1} << 40, {}, [](bps_builder&) {}, 0);
    // 2^61 written as a number is a forward move of 2^60, as the lowest bit is the sign. That is
    // beyond 2^53, up to which JavaScript numbers hold every whole number exactly.
    crafted("a move of 2^60", 64, 10, {}, [](bps_builder& b) {
        b.action(2, 10);
        b.number(uint64_t{1} << 61);
    }, 0);
    // Everything is valid except one bit of the expected CRC32, so the flaw shows only once the
    // result is complete.
    crafted("the wrong result CRC32", 64, 64, {}, [](bps_builder& b) { b.action(0, 64); }, small_copy_crc ^ 1);
    {
        bps_builder b;
        b.number(uint64_t{1} << 60);  // a source no file has
        b.number(64);
        b.number(0);
        b.action(0, 64);
        cases.push_back({"a source of 2^60 bytes", b.finish(small_crc, small_copy_crc), small});
    }
    {
        bps_builder b;
        b.number(64);
        b.number(64);
        // crafted() writes the true length of its metadata, so this patch is built by hand: it
        // declares 1000 bytes and has none before the footer.
        b.number(1000);  // metadata past the footer
        cases.push_back({"metadata past the footer", b.finish(small_crc, small_copy_crc), small});
    }

    devtools_session browser;
    scratch_folder folder;
    ASSERT_TRUE(browser.start(fs::absolute(".").string() + "/perfil")) << browser.fault;
    // The script runs on the blank page without the release's HTML. Inside the function its names
    // stay local, so aplicarBps is put on window for the evaluations below to reach it.
    json loaded = browser.evaluate(std::string("(function(){") + release_page_script() +
                                   "; window.aplicarBps = aplicarBps; return typeof aplicarBps; })()");
    ASSERT_EQ(loaded, json("function")) << browser.fault;
    for (const agreement_case& c : cases) {
        SCOPED_TRACE(c.what);
        bytes result;
        patch_apply_details details;
        patch_apply_status status = apply_patch(c.patch.data(), c.patch.size(), c.source.data(), c.source.size(),
                                                result, details);
        // The bytes travel as base64, since expressions and values are text, and its alphabet has
        // no quote that could end the string literals. atob() and btoa() use one character per
        // byte. Without a result the text stays empty and decodes to no bytes.
        json page = browser.evaluate(
            "(function(){ const d = s => Uint8Array.from(atob(s), c => c.charCodeAt(0));"
            " const r = aplicarBps(d('" + base64_encode(c.patch) + "'), d('" + base64_encode(c.source) + "'));"
            " let t = ''; if (r.resultado) for (const x of r.resultado) t += String.fromCharCode(x);"
            " return {state: r.estado, result: btoa(t), expected: r.crcOrigemEsperado, found: r.crcOrigemEncontrado}; })()");
        ASSERT_TRUE(page.is_object()) << browser.fault;
        std::string state = page.value("state", "");
        EXPECT_EQ(state, page_verdict(status));
        // Compared for the refused patches as well: where the page gives no result, the C++
        // applier must leave its result empty too.
        EXPECT_EQ(base64_decode(page.value("result", "")), result);
        // The source's CRC32s are compared for the verdicts that turn on them; with others, a
        // check of the patch may have ended the work before the source was looked at.
        if (status == patch_other_source || status == patch_already_applied || status == patch_applied) {
            EXPECT_EQ(page.value("expected", 0u), details.expected_source_crc);
            EXPECT_EQ(page.value("found", 0u), details.found_source_crc);
        }
    }
}
