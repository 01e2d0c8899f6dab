// The dialog's own texts (the buttons' and labels' are the resource script's,
// src/win32/gmtools.rc).
#pragma once

constexpr const char text_message_caption[] = "Atenção!";
constexpr const char text_chooser_title[] = "Selecione um arquivo";
constexpr const char text_chooser_filter_name[] = "SNES ROM (*.smc,*.sfc)";
constexpr const char text_chooser_filter_patterns[] = "*.smc;*.sfc";
constexpr const char text_compress_success[] = "Arquivos comprimidos com sucesso!";
