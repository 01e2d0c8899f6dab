// The dialog's own texts (the buttons' and labels' are the resource script's,
// src/win32/gmtools.rc). UTF-8; the Windows front converts them at its edge.
#pragma once

constexpr const char text_message_caption[] = "Atenção!";
constexpr const char text_chooser_title[] = "Selecione um arquivo";
constexpr const char text_chooser_filter_name[] = "SNES ROM (*.smc,*.sfc)";
constexpr const char text_chooser_filter_patterns[] = "*.smc;*.sfc";
constexpr const char text_compress_success[] = "Arquivos comprimidos com sucesso!";

// "Descomprimir Gráficos" found graphic files that differ from what it would
// write: how many, the first few names, and the question. Yes overwrites them.
constexpr const char text_overwrite_edited_graphic[] =
    "1 arquivo gráfico em arquivos difere do que a extração gravaria (editado?): %s.\n"
    "Sobrescrevê-lo?";
constexpr const char text_overwrite_edited_graphics[] =
    "%d arquivos gráficos em arquivos diferem do que a extração gravaria (editados?): %s.\n"
    "Sobrescrevê-los?";
