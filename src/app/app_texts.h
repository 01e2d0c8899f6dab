// The dialog's own texts (UTF-8; the Windows front converts them at its edge).
#pragma once

// "Descomprimir Gráficos" found graphic files that differ from what it would
// write: how many, the first few names, and the question. Yes overwrites them.
constexpr const char text_overwrite_edited_graphic[] =
    "1 arquivo gráfico em arquivos difere do que a extração gravaria (editado?): %s.\n"
    "Sobrescrevê-lo?";
constexpr const char text_overwrite_edited_graphics[] =
    "%d arquivos gráficos em arquivos diferem do que a extração gravaria (editados?): %s.\n"
    "Sobrescrevê-los?";
