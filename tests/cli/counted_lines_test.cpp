// Every line gmtool prints with a count agrees with it: singular at one,
// plural at zero and two. The lines are spelt out whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/counted_lines.h"

namespace {

// One formatter call and the line it must give. The call runs while the table is being built, so
// printed already holds the finished text, and comparing a std::string with the literal compares
// characters, not pointers. Keep the order of the members: the rows are filled by position.
struct counted_case {
    std::string printed;
    const char* expected;
};

// Sums and differences are worked out by the formatters, and the words must follow the result, not
// the argument. For changed_totals_line(1, 355, 16, 1, 2), 16 data bytes and one 3-byte pointer
// make 19, printed as 13 (19), hexadecimal first and decimal in brackets. So the verb is the
// plural Gravados although there is one graphic and one pointer. With 32 bytes and two pointers
// the total is 32 + 6 = 38, printed as 26 (38).
TEST(CliCountedLines, AgreeWithTheirCountsAtZeroOneAndTwo)
{
    // Each number in a line governs its own words. Using 15 of 16 bytes gives the plural usados,
    // the plural bytes after the capacity, and the singular sobra for the 1 left; using 1 of 1
    // gives usado, byte and sobram 0. In dry_run_total_line the verb also turns with the sign: 32
    // of 32 is sobram 0, 33 of 32 is falta 1, 34 of 32 is faltam 2. resized_line adds its remark
    // about room only when the new size is larger, so 0 to 1 has it and 2 to 1 doesn't. Packed and
    // unpacked lines print decimal first, then 0x hexadecimal.
    const std::vector<counted_case> cases = {
        {extracted_line(0, "/w/arquivos", "/w/data.xml"), "0 gráficos gravados em /w/arquivos; projeto em /w/data.xml.\n"},
        {extracted_line(1, "/w/arquivos", "/w/data.xml"), "1 gráfico gravado em /w/arquivos; projeto em /w/data.xml.\n"},
        {extracted_line(2, "/w/arquivos", "/w/data.xml"), "2 gráficos gravados em /w/arquivos; projeto em /w/data.xml.\n"},
        {pictures_written_line(0, "imagens"), "0 imagens gravadas em imagens.\n"},
        {pictures_written_line(1, "imagens"), "1 imagem gravada em imagens.\n"},
        {pictures_written_line(2, "imagens"), "2 imagens gravadas em imagens.\n"},
        {graphics_written_line(0, "arquivos"), "0 arquivos gravados em arquivos.\n"},
        {graphics_written_line(1, "arquivos"), "1 arquivo gravado em arquivos.\n"},
        {graphics_written_line(2, "arquivos"), "2 arquivos gravados em arquivos.\n"},
        {catalog_written_line(0, "catalogo.html"), "Catálogo de 0 gráficos gravado em catalogo.html.\n"},
        {catalog_written_line(1, "catalogo.html"), "Catálogo de 1 gráfico gravado em catalogo.html.\n"},
        {catalog_written_line(2, "catalogo.html"), "Catálogo de 2 gráficos gravado em catalogo.html.\n"},
        {force_hint_line(1), "Use --force para sobrescrevê-lo.\n"},
        {force_hint_line(2), "Use --force para sobrescrevê-los.\n"},
        {force_pictures_hint_line(1), "Use --force para sobrescrevê-la.\n"},
        {force_pictures_hint_line(2), "Use --force para sobrescrevê-las.\n"},
        // --only-changed's totals: bytes written, pointers and free bytes each at 0, 1 and 2.
        {changed_totals_line(0, 356, 0, 0, 0),
         "Gráficos gravados: 0; sem mudança: 356. Gravados 0 (0) bytes: 0 (0) de dados e 0 ponteiros de 3 bytes. "
         "Livres na área de dados: 0 (0) bytes.\n"},
        {changed_totals_line(1, 355, 1, 0, 1),
         "Gráficos gravados: 1; sem mudança: 355. Gravado 1 (1) byte: 1 (1) de dados e 0 ponteiros de 3 bytes. "
         "Livres na área de dados: 1 (1) byte.\n"},
        {changed_totals_line(1, 355, 16, 1, 2),
         "Gráficos gravados: 1; sem mudança: 355. Gravados 13 (19) bytes: 10 (16) de dados e 1 ponteiro de 3 bytes. "
         "Livres na área de dados: 2 (2) bytes.\n"},
        {changed_totals_line(2, 354, 32, 2, 0x10620f),
         "Gráficos gravados: 2; sem mudança: 354. Gravados 26 (38) bytes: 20 (32) de dados e 2 ponteiros de 3 bytes. "
         "Livres na área de dados: 10620f (1073679) bytes.\n"},
        // Used, then room left, each at 0, 1 and 2.
        {insert_done_line("r.sfc", "", 0, 16), "ROM gravada: [r.sfc]; usados 0 (0) de 10 (16) bytes, sobram 10 (16) bytes.\n"},
        {insert_done_line("r.sfc", "", 1, 16), "ROM gravada: [r.sfc]; usado 1 (1) de 10 (16) bytes, sobram f (15) bytes.\n"},
        {insert_done_line("r.sfc", "", 2, 16), "ROM gravada: [r.sfc]; usados 2 (2) de 10 (16) bytes, sobram e (14) bytes.\n"},
        {insert_done_line("r.sfc", "", 16, 16), "ROM gravada: [r.sfc]; usados 10 (16) de 10 (16) bytes, sobram 0 (0) bytes.\n"},
        {insert_done_line("r.sfc", "", 15, 16), "ROM gravada: [r.sfc]; usados f (15) de 10 (16) bytes, sobra 1 (1) byte.\n"},
        {insert_done_line("r.sfc", "", 14, 16), "ROM gravada: [r.sfc]; usados e (14) de 10 (16) bytes, sobram 2 (2) bytes.\n"},
        {insert_done_line("r.sfc", "", 1, 1), "ROM gravada: [r.sfc]; usado 1 (1) de 1 (1) byte, sobram 0 (0) bytes.\n"},
        {insert_done_line("r.sfc", "r.sfc.bak", 1, 16),
         "ROM gravada: [r.sfc] (a anterior ficou em [r.sfc.bak]); usado 1 (1) de 10 (16) bytes, sobram f (15) bytes.\n"},
        {insert_done_line("r.sfc", "r.sfc.bak", 15, 16),
         "ROM gravada: [r.sfc] (a anterior ficou em [r.sfc.bak]); usados f (15) de 10 (16) bytes, sobra 1 (1) byte.\n"},
        {insert_done_line("r.sfc", "r.sfc.bak", 2, 2),
         "ROM gravada: [r.sfc] (a anterior ficou em [r.sfc.bak]); usados 2 (2) de 2 (2) bytes, sobram 0 (0) bytes.\n"},
        // The size a record declares after --resize, larger and smaller.
        {resized_line(0xc1e391, 1, 0, "g.bin"),
         "Aviso: o registro c1e391 passa a declarar 1 byte em vez de 0 ([g.bin]); o jogo precisa ter espaço para um "
         "gráfico maior.\n"},
        {resized_line(0xc1e391, 2, 1, "g.bin"),
         "Aviso: o registro c1e391 passa a declarar 2 bytes em vez de 1 ([g.bin]); o jogo precisa ter espaço para um "
         "gráfico maior.\n"},
        {resized_line(0xc1e391, 0, 2, "g.bin"), "Aviso: o registro c1e391 passa a declarar 0 bytes em vez de 2 ([g.bin]).\n"},
        {resized_line(0xc1e391, 1, 2, "g.bin"), "Aviso: o registro c1e391 passa a declarar 1 byte em vez de 2 ([g.bin]).\n"},
        {resized_line(0xc1e391, 2, 3, "g.bin"), "Aviso: o registro c1e391 passa a declarar 2 bytes em vez de 3 ([g.bin]).\n"},
        {insert_missing_line(0, false), "Faltam 0 (0) bytes; --optimal comprime mais.\n"},
        {insert_missing_line(1, false), "Falta 1 (1) byte; --optimal comprime mais.\n"},
        {insert_missing_line(2, false), "Faltam 2 (2) bytes; --optimal comprime mais.\n"},
        {insert_missing_line(0, true), "Faltam 0 (0) bytes.\n"},
        {insert_missing_line(1, true), "Falta 1 (1) byte.\n"},
        {insert_missing_line(2, true), "Faltam 2 (2) bytes.\n"},
        {dry_run_total_line(32, 32, 0x180000),
         "Total comprimido 20 (32) de 20 (32) bytes a partir de 180000: sobram 0 (0) bytes.\n"},
        {dry_run_total_line(31, 32, 0x180000),
         "Total comprimido 1f (31) de 20 (32) bytes a partir de 180000: sobra 1 (1) byte.\n"},
        {dry_run_total_line(30, 32, 0x180000),
         "Total comprimido 1e (30) de 20 (32) bytes a partir de 180000: sobram 2 (2) bytes.\n"},
        {dry_run_total_line(33, 32, 0x180000),
         "Total comprimido 21 (33) de 20 (32) bytes a partir de 180000: falta 1 (1) byte.\n"},
        {dry_run_total_line(34, 32, 0x180000),
         "Total comprimido 22 (34) de 20 (32) bytes a partir de 180000: faltam 2 (2) bytes.\n"},
        {dry_run_total_line(0, 1, 0x180000),
         "Total comprimido 0 (0) de 1 (1) byte a partir de 180000: sobra 1 (1) byte.\n"},
        {dry_run_total_line(2, 0, 0x180000),
         "Total comprimido 2 (2) de 0 (0) bytes a partir de 180000: faltam 2 (2) bytes.\n"},
        // Unpacked, then packed, each at 0, 1 and 2.
        {packed_line(0, 2), "0 bytes (0x0) comprimidos em 2 bytes (0x2).\n"},
        {packed_line(1, 2), "1 byte (0x1) comprimido em 2 bytes (0x2).\n"},
        {packed_line(2, 1), "2 bytes (0x2) comprimidos em 1 byte (0x1).\n"},
        {packed_line(2, 0), "2 bytes (0x2) comprimidos em 0 bytes (0x0).\n"},
        {unpacked_line(0xc20000, 0, 2), "c20000: 0 bytes (0x0) descomprimidos de 2 bytes (0x2) comprimidos.\n"},
        {unpacked_line(0xc20000, 1, 2), "c20000: 1 byte (0x1) descomprimido de 2 bytes (0x2) comprimidos.\n"},
        {unpacked_line(0xc20000, 2, 1), "c20000: 2 bytes (0x2) descomprimidos de 1 byte (0x1) comprimido.\n"},
        {unpacked_line(0xc20000, 2, 0), "c20000: 2 bytes (0x2) descomprimidos de 0 bytes (0x0) comprimidos.\n"},
    };
    // EXPECT rather than ASSERT, so one wrong line doesn't hide the rest, and the failure prints
    // both texts, which is enough to find the row. The comparison covers the whole line with its
    // accents, gender, punctuation and final newline: a change of wording in a formatter has to be
    // made in the rows too.
    for (const counted_case& c : cases)
        EXPECT_EQ(c.printed, c.expected);
}

}  // namespace
