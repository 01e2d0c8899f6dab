// The texts of patch making and applying, Brazilian Portuguese.
#pragma once

#include "patch/patch.h"

// A printf format whose one argument is the patch's path.
constexpr const char text_patch_not_a_patch[] = "O arquivo [%s] não é um patch BPS nem IPS.";
constexpr const char text_patch_damaged[] = "O patch [%s] está danificado.";
constexpr const char text_patch_other_source[] =
    "Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X.";
// Arguments go in this order: CRC32 expected, found, then size expected, found. Reordering the
// words means reordering the call too.
constexpr const char text_patch_other_source_size[] =
    "Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X (tamanho esperado %llu bytes, encontrado %llu).";
// Here the path comes before the CRC32s. %08X keeps leading zeros, so 0x1A2B shows as 00001A2B.
constexpr const char text_patch_result_mismatch[] =
    "O resultado do patch [%s] não confere: CRC32 esperado %08X, obtido %08X.";
constexpr const char text_patch_result_too_large[] = "O patch [%s] gera um arquivo grande demais.";
constexpr const char text_patch_no_memory[] = "Memória insuficiente.";
// The 16 MiB is ips_largest_result (0x1000000 bytes) written by hand, so the two must change
// together.
constexpr const char text_patch_ips_too_large[] =
    "O resultado passa de 16 MiB, o limite do formato IPS: use BPS (--bps).";

// The warnings carry their own line break, unlike the failure texts above.
constexpr const char text_ips_no_checksum[] =
    "Aviso: IPS não tem soma de verificação; não há como confirmar que a ROM é a certa nem que o resultado está correto.\n";
// With a 512-byte header, the ROM byte at 0x10000 sits at file offset 0x10200, so such a patch
// misses by 0x200 on a headerless ROM.
constexpr const char text_ips_headered_made[] =
    "Aviso: a ROM [%s] tem cabeçalho de copiadora; o IPS trabalha no arquivo como está (deslocamentos com o cabeçalho) e só serve para ROMs com cabeçalho.\n";
constexpr const char text_ips_headered_applied[] =
    "Aviso: a ROM [%s] tem cabeçalho de copiadora; o IPS foi aplicado ao arquivo como está.\n";

// error_text for a refusal: the status's text, with the patch's path and the
// CRC32s expected and found where they say something. Return 1.
int report_patch_failure(patch_apply_status status, const patch_apply_details& details, const char* patch_path);
int report_patch_failure(patch_make_status status);
