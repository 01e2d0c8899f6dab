// The texts the jobs of the workflows layer report.
#pragma once

// ---- pictures ----

// How many, then the first few names.
constexpr const char text_edited_picture[] =
    "Nada foi gravado: 1 imagem difere do que a exportação gravaria (editada e ainda não importada?): %s.";
constexpr const char text_edited_pictures[] =
    "Nada foi gravado: %d imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): %s.";
constexpr const char text_picture_record_damaged[] =
    "[%s]: PNG danificado: o bloco %s \"gmtools\", com os dados da exportação, não pôde ser lido.";
constexpr const char text_picture_too_many_pixels[] =
    "[%s]: grande demais para uma imagem: %lu bytes a %d bpp, %d tiles por linha, dariam %ux%u pixels "
    "(no máximo %lu).";
constexpr const char text_picture_size_not_file[] =
    "[%s]: a imagem tem %ux%u pixels; o arquivo gráfico atual, de %lu bytes a %d bpp, pede %ux%u com essa largura.";
constexpr const char text_outputs_same_file[] = "Nada foi gravado: as saídas [%s] e [%s] são o mesmo arquivo.";
