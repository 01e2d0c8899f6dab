// Texts of the workflows layer (UTF-8 in the sources; the Windows build turns
// the literals into Windows-1252).
#pragma once

// ---- insertion of the changed graphics only ----
constexpr const char text_changed_no_room[] =
    "Compressão insuficiente: os gráficos alterados precisam de %llx (%llu) bytes e a área de dados tem "
    "%llx (%llu) livres; faltam %llx (%llu) bytes.";
constexpr const char text_changed_no_stretch[] =
    "Compressão insuficiente: a área de dados tem %llx (%llu) bytes livres, mas nenhum trecho contínuo de "
    "%x (%u) bytes para o gráfico %06x.";
constexpr const char text_changed_plan_fault[] =
    "Erro interno: o plano da inserção mudaria o gráfico da entrada %06x. Nada foi gravado.";
