// The texts of the patches between files and of what gmtool info says of a ROM.
#pragma once

constexpr const char text_patch_file_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_patch_output_is_input[] = "Nada foi gravado: a saída [%s] é um dos arquivos de entrada.";
constexpr const char text_patch_output_unwritable[] = "Nada foi gravado: [%s] não pode ser gravado.";
constexpr const char text_patch_output_failed[] = "Erro de escrita de [%s]; o arquivo ficou como estava.";
constexpr const char text_patch_digests_unavailable[] = "O sistema não calculou os resumos (MD5, SHA-1, SHA-256).";
constexpr const char text_insertion_patch_clash[] =
    "Nada foi gravado: o patch [%s] seria a própria ROM, a nova ROM ou o data.xml.";
constexpr const char text_info_title[] = "Título interno: %s\n";
constexpr const char text_info_no_title[] = "Título interno: nenhum cabeçalho interno encontrado\n";
constexpr const char text_info_copier_yes[] = "Cabeçalho de copiadora: sim (512 bytes)\n";
constexpr const char text_info_copier_no[] = "Cabeçalho de copiadora: não\n";
constexpr const char text_info_sizes[] = "Tamanho: arquivo %llu bytes, imagem %llu bytes (%llu Mbit)\n";
constexpr const char text_info_image[] = "Imagem (sem cabeçalho de copiadora):\n";
constexpr const char text_info_file[] = "Arquivo inteiro:\n";
constexpr const char text_info_digests[] =
    "  CRC32   %08X\n"
    "  MD5     %s\n"
    "  SHA-1   %s\n"
    "  SHA-256 %s\n";
constexpr const char text_info_checksum_right[] = "Soma de verificação interna: correta (%04X, complemento %04X)\n";
constexpr const char text_info_checksum_wrong[] =
    "Soma de verificação interna: errada (gravada %04X, complemento %04X; calculada %04X)\n";
constexpr const char text_info_checksum_none[] = "Soma de verificação interna: sem cabeçalho interno\n";
