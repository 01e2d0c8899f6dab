// The texts of patch making and applying, Brazilian Portuguese.
#pragma once

#include <string>

#include "patch/patch.h"

// The formats' names (%s) joined: "BPS nem IPS", "BPS, IPS nem UPS".
constexpr const char text_patch_not_a_patch[] = "O arquivo [%s] não é um patch %s.";
constexpr const char text_patch_names_between[] = ", ";
constexpr const char text_patch_names_last[] = " nem ";
constexpr const char text_patch_checksum_wrong[] =
    "O patch [%s] está danificado: o CRC32 do próprio patch não confere (o arquivo foi cortado ou alterado). "
    "Baixe-o de novo.";
constexpr const char text_patch_bad_action[] =
    "O patch [%s] está danificado: a ação no byte %llu do patch sai da ROM, do patch ou do resultado. "
    "Baixe-o de novo; se o erro continuar, peça ao autor que refaça o patch.";
constexpr const char text_patch_already_applied[] =
    "A ROM [%s] já é o resultado do patch [%s]: ele já foi aplicado. Aplique-o à ROM original.";
constexpr const char text_patch_other_source[] =
    "Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X.";
constexpr const char text_patch_other_source_size[] =
    "Este patch é para outra ROM: CRC32 esperado %08X, encontrado %08X (tamanho esperado %llu bytes, encontrado %llu).";
constexpr const char text_patch_result_mismatch[] =
    "O resultado do patch [%s] não confere: CRC32 esperado %08X, obtido %08X.";
constexpr const char text_patch_damaged_header[] =
    "O patch [%s] está danificado: o cabeçalho VCDIFF é desconhecido ou não há nenhuma janela depois dele.";
constexpr const char text_patch_code_table[] =
    "O patch [%s] traz uma tabela de códigos própria, que este programa não lê.";
constexpr const char text_patch_damaged_window[] =
    "O patch [%s] está danificado: os números da janela %llu (byte 0x%llX (%llu) do patch) não conferem.";
constexpr const char text_patch_damaged_instruction[] =
    "O patch [%s] está danificado: uma instrução da janela %llu (byte 0x%llX (%llu) do patch) sai dos dados ou da janela.";
constexpr const char text_patch_damaged_section[] =
    "O patch [%s] está danificado: uma seção comprimida da janela %llu (byte 0x%llX (%llu) do patch) não dá o tamanho que declara.";
constexpr const char text_patch_needs_compressor[] =
    "O patch [%s] foi comprimido com \"%s\", que este programa não tem: crie-o de novo com xdelta3 -S lzma ou -S none.";
constexpr const char text_patch_unknown_compressor[] =
    "O patch [%s] foi comprimido com um compressor desconhecido (número %u).";
constexpr const char text_patch_window_mismatch[] =
    "Este patch é para outra ROM: a soma Adler-32 da janela %llu do patch [%s] não confere.";
constexpr const char text_patch_window_past_source[] =
    "Este patch é para outra ROM: a janela %llu do patch [%s] lê além do fim da ROM (%llu bytes).";
constexpr const char text_patch_not_made[] = "Este programa aplica patches %s, mas não os cria: use .bps ou .ups.";
constexpr const char text_patch_result_too_large[] = "O patch [%s] gera um arquivo grande demais.";
constexpr const char text_patch_no_memory[] = "Memória insuficiente.";
// The 16 MiB is ips_largest_result (0x1000000 bytes) written by hand, so the two must change
// together.
constexpr const char text_patch_ips_too_large[] =
    "O resultado passa de 16 MiB, o limite do formato IPS: use BPS (--bps).";

// Warnings, with the format's name: a format without checksums, and one that
// works on the file as it is when a dump has a copier header.
constexpr const char text_patch_no_checksum[] =
    "Aviso: %s não tem soma de verificação; não há como confirmar que a ROM é a certa nem que o resultado está correto.\n";
constexpr const char text_patch_source_unchecked[] =
    "Aviso: o patch não tem somas de verificação (xdelta3 -n); não há como confirmar que a ROM é a certa nem que o resultado está correto.\n";
constexpr const char text_patch_headered_made[] =
    "Aviso: a ROM [%s] tem cabeçalho de copiadora; o %s trabalha no arquivo como está (deslocamentos com o cabeçalho) e só serve para ROMs com cabeçalho.\n";
constexpr const char text_patch_headered_applied[] =
    "Aviso: a ROM [%s] tem cabeçalho de copiadora; o %s foi aplicado ao arquivo como está.\n";

// error_text for a refusal: the status's text, with the patch's path and the
// CRC32s expected and found where they say something. Return 1.
int report_patch_failure(patch_apply_status status, const patch_apply_details& details, const char* patch_path,
                         const char* rom_path);
// "BPS nem IPS": every format's name, for the texts that list them.
std::string patch_format_names();
int report_patch_failure(patch_make_status status);
