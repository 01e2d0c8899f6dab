// The texts of the patches between files, of what gmtool info says of a ROM
// or a patch, and of releases: the folder, its LEIAME and the page.
#pragma once

// These are printf-style formats, so arguments must match them in number, order and width. %llu
// needs an unsigned long long, which uint64_t is not on every platform, so a caller should cast. A
// sentence that stands alone as a failure ends without a line break; lines and headings printed
// one after another carry their own.
constexpr const char text_patch_file_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_patch_output_is_input[] = "Nada foi gravado: a saída [%s] é um dos arquivos de entrada.";
constexpr const char text_patch_output_unwritable[] = "Nada foi gravado: [%s] não pode ser gravado.";
constexpr const char text_patch_output_failed[] = "Erro de escrita de [%s]; o arquivo ficou como estava.";
constexpr const char text_patch_digests_unavailable[] = "O sistema não calculou os resumos (MD5, SHA-1, SHA-256).";
// Covers the patch path naming a file the same insertion reads or writes: saving the patch there
// would overwrite the ROM, the new ROM or the project.
constexpr const char text_insertion_patch_clash[] =
    "Nada foi gravado: o patch [%s] seria a própria ROM, a nova ROM ou o data.xml.";
constexpr const char text_patch_no_change[] =
    "Nada foi gravado: o resultado é igual à ROM de origem, e um patch assim não mudaria nada.";
constexpr const char text_info_title[] = "Título interno: %s\n";
constexpr const char text_info_no_title[] = "Título interno: nenhum cabeçalho interno encontrado\n";
constexpr const char text_info_copier_yes[] = "Cabeçalho de copiadora: sim (512 bytes)\n";
constexpr const char text_info_copier_no[] = "Cabeçalho de copiadora: não\n";
// %llu is what is left after whole 32 KiB banks. A file of 1049088 bytes is 32 banks plus 512, a
// regular copier header; one of 1048876 bytes leaves 300 and gets this line. The text warns that
// loading skips 512 bytes while patches and digests do not, so offsets from the two differ.
constexpr const char text_info_copier_odd_size[] =
    "Cabeçalho de copiadora: tamanho fora do padrão (sobram %llu bytes além de bancos inteiros de 32 KiB): a carga "
    "pula 512 bytes como cabeçalho; os patches e os resumos abaixo tomam o arquivo como está\n";
// Takes file bytes, image bytes and megabits, in that order. A ROM of 1048576 bytes with a copier
// header gives 1049088, 1048576 and 8, as one Mbit is 131072 bytes.
constexpr const char text_info_sizes[] = "Tamanho: arquivo %llu bytes, imagem %llu bytes (%llu Mbit)\n";
constexpr const char text_info_image[] = "Imagem (sem cabeçalho de copiadora):\n";
constexpr const char text_info_file[] = "Arquivo inteiro:\n";
// Has no heading of its own, so it fits under either the image or the whole-file heading; the
// two-space indent places it there. The CRC32 is passed as a 32-bit number, the other digests as
// finished hexadecimal strings.
constexpr const char text_info_digests[] =
    "  CRC32   %08X\n"
    "  MD5     %s\n"
    "  SHA-1   %s\n"
    "  SHA-256 %s\n";
// Both values are 16 bits wide. In a consistent header they are each other's inverse: 1234 goes
// with EDCB.
constexpr const char text_info_checksum_right[] = "Soma de verificação interna: correta (%04X, complemento %04X)\n";
constexpr const char text_info_checksum_wrong[] =
    "Soma de verificação interna: errada (gravada %04X, complemento %04X; calculada %04X)\n";
constexpr const char text_info_checksum_none[] = "Soma de verificação interna: sem cabeçalho interno\n";

// ---- what gmtool info shows of a patch ----
constexpr const char text_patch_info_bps[] = "Patch BPS\n";
// The size is that of the image, so a matching ROM file with a copier header is 512 bytes longer
// than the number shown.
constexpr const char text_patch_info_source[] = "ROM de origem: %llu bytes, CRC32 %08X (imagem sem cabeçalho de copiadora)\n";
constexpr const char text_patch_info_target[] = "Resultado: %llu bytes, CRC32 %08X\n";
constexpr const char text_patch_info_crc_right[] = "CRC32 do patch: %08X (confere)\n";
// The stored value comes first, then the calculated one. A BPS patch ends with the CRC32 of its
// own preceding bytes, so a mismatch shows damage to the patch and says nothing about the ROM.
constexpr const char text_patch_info_crc_wrong[] =
    "CRC32 do patch: gravado %08X, calculado %08X: o patch está danificado\n";
constexpr const char text_patch_info_no_metadata[] = "Metadados: nenhum\n";
constexpr const char text_patch_info_metadata[] = "Metadados:\n";
constexpr const char text_patch_info_metadata_not_utf8[] = "Metadados (não são UTF-8; lidos como Windows-1252):\n";
constexpr const char text_patch_info_ips[] = "Patch IPS\n";
constexpr const char text_patch_info_records_one[] = "Registros: 1\n";
constexpr const char text_patch_info_records[] = "Registros: %llu\n";
// The number is an end, not the offset of the last byte: a record of 4 bytes at offset 16 gives
// 20. It is only a lower bound for the result, because a longer source keeps its tail.
constexpr const char text_patch_info_written_end[] = "Grava até o byte %llu do arquivo (o resultado tem ao menos esse tamanho)\n";
constexpr const char text_patch_info_truncates[] = "Corta o resultado em %llu bytes\n";
constexpr const char text_patch_info_ips_unknown_rom[] =
    "O formato IPS não guarda tamanhos nem CRC32: não diz para qual ROM é.\n";
constexpr const char text_patch_info_ups[] = "Patch UPS\n";
constexpr const char text_patch_info_vcdiff[] = "Patch xdelta (VCDIFF)\n";
constexpr const char text_patch_info_windows_one[] = "Resultado: %llu bytes, em 1 janela\n";
constexpr const char text_patch_info_windows[] = "Resultado: %llu bytes, em %llu janelas\n";
// VCDIFF windows name the source ranges they copy from, but not the source's whole size. The
// furthest end read is therefore the least the ROM must hold, not its length.
constexpr const char text_patch_info_reads_source[] =
    "ROM de origem: lida até o byte %llu (o formato não guarda o tamanho nem o CRC32 dela)\n";
// The sum covers the bytes a window produces, so a wrong ROM shows up only once that window has
// been decoded.
constexpr const char text_patch_info_adler_every[] = "Adler-32 de cada janela: sim (confere a ROM ao aplicar)\n";
constexpr const char text_patch_info_adler_missing[] =
    "Adler-32 de cada janela: não (xdelta3 -n): nada confere a ROM nem o resultado\n";
constexpr const char text_patch_info_compressor_none[] = "Compressão secundária: nenhuma\n";
constexpr const char text_patch_info_compressor[] = "Compressão secundária: %s\n";
constexpr const char text_patch_info_compressor_missing[] =
    "Compressão secundária: %s (este programa não a tem: não aplica este patch)\n";
// Kept apart from the missing-compressor text because a compressor that is declared but used in no
// section does not stop the patch from being applied.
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
// Heading for the per-patch lines below. An order exists when one patch starts from the clean ROM
// and each next one from an earlier result: with A from clean to X and B from X to Y, the order is
// A, B.
constexpr const char text_combine_no_order[] =
    "Nada foi gravado: nenhuma ordem serve, pois estes patches não partem da ROM limpa [%s] (CRC32 %08X, %llu bytes) "
    "nem do resultado de outro dos patches:\n";
constexpr const char text_combine_wants[] = "  [%s] é para uma ROM de CRC32 %08X (%llu bytes)\n";
// The patch's result has the clean ROM's CRC32, so the ROM given as clean already contains that
// patch.
constexpr const char text_combine_already[] = "  [%s] já está aplicado nela: o resultado dele tem esse CRC32\n";
// For xdelta patches, which store no source CRC32 to print; only their window sums can be tried
// against the candidate ROMs.
constexpr const char text_combine_windows_differ[] =
    "  [%s]: as somas Adler-32 das janelas não conferem com nenhuma dessas ROMs\n";
constexpr const char text_combine_sizes[] =
    "Nada foi gravado: os patches dão ROMs de tamanhos diferentes, e bytes em lugares diferentes não se combinam:\n";
// The size is passed twice, once for hexadecimal and once for decimal: 0x100000 (1048576).
constexpr const char text_combine_size_line[] = "  [%s]: 0x%llX (%llu) bytes\n";
constexpr const char text_combine_conflicts_one[] =
    "Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (1 trecho):\n";
constexpr const char text_combine_conflicts[] =
    "Nada foi gravado: dois patches dão bytes diferentes aos mesmos lugares da ROM (%llu trechos):\n";
constexpr const char text_combine_conflict_one[] = "  0x%06llX (%llu), 1 byte: [%s] e [%s]\n";
// Offset and length are each passed twice, then the two patch names, making six arguments. A
// conflict of 16 bytes at 32768 reads 0x008000 (32768), 0x10 (16). The single-byte form drops the
// length and takes four.
constexpr const char text_combine_conflict[] = "  0x%06llX (%llu), 0x%llX (%llu) bytes: [%s] e [%s]\n";

// ---- the release ----
constexpr const char text_release_needs_name[] =
    "Falta o nome do lançamento: informe --name NOME (fica lembrado no projeto, em lancamento.txt).";
constexpr const char text_release_needs_version[] =
    "Falta a versão do lançamento: informe --version VERSAO (fica lembrada no projeto, em lancamento.txt).";
constexpr const char text_release_not_utf8[] = "O %s do lançamento não é UTF-8 válido.";
// The fields are remembered in lancamento.txt as one key=value per line, so a line break inside a
// value would split it and its rest would be read as another line.
constexpr const char text_release_line_break[] = "O %s do lançamento não pode ter quebras de linha.";
// The limit counts UTF-8 bytes, not characters: 100 letters "ã" fill 200 bytes and still pass, one
// more byte does not.
constexpr const char text_release_too_long[] = "O %s do lançamento passa de 200 bytes.";
constexpr const char text_release_field_name[] = "nome";
constexpr const char text_release_field_version[] = "versão";
constexpr const char text_release_field_authors[] = "campo de autores";
constexpr const char text_release_file_bad_line[] =
    "%s, linha %u: esperado nome=, versao= ou autores= (ou # para um comentário).";
constexpr const char text_release_file_not_utf8[] = "%s não é UTF-8 válido.";
constexpr const char text_release_unchanged[] =
    "O resultado da inserção é igual à ROM limpa: o patch não mudaria nada. Nada foi gravado.";
constexpr const char text_release_folder_blocked[] = "Nada foi gravado: [%s] existe e não é uma pasta.";
constexpr const char text_release_folder_failed[] = "Não foi possível criar a pasta [%s]; nada foi gravado.";
constexpr const char text_release_folder_other_one[] =
    "Nada foi gravado: a pasta [%s] já tem 1 arquivo que não é deste lançamento ou que mudou: %s. "
    "Use --force para gravar assim mesmo (os outros arquivos ficam como estão) ou outra pasta.";
// The count is %d here, unlike the %llu counts above, so it must be passed as an int; the list of
// names comes last. The form for one file has no count argument.
constexpr const char text_release_folder_other[] =
    "Nada foi gravado: a pasta [%s] já tem %d arquivos que não são deste lançamento ou que mudaram: %s. "
    "Use --force para gravar assim mesmo (os outros arquivos ficam como estão) ou outra pasta.";
constexpr const char text_release_write_failed[] = "Erro de escrita de [%s]; os arquivos do lançamento ficaram como estavam.";
// A warning rather than a failure, hence the line break at its end: IPS offsets have 24 bits and
// reach 16777216 bytes, while BPS has no such limit and is still written.
constexpr const char text_release_ips_too_large[] =
    "Aviso: o resultado passa de 16 MiB, o limite do formato IPS; só o patch BPS foi gravado.\n";

// ---- the release's LEIAME (CR LF added when written) ----
constexpr const char text_readme_title[] = "%s v%s\n";
constexpr const char text_readme_authors[] = "Autores: %s\n";
// Sections of the LEIAME start with their own blank line, so leaving out an optional line before
// them does not disturb the spacing. Line ends stay LF here; adding CR in these strings would
// double it when the file is written.
constexpr const char text_readme_intro[] =
    "\nEste lançamento é um patch: ele não traz o jogo, só as mudanças da tradução.\n"
    "Aplique-o à ROM original, sem modificações, descrita abaixo.\n";
constexpr const char text_readme_files[] = "\nArquivos:\n";
constexpr const char text_readme_file_bps[] = "  %s  patch BPS (%llu bytes)\n";
// The last %s takes the Portuguese word for with or without, placed before "cabeçalho". IPS
// records hold plain file offsets, so a copier header shifts them all by 512 and one patch cannot
// serve both forms.
constexpr const char text_readme_file_ips[] =
    "  %s  patch IPS (%llu bytes), para quem só tem um programa de IPS; serve só para a ROM %s cabeçalho\n";
constexpr const char text_readme_file_page[] = "  %s  página que aplica o patch no navegador\n";
constexpr const char text_readme_clean[] = "\nROM necessária (a original):\n";
constexpr const char text_readme_file_size[] = "  Tamanho do arquivo: %llu bytes\n";
// %llu is the size of the other accepted form, not of the file described: for a headered file of
// 1049088 bytes it is 1048576. The line for a ROM without a header goes the other way and needs
// the image size plus 512.
constexpr const char text_readme_copier_yes[] =
    "  Cabeçalho de copiadora: sim (512 bytes; a mesma ROM sem ele, de %llu bytes, também serve)\n";
constexpr const char text_readme_copier_no[] =
    "  Cabeçalho de copiadora: não (a mesma ROM com um de 512 bytes, %llu bytes, também serve)\n";
constexpr const char text_readme_image_hashes[] = "  Imagem sem o cabeçalho de copiadora (como as listas de ROMs dão):\n";
constexpr const char text_readme_digests[] =
    "    CRC32   %08X\n"
    "    MD5     %s\n"
    "    SHA-1   %s\n"
    "    SHA-256 %s\n";
constexpr const char text_readme_result[] = "\nResultado (a ROM traduzida, imagem sem cabeçalho de copiadora, %llu bytes):\n";
// Takes the page's file name, the BPS file name, the result's name without extension (".sfc" is
// added here) and the BPS file name again. The quotes around the names keep the gmtool command
// valid when a release name contains spaces.
constexpr const char text_readme_how[] =
    "\nComo aplicar (escolha um jeito):\n"
    "  1. No navegador: abra \"%s\", escolha a ROM (ou arraste-a para a página) e\n"
    "     clique em \"Baixar\". A página mostra o tamanho, o CRC32 e o SHA-1 da sua ROM,\n"
    "     diz se é a ROM certa, tira e repõe o cabeçalho de copiadora se houver e confere\n"
    "     o resultado. Nada é enviado pela internet: funciona aberta do disco, sem conexão.\n"
    "  2. Com o gmtool:\n"
    "       gmtool apply \"%s\" ROM_ORIGINAL.sfc \"%s.sfc\"\n"
    "  3. Com qualquer programa de patches BPS: escolha o patch \"%s\" e a ROM original.\n"
    "     Se a sua ROM tiver cabeçalho de copiadora e o programa a recusar, use a página\n"
    "     ou o gmtool, que tiram e repõem o cabeçalho sozinhos.\n";
constexpr const char text_readme_wrong_rom[] =
    "\nSe a ROM não for aceita: ela não é a original (foi modificada, é de outra versão ou\n"
    "região, ou está danificada). Procure a que tem o CRC32 e o SHA-1 acima.\n";
