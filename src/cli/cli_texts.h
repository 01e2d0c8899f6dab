// Texts of the command line gmtool (UTF-8 in the sources; the Windows build
// turns the literals into Windows-1252).
#pragma once

// ---- insert --only-changed ----
constexpr const char text_cli_share_needs_changed[] = "--share-identical só vale com --only-changed.\n";
constexpr const char text_cli_changed_in_place[] = "no próprio lugar";
constexpr const char text_cli_changed_in_free[] = "em espaço livre";
constexpr const char text_cli_changed_shared[] = "compartilhado";
constexpr const char text_cli_changed_moved[] = "sem mudança, movido";
// record, how, old pointer, new pointer, old packed size twice, new packed size twice
constexpr const char text_cli_changed_graphic[] = "%06x  %s  %06x -> %06x  comprimido %x (%u) -> %x (%u)\n";
constexpr const char text_cli_changed_totals[] =
    "Gráficos gravados: %d; sem mudança: %d. Gravados %llx (%llu) bytes: %llx (%llu) de dados e %d ponteiros "
    "de 3 bytes. Livres na área de dados: %llx (%llu) bytes.\n";
constexpr const char text_cli_changed_written[] = "ROM gravada: [%s].\n";

// ---- space ----
constexpr const char text_cli_space_head[] =
    "ROM [%s]: imagem de %llx (%llu) bytes; área de dados %06llx-%06llx, %llx (%llu) bytes (posições na imagem).\n";
constexpr const char text_cli_space_in_area[] = "Fluxos na área de dados:\n";
constexpr const char text_cli_space_outside_area[] = "Fluxos fora da área de dados:\n";
constexpr const char text_cli_space_free[] = "Livres na área de dados:\n";
constexpr const char text_cli_space_none[] = "  (nenhum)\n";
// first byte, last byte, size twice, then the records
constexpr const char text_cli_space_extent[] = "  %06llx-%06llx  %6llx (%llu) bytes";
constexpr const char text_cli_space_record[] = " %06x";
constexpr const char text_cli_space_shared[] = "  (um fluxo de %d entradas)";
constexpr const char text_cli_space_damaged[] = "  (danificado)";
constexpr const char text_cli_space_totals[] =
    "Total: fluxos na imagem %llx (%llu) bytes; na área de dados %llx (%llu) bytes de fluxos, %llx (%llu) "
    "reservados (tabela, cabeçalho, vetores) e %llx (%llu) livres em %d trechos.\n";
