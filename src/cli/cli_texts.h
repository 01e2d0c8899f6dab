// The texts gmtool itself prints.
#pragma once

constexpr const char text_cli_force_pictures_hint[] = "Use --force para sobrescrevê-las.\n";
constexpr const char text_cli_colour_order_unchecked[] =
    "Aviso: [%s] não traz os dados da exportação: os valores dos pixels foram tomados como números de cor, "
    "sem conferir a ordem das cores.\n";
constexpr const char text_cli_without_preview[] =
    "Aviso: [%s] é grande demais para a prévia; o catálogo o lista sem ela.\n";
constexpr const char text_cli_written_before_failure[] = "%d arquivos já tinham sido gravados antes do erro.\n";
