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
constexpr const char text_catalog_settings_column[] = "Configuração";
constexpr const char text_catalog_own_form_column[] = "Na sua forma";
constexpr const char text_catalog_no_settings[] = "padrão (sem configuração)";
constexpr const char text_catalog_no_own_form[] = "—";
constexpr const char text_catalog_no_preview[] = "grande demais para a prévia";


// ---- the catalogue's map of the ROM ----
constexpr const char text_space_heading[] = "Onde os dados estão na ROM";
constexpr const char text_space_image_bar[] = "Imagem inteira";
constexpr const char text_space_area_bar[] = "Área de dados";
constexpr const char text_space_legend_stream[] = "fluxo de um gráfico";
constexpr const char text_space_legend_shared[] = "fluxo de várias entradas";
constexpr const char text_space_legend_damaged[] = "fluxo danificado";
constexpr const char text_space_legend_area[] = "área de dados";
constexpr const char text_space_legend_free[] = "livre na área de dados";
constexpr const char text_space_hint[] = "Passe o mouse sobre um bloco para ver o gráfico; clique para abri-lo no catálogo.";
// first byte, last byte, bytes
constexpr const char text_space_extent[] = "%06llx-%06llx (%llu bytes)";
constexpr const char text_space_free_title[] = "Livre";
constexpr const char text_space_area_title[] = "Área de dados";
// image bytes twice, area first and last byte, area bytes, stream bytes in the area, free bytes, free extents
constexpr const char text_space_totals[] =
    "Imagem de %llx (%llu) bytes; área de dados %06llx-%06llx, %llu bytes: %llu de fluxos e %llu livres em %d trechos.";
constexpr const char text_space_unavailable[] = "Mapa da ROM indisponível: %s";
