// Texts of gmtool's patch commands, Brazilian Portuguese.
#pragma once

constexpr const char text_cli_patch_written[] = "Patch %s gravado: [%s], %llu bytes.\n";
constexpr const char text_cli_patch_digests[] = "%-10s CRC32 %08X  SHA-1 %s  (%llu bytes)\n";
constexpr const char text_cli_patch_source[] = "Origem:";
constexpr const char text_cli_patch_result[] = "Resultado:";
constexpr const char text_cli_patch_format_clash[] = "O patch [%s] tem a extensão de outro formato que %s.\n";
constexpr const char text_cli_applied[] = "Patch %s aplicado: [%s] gravado, %llu bytes, CRC32 %08X.\n";
constexpr const char text_cli_header_restored[] = "O cabeçalho de copiadora da ROM foi mantido na saída.\n";
constexpr const char text_cli_insert_patch_written[] = "Patch %s gravado: [%s], %llu bytes; a ROM [%s] não foi alterada.\n";

constexpr const char text_cli_info_title[] = "Título interno: %s\n";
constexpr const char text_cli_info_no_title[] = "Título interno: nenhum cabeçalho interno encontrado\n";
constexpr const char text_cli_info_copier_yes[] = "Cabeçalho de copiadora: sim (512 bytes)\n";
constexpr const char text_cli_info_copier_no[] = "Cabeçalho de copiadora: não\n";
constexpr const char text_cli_info_sizes[] = "Tamanho: arquivo %llu bytes, imagem %llu bytes (%llu Mbit)\n";
constexpr const char text_cli_info_image[] = "Imagem (sem cabeçalho de copiadora):\n";
constexpr const char text_cli_info_file[] = "Arquivo inteiro:\n";
constexpr const char text_cli_info_digests[] =
    "  CRC32   %08X\n"
    "  MD5     %s\n"
    "  SHA-1   %s\n"
    "  SHA-256 %s\n";
constexpr const char text_cli_info_checksum_right[] = "Soma de verificação interna: correta (%04X, complemento %04X)\n";
constexpr const char text_cli_info_checksum_wrong[] =
    "Soma de verificação interna: errada (gravada %04X, complemento %04X; calculada %04X)\n";
constexpr const char text_cli_info_checksum_none[] = "Soma de verificação interna: sem cabeçalho interno\n";
