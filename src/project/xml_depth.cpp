#include "project/xml_depth.h"

#include <cstring>

#include <rapidxml.hpp>

namespace {

// The parser's own character classes.
using parser_tables = rapidxml::internal::lookup_tables<0>;

bool is_whitespace(char c) { return parser_tables::lookup_whitespace[static_cast<unsigned char>(c)] != 0; }
bool is_node_name(char c) { return parser_tables::lookup_node_name[static_cast<unsigned char>(c)] != 0; }
bool is_attribute_name(char c)
{
    return parser_tables::lookup_attribute_name[static_cast<unsigned char>(c)] != 0;
}

void skip_whitespace(const char*& p)
{
    while (is_whitespace(*p))
        ++p;
}

// Moves p past the first occurrence of end; false when the text ends first.
bool skip_past(const char*& p, const char* end)
{
    for (; *p; ++p) {
        size_t k = 0;
        while (end[k] && p[k] == end[k])
            ++k;
        if (!end[k]) {
            p += k;
            return true;
        }
    }
    return false;
}

// A DOCTYPE's body from just after "<!DOCTYPE ", bracketed parts included, and
// its closing '>'. False when the text ends first.
bool skip_doctype(const char*& p)
{
    while (*p != '>') {
        if (*p == '\0')
            return false;
        if (*p == '[') {
            ++p;
            for (int brackets = 1; brackets > 0; ++p) {
                if (*p == '[')
                    ++brackets;
                else if (*p == ']')
                    --brackets;
                else if (*p == '\0')
                    return false;
            }
        } else {
            ++p;
        }
    }
    ++p;
    return true;
}

// What follows "<!" with p on the '!': a comment, CDATA, a DOCTYPE or another
// declaration, skipped whole. False when the parser would stop there.
bool skip_bang_markup(const char*& p)
{
    if (p[1] == '-' && p[2] == '-') {
        p += 3;
        return skip_past(p, "-->");
    }
    if (std::strncmp(p + 1, "[CDATA[", 7) == 0) {
        p += 8;
        return skip_past(p, "]]>");
    }
    if (std::strncmp(p + 1, "DOCTYPE", 7) == 0 && is_whitespace(p[8])) {
        p += 9;
        return skip_doctype(p);
    }
    return skip_past(p, ">");
}

enum element_opening { opens_element, empty_element, not_an_element };

// An element's start tag from its name on: the name, its attributes, and ">"
// or "/>".
element_opening skip_start_tag(const char*& p)
{
    const char* name = p;
    while (is_node_name(*p))
        ++p;
    if (p == name)
        return not_an_element;
    skip_whitespace(p);
    while (is_attribute_name(*p)) {
        while (is_attribute_name(*p))
            ++p;
        skip_whitespace(p);
        if (*p != '=')
            return not_an_element;
        ++p;
        skip_whitespace(p);
        char quote = *p;
        if (quote != '\'' && quote != '"')
            return not_an_element;
        ++p;
        while (*p && *p != quote)
            ++p;
        if (*p != quote)
            return not_an_element;
        ++p;
        skip_whitespace(p);
    }
    if (*p == '>') {
        ++p;
        return opens_element;
    }
    if (p[0] == '/' && p[1] == '>') {
        p += 2;
        return empty_element;
    }
    return not_an_element;
}

}  // namespace

// The parser descends one level of recursion per nested element, so a file of
// many thousands of nested tags would overflow the stack before any error is
// seen. This walks the text the way the parser (flags 0) does, without
// recursion. Where the text stops following the grammar the walk stops too:
// the parser throws there, before going any deeper.
bool project_nests_too_deep(const char* text, int limit, long& offset)
{
    const char* p = text;
    if (static_cast<unsigned char>(p[0]) == 0xEF && static_cast<unsigned char>(p[1]) == 0xBB &&
        static_cast<unsigned char>(p[2]) == 0xBF)
        p += 3;
    int depth = 0;
    for (;;) {
        skip_whitespace(p);
        if (*p == '\0')
            return false;
        if (*p != '<') {
            if (depth == 0)
                return false;  // "expected <"
            while (*p && *p != '<')
                ++p;  // data: the parser stops at the same '<'
            continue;
        }
        const char* tag = p++;
        if (*p == '/' && depth > 0) {
            ++p;
            while (is_node_name(*p))
                ++p;
            skip_whitespace(p);
            if (*p != '>')
                return false;
            ++p;
            --depth;
            continue;
        }
        if (*p == '?') {
            ++p;  // the parser looks for "?>" only after the '?' of "<?"
            if (!skip_past(p, "?>"))
                return false;
            continue;
        }
        if (*p == '!') {
            if (!skip_bang_markup(p))
                return false;
            continue;
        }
        if (depth + 1 > limit) {
            offset = static_cast<long>(tag - text);
            return true;
        }
        element_opening opening = skip_start_tag(p);
        if (opening == not_an_element)
            return false;
        if (opening == opens_element)
            ++depth;
    }
}
