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
constexpr const char text_patch_no_change[] =
    "Nada foi gravado: o resultado é igual à ROM de origem, e um patch assim não mudaria nada.";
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
constexpr const char text_patch_info_ups[] = "Patch UPS\n";
constexpr const char text_patch_info_vcdiff[] = "Patch xdelta (VCDIFF)\n";
constexpr const char text_patch_info_windows_one[] = "Resultado: %llu bytes, em 1 janela\n";
constexpr const char text_patch_info_windows[] = "Resultado: %llu bytes, em %llu janelas\n";
constexpr const char text_patch_info_reads_source[] =
    "ROM de origem: lida até o byte %llu (o formato não guarda o tamanho nem o CRC32 dela)\n";
constexpr const char text_patch_info_adler_every[] = "Adler-32 de cada janela: sim (confere a ROM ao aplicar)\n";
constexpr const char text_patch_info_adler_missing[] =
    "Adler-32 de cada janela: não (xdelta3 -n): nada confere a ROM nem o resultado\n";
constexpr const char text_patch_info_compressor_none[] = "Compressão secundária: nenhuma\n";
constexpr const char text_patch_info_compressor[] = "Compressão secundária: %s\n";
constexpr const char text_patch_info_compressor_missing[] =
    "Compressão secundária: %s (este programa não a tem: não aplica este patch)\n";
constexpr const char text_patch_info_compressor_unused[] = "Compressão secundária: %s (em nenhuma seção)\n";
constexpr const char text_patch_info_compressor_unknown[] = "Compressão secundária: desconhecida (número %u)\n";
constexpr const char text_patch_info_application[] = "Cabeçalho de aplicação (xdelta3):\n";
constexpr const char text_patch_info_damaged[] = "O patch [%s] está danificado: o cabeçalho ou os registros terminam antes do fim.";

// ---- combining patches ----
constexpr const char text_combine_clean_headered[] =
    "A ROM limpa [%s] tem cabeçalho de copiadora: os patches BPS e UPS são feitos sobre a imagem sem ele. "
    "Tire os 512 bytes do começo e combine sobre a imagem.";
constexpr const char text_combine_ips[] =
    "O patch [%s] é IPS: o formato não tem somas de verificação, então não há como saber se ele é para a ROM limpa "
    "nem em que ordem aplicá-lo. Use um patch BPS, UPS ou xdelta.";
constexpr const char text_combine_unchecked[] =
    "O patch [%s] não tem somas de verificação (xdelta3 -n): não há como saber se ele é para a ROM limpa nem em que "
    "ordem aplicá-lo.";
constexpr const char text_combine_no_order[] =
    "Nada foi gravado: nenhuma ordem serve, pois estes patches não partem da ROM limpa [%s] (CRC32 %08X, %llu bytes) "
    "nem do resultado de outro dos patches:\n";
constexpr const char text_combine_wants[] = "  [%s] é para uma ROM de CRC32 %08X (%llu bytes)\n";
constexpr const char text_combine_already[] = "  [%s] já está aplicado nela: o resultado dele tem esse CRC32\n";
constexpr const char text_combine_windows_differ[] =
    "  [%s]: as somas Adler-32 das janelas não conferem com nenhuma dessas ROMs\n";
constexpr const char text_combine_sizes[] =
    "Nada foi gravado: os patches dão ROMs de tamanhos diferentes, e bytes em lugares diferentes não se combinam:\n";
constexpr const char text_combine_size_line[] = "  [%s]: 0x%llX (%llu) bytes\n";
constexpr const char text_combine_conflicts_one[] =
    "Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (1 trecho):\n";
constexpr const char text_combine_conflicts[] =
    "Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (%llu trechos):\n";
constexpr const char text_combine_conflict_one[] = "  0x%06llX (%llu), 1 byte: [%s] e [%s]\n";
constexpr const char text_combine_conflict[] = "  0x%06llX (%llu), 0x%llX (%llu) bytes: [%s] e [%s]\n";
