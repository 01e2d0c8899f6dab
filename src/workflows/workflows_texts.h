// Texts of the workflows layer, Brazilian Portuguese.
#pragma once

constexpr const char text_patch_file_unreadable[] = "Erro de leitura de [%s].";
constexpr const char text_patch_output_is_input[] = "Nada foi gravado: a saída [%s] é um dos arquivos de entrada.";
constexpr const char text_patch_output_unwritable[] = "Nada foi gravado: [%s] não pode ser gravado.";
constexpr const char text_patch_output_failed[] = "Erro de escrita de [%s]; o arquivo ficou como estava.";
constexpr const char text_patch_digests_unavailable[] = "O sistema não calculou os resumos (MD5, SHA-1, SHA-256).";
constexpr const char text_insertion_patch_clash[] = "Nada foi gravado: o patch [%s] seria a própria ROM ou a nova ROM.";
