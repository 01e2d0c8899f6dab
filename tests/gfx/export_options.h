// Export options spelled as the tests set them: a palette (its row with it)
// given for every graphic exported.
#pragma once

#include "workflows/pictures/pictures.h"

inline picture_palette_choice& palette_of(picture_export_options& options)
{
    if (!options.form.palette)
        options.form.palette.emplace();
    return *options.form.palette;
}

inline void set_palette(picture_export_options& options, const picture_palette_choice& choice)
{
    options.form.palette = choice;
    options.form.palette_row = choice.row;
}
