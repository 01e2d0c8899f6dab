/*
 * Ends a command badly: writes the reason to standard error and returns the matching exit code.
 */
#include "cli/arguments.h"

#include <cctype>
#include <cstdio>

#include "cli/cli_texts.h"
#include "cli/commands.h"
#include "cli/console_output.h"
#include "cli/options.h"

int usage(const std::string& reason)
{
    emit_text(stderr, reason.c_str());
    emit_text(stderr, usage_text().c_str());
    return gmtool_usage;
}

int failed()
{
    // Taking clears the pending flag, so the pointer is kept for both uses.
    const char* message = take_pending_message();
    if (!diagnostic_said(message))
        print_text(stderr, "%s\n", *message ? message : text_unexpected_failure);
    return gmtool_failed;
}

