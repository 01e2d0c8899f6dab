// The dialog's own texts (the buttons' and labels' are the resource script's,
// src/win32/gmtools.rc). UTF-8; the Windows front converts them at its edge.
#pragma once

// Supplies the fixed Portuguese wording that dialog code shows, either as it stands or as a
// printf-style format filled in first. In dialog.cpp, format_text turns a format and its arguments
// into a string, which then goes to a message box or a yes/no question. Many messages come as a
// pair, one for a count of 1 and one for other counts, and the caller picks between them, as
// overwrite_question does by the size of its list. The conversions in a text are a contract with
// its callers: changing their number, order or type means changing each call that uses it. As
// constexpr arrays in a header, the texts need no separate definition.
constexpr const char text_message_caption[] = "Atenção!";
constexpr const char text_chooser_title[] = "Selecione um arquivo";
constexpr const char text_chooser_filter_name[] = "SNES ROM (*.smc,*.sfc)";
// Patterns are separated by semicolons, while the name above lists them with commas for the
// reader. The two strings are independent, so a new extension has to be added to both.
constexpr const char text_chooser_filter_patterns[] = "*.smc;*.sfc";

// "Descomprimir Gráficos" found graphic files that differ from what it would
// write: how many, the first few names, and the question. Yes overwrites them.
constexpr const char text_overwrite_edited_graphic[] =
    "1 arquivo gráfico em arquivos difere do que a extração gravaria (editado?): %s.\n"
    "Sobrescrevê-lo?";
// Takes the count as an int, then the names. The singular above spells out its 1 and takes the
// names alone, so the two forms can't share one argument list.
constexpr const char text_overwrite_edited_graphics[] =
    "%d arquivos gráficos em arquivos diferem do que a extração gravaria (editados?): %s.\n"
    "Sobrescrevê-los?";

// "Exportar PNG" found pictures that hold other pixels than their graphic
// files (edited, not imported yet): how many, the first few, the question.
constexpr const char text_overwrite_edited_picture[] =
    "1 imagem em imagens difere do que a exportação gravaria (editada e ainda não importada?): %s.\n"
    "Sobrescrevê-la?";
// Count first, then the names, as for the graphic files; the singular takes only the names.
constexpr const char text_overwrite_edited_pictures[] =
    "%d imagens em imagens diferem do que a exportação gravaria (editadas e ainda não importadas?): %s.\n"
    "Sobrescrevê-las?";

// ---- the menu bar ('&' marks the key that picks the item) ----

constexpr const char text_menu_file[] = "&Arquivo";
// The marked letters within this menu are all different (S, P, L, A, I, R), so each key picks one
// item. A new item needs a letter not yet used here.
constexpr const char text_menu_save_as[] = "&Salvar ROM como…";
constexpr const char text_menu_make_patch[] = "Criar &patch BPS…";
constexpr const char text_menu_prepare_release[] = "Preparar &lançamento…";
constexpr const char text_menu_apply_patch[] = "&Aplicar patch…";
constexpr const char text_menu_rom_info[] = "&Informações da ROM";
// The r is marked because S, A and I, the letters before it, already belong to other items of this
// menu.
constexpr const char text_menu_exit[] = "Sai&r";
constexpr const char text_menu_pictures[] = "&Imagens";
constexpr const char text_menu_export_png[] = "&Exportar PNG";
constexpr const char text_menu_import_png[] = "&Importar PNG";
constexpr const char text_menu_open_catalogue[] = "Abrir &catálogo";
constexpr const char text_menu_options[] = "&Opções";
// The mark stands before the plain t, not before the accented letter, which takes two bytes in
// UTF-8.
constexpr const char text_menu_optimal[] = "Compressão ó&tima";
constexpr const char text_menu_fix_checksum[] = "Corrigir &checksum";
constexpr const char text_menu_only_changed[] = "Inserir só o que &mudou";
constexpr const char text_menu_keep_backup[] = "Manter cópia de &segurança";
// The u is marked because A already opens "Arquivo" on the same bar.
constexpr const char text_menu_help[] = "Aj&uda";
constexpr const char text_menu_about[] = "&Sobre";

// ---- files changed since the tool wrote them ----

constexpr const char text_overwrite_changed_file[] =
    "1 arquivo mudou desde que a ferramenta o gravou (editado fora dela?): %s.\nSobrescrevê-lo?";
constexpr const char text_overwrite_changed_files[] =
    "%d arquivos mudaram desde que a ferramenta os gravou (editados fora dela?): %s.\nSobrescrevê-los?";

// ---- "Importar PNG": pictures of another size ----

constexpr const char text_import_other_rows_one[] =
    "1 imagem tem outro número de linhas de tiles que a sua exportação: %s.\n"
    "Importar assim mesmo? O gráfico muda de tamanho, e a inserção então precisa gravar o novo tamanho no "
    "registro (gmtool insert --resize); a janela recusa inseri-lo.";
// The option is quoted literally in both forms, so renaming it on the command line means editing
// both texts.
constexpr const char text_import_other_rows[] =
    "%d imagens têm outro número de linhas de tiles que a sua exportação: %s.\n"
    "Importar assim mesmo? Os gráficos mudam de tamanho, e a inserção então precisa gravar os novos tamanhos nos "
    "registros (gmtool insert --resize); a janela recusa inseri-los.";

// ---- the status line ----

constexpr const char text_status_no_rom[] = "Nenhuma ROM escolhida.";
constexpr const char text_status_rom_plain[] = "ROM: %s (sem cabeçalho de copiadora)";
constexpr const char text_status_rom_header[] = "ROM: %s (com cabeçalho de copiadora)";
// Takes the path, then the remainder as an unsigned long long. A file of 1048676 bytes, for
// example, is 32 banks of 32768 and 100 bytes over, so the number shown is 100.
constexpr const char text_status_rom_odd_size[] =
    "ROM: %s (tamanho fora do padrão: sobram %llu bytes além de bancos inteiros de 32 KiB; lida com cabeçalho de "
    "copiadora)";
constexpr const char text_status_rom_unread[] = "ROM: %s (não lida)";
// file; "usado"/"usados", used twice; maximum twice, "byte"/"bytes"; "sobra"/"sobram", left twice
constexpr const char text_status_inserted[] = "Inseridos em %s: %s %x (%u) de %x (%u) %s, %s %x (%u).";
// The words from here to "bytes" fill the %s slots of the line above, each chosen by its own
// number. With 1 byte used of 32768 it reads "usado 1 (1) de 8000 (32768) bytes, sobram 7fff
// (32767)".
constexpr const char text_status_used_one[] = "usado";
constexpr const char text_status_used[] = "usados";
constexpr const char text_status_left_one[] = "sobra";
constexpr const char text_status_left[] = "sobram";
constexpr const char text_status_byte[] = "byte";
constexpr const char text_status_bytes[] = "bytes";
// The same 64-bit value is passed twice, once for the hexadecimal and once for the decimal.
constexpr const char text_status_not_fitting_one[] = "Não coube: falta %llx (%llu) byte.";
// Which position and maximum insertion used: data.xml's, else the edit field's.
constexpr const char text_status_settings[] = "Posição %x (%s), máximo %x (%s).";
constexpr const char text_status_setting_from_project[] = "data.xml";
constexpr const char text_status_setting_from_field[] = "campo";
constexpr const char text_nothing_changed[] = "Nada mudou: a ROM %s já tem esses bytes; nada foi gravado.";
// For 300 missing bytes this reads "faltam 12c (300) bytes".
constexpr const char text_status_not_fitting[] = "Não coube: faltam %llx (%llu) bytes.";
// Unlike the overwrite questions, the singular keeps its %d, so both forms take the same
// arguments, count then place, and only the choice of format differs.
constexpr const char text_status_extracted_one[] = "%d gráfico gravado em %s.";
constexpr const char text_status_extracted[] = "%d gráficos gravados em %s.";
constexpr const char text_status_pictures_written_one[] = "%d imagem gravada em %s.";
constexpr const char text_status_pictures_written[] = "%d imagens gravadas em %s.";
constexpr const char text_status_graphics_written_one[] = "%d arquivo gravado em %s.";
constexpr const char text_status_graphics_written[] = "%d arquivos gravados em %s.";
// Only "gráfico" changes with the count; "gravado" agrees with "Catálogo" and stays singular in
// both forms.
constexpr const char text_status_catalogue_written_one[] = "Catálogo de %d gráfico gravado em %s.";
constexpr const char text_status_catalogue_written[] = "Catálogo de %d gráficos gravado em %s.";
// Settings kept for graphics that data.xml no longer lists, after a picture job's line.
constexpr const char text_status_unlisted_settings_one[] =
    " Aviso: graficos.ini guarda a configuração de 1 gráfico que data.xml não lista (mantida): %s.";
// The leading space separates this from the line it is appended to.
constexpr const char text_status_unlisted_settings[] =
    " Aviso: graficos.ini guarda a configuração de %d gráficos que data.xml não lista (mantidas): %s.";

// ---- "Salvar ROM como…" ----

constexpr const char text_save_as_title[] = "Salvar ROM como";
// Carries its own extension and a leading space, so "jogo" becomes "jogo (traduzida).sfc".
constexpr const char text_save_as_suffix[] = " (traduzida).sfc";
constexpr const char text_save_as_default_extension[] = "sfc";

// ---- patches and the ROM's facts ----

constexpr const char text_make_patch_title[] = "Criar patch BPS";
// A format's name and extension, from the patch layer's table of formats.
constexpr const char text_patch_format_filter_name[] = "Patch %s (*.%s)";
constexpr const char text_patch_chooser_title[] = "Selecione o patch";
// Every format's "*.ext", joined by ",".
constexpr const char text_patch_filter_name[] = "Patch (%s)";
constexpr const char text_apply_output_title[] = "Salvar a ROM com o patch como";
constexpr const char text_status_patch_written_one[] =
    "Patch BPS gravado em %s (%llu byte), a partir da ROM original; a ROM não foi alterada.";
constexpr const char text_status_patch_written[] =
    "Patch BPS gravado em %s (%llu bytes), a partir da ROM original; a ROM não foi alterada.";
// The CRC32 is padded to eight digits: 1A2B is shown as 00001A2B.
constexpr const char text_status_patch_applied[] = "Patch aplicado: %s gravada (%llu bytes, CRC32 %08X).";
constexpr const char text_rom_info_caption[] = "Informações da ROM";

// ---- "Exportar PNG": the picture options ----

constexpr const char text_pictures_title[] = "Exportar PNG";
constexpr const char text_pictures_own_settings[] = "Cada gráfico na sua configuração (graficos.ini)";
constexpr const char text_pictures_depth[] = "Profundidade:";
// Each entry has room for seven bytes and the terminating zero; a longer label would not compile.
constexpr const char text_pictures_depth_choices[][8] = {"2 bpp", "4 bpp", "8 bpp"};
constexpr const char text_pictures_width[] = "Largura (tiles por linha):";
constexpr const char text_pictures_palette[] = "Paleta";
constexpr const char text_pictures_grey[] = "Tons de cinza";
constexpr const char text_pictures_palette_file[] = "Arquivo de paleta:";
constexpr const char text_pictures_palette_rom[] = "Na ROM, endereço HiROM:";
constexpr const char text_pictures_palette_row[] = "Linha da paleta:";
constexpr const char text_pictures_browse[] = "…";
constexpr const char text_pictures_export[] = "Exportar";
constexpr const char text_pictures_cancel[] = "Cancelar";
constexpr const char text_palette_chooser_title[] = "Selecione a paleta";
constexpr const char text_palette_chooser_filter_name[] =
    "Paleta ou estado salvo (*.bin,*.pal,*.cgr,*.act,*.gpl,*.tpl,*.json,*.state,*.000,*.mss,*.zst)";
constexpr const char text_palette_chooser_filter_patterns[] =
    "*.bin;*.pal;*.cgr;*.act;*.gpl;*.tpl;*.json;*.state*;*.0??;*.frz;*.mss;*.zs?";
// The limits are part of the wording, here and in the two texts below, so a change to an accepted
// range must be repeated in them.
constexpr const char text_bad_width[] = "Largura inválida: [%s] (de 1 a 256 tiles).";
constexpr const char text_bad_palette_row[] = "Linha da paleta inválida: [%s] (de 0 a 255).";
constexpr const char text_bad_palette_address[] = "Endereço da paleta inválido: [%s] (hexadecimal, até FFFFFF).";
constexpr const char text_no_palette_file[] = "Escolha o arquivo da paleta.";

// ---- "Preparar lançamento…" ----

constexpr const char text_release_title[] = "Preparar lançamento";
constexpr const char text_release_name[] = "Nome:";
constexpr const char text_release_version[] = "Versão:";
constexpr const char text_release_authors[] = "Autores:";
constexpr const char text_release_with_ips[] = "Também um patch IPS";
constexpr const char text_release_prepare[] = "Preparar";
constexpr const char text_release_cancel[] = "Cancelar";
// The folder holds other files: how many, the first few, and the question. Yes writes anyway.
constexpr const char text_release_folder_question_one[] =
    "A pasta [%s] já tem 1 arquivo que não é deste lançamento ou que mudou: %s.\n"
    "Gravar o lançamento assim mesmo? Esse arquivo fica como está, se não tiver o nome de um dos novos.";
// The folder comes before the count here, unlike in the other questions; the singular takes the
// folder and the names only.
constexpr const char text_release_folder_question[] =
    "A pasta [%s] já tem %d arquivos que não são deste lançamento ou que mudaram: %s.\n"
    "Gravar o lançamento assim mesmo? Os que não têm o nome de um dos novos ficam como estão.";
// Takes the folder, the list of files, the CRC32 as a number and the SHA-1 already written out as
// text.
constexpr const char text_release_written[] = "Lançamento gravado na pasta [%s]:\n%s\n\nROM limpa: CRC32 %08X, SHA-1 %s.";
constexpr const char text_status_release_written[] = "Lançamento gravado em %s.";

// ---- "Abrir catálogo" ----

constexpr const char text_browser_failed[] = "O catálogo foi gravado em [%s], mas o navegador não pôde ser aberto.";

// ---- "Sobre" ----

constexpr const char text_about_caption[] = "Sobre";
constexpr const char text_about[] =
    "gmtools %s\n"
    "Ferramentas gráficas de Grendix & Molta (SNES).\n\n"
    "Licença MIT. Copyright (c) 2026 the gmtools authors.\n"
    "Pode ser usado, copiado, modificado e distribuído livremente, sem garantia alguma.";

// ---- the box whose text can be copied ----

constexpr const char text_text_box_copy[] = "Copiar";
constexpr const char text_text_box_close[] = "Fechar";
