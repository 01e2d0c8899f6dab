// The guard both readings of data.xml put before the parser.
#pragma once

// True when elements in the zero-terminated text nest deeper than limit, as
// the parser (flags 0) would nest them; offset is then the place of the first
// element too deep. Both readings refuse such a text (limit 256) before parsing,
// since the parser's recursion would overflow the stack.
bool project_nests_too_deep(const char* text, int limit, long& offset);
