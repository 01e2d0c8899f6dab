// The texts of the gfx layer: what the catalogue page shows.
#pragma once

constexpr const char text_catalog_no_preview[] = "grande demais para a prévia";
