// What every command of gmtool shares: usage errors, a job's failure and
// filled-in message formats.
#pragma once

#include <cstdint>
#include <string>

#include "base/messages.h"

// The reason (already formatted) and the usage text on standard error.
// Returns gmtool_usage.
int usage(const std::string& reason);

// A job's failure: its message on standard error (every failure sets one; a
// general text stands in should one ever not, so no failure goes unsaid).
// Returns gmtool_failed.
int failed();

