// The texts of the patches between files, of what gmtool info says of a ROM
// or a patch, and of releases: the folder, its LEIAME and the page.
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
constexpr const char text_info_copier_odd_size[] =
    "Cabeçalho de copiadora: tamanho fora do padrão (sobram %llu bytes além de bancos inteiros de 32 KiB): a carga "
    "pula 512 bytes como cabeçalho; os patches e os resumos abaixo tomam o arquivo como está\n";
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

// ---- what gmtool info shows of a patch ----
constexpr const char text_patch_info_bps[] = "Patch BPS\n";
constexpr const char text_patch_info_source[] = "ROM de origem: %llu bytes, CRC32 %08X (imagem sem cabeçalho de copiadora)\n";
constexpr const char text_patch_info_target[] = "Resultado: %llu bytes, CRC32 %08X\n";
constexpr const char text_patch_info_crc_right[] = "CRC32 do patch: %08X (confere)\n";
constexpr const char text_patch_info_crc_wrong[] =
    "CRC32 do patch: gravado %08X, calculado %08X: o patch está danificado\n";
constexpr const char text_patch_info_no_metadata[] = "Metadados: nenhum\n";
constexpr const char text_patch_info_metadata[] = "Metadados:\n";
constexpr const char text_patch_info_metadata_not_utf8[] = "Metadados (não são UTF-8; lidos como Windows-1252):\n";
constexpr const char text_patch_info_ips[] = "Patch IPS\n";
constexpr const char text_patch_info_records_one[] = "Registros: 1\n";
constexpr const char text_patch_info_records[] = "Registros: %llu\n";
constexpr const char text_patch_info_written_end[] = "Grava até o byte %llu do arquivo (o resultado tem ao menos esse tamanho)\n";
constexpr const char text_patch_info_truncates[] = "Corta o resultado em %llu bytes\n";
constexpr const char text_patch_info_ips_unknown_rom[] =
    "O formato IPS não guarda tamanhos nem CRC32: não diz para qual ROM é.\n";
constexpr const char text_patch_info_damaged[] = "O patch [%s] está danificado: o cabeçalho ou os registros terminam antes do fim.";
