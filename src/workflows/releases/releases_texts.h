// The texts of releases: what a patch says about itself, the release folder,
// its LEIAME and the page that applies the patch.
#pragma once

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
