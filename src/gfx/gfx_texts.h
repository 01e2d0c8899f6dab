// The texts of the catalogue page.
#pragma once

constexpr const char text_catalog_title[] = "Catálogo de gráficos";
constexpr const char text_catalog_filter_label[] = "Filtrar por nome ou endereço:";
// {n} of {t} shown; the word agrees with {t}, the whole page's count.
constexpr const char text_catalog_count_template_one[] = "{n} de {t} gráfico";
constexpr const char text_catalog_count_template[] = "{n} de {t} gráficos";
constexpr const char text_catalog_file_column[] = "Arquivo";
constexpr const char text_catalog_record_column[] = "Registro";
constexpr const char text_catalog_rom_address_column[] = "Endereço na ROM";
constexpr const char text_catalog_unpacked_column[] = "Descomprimido";
constexpr const char text_catalog_packed_column[] = "Comprimido";
constexpr const char text_catalog_unknown[] = "?";
