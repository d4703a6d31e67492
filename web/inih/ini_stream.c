/* ini_parse_stream for the web build, against Debian's own ini.h (copied
 * from libinih-dev at build time). Debian's source package of libinih
 * cannot be fetched here, so its parser is written out again to the same
 * rules as that header's defaults: a UTF-8 BOM skipped, ';' and '#' start
 * a comment line, ';' after a space an inline comment, indented lines
 * continue the previous value, lines read INI_MAX_LINE bytes at a time,
 * every line parsed and the first bad line's number returned. */
#include <ctype.h>
#include <string.h>

#include "ini.h"

#define MAX_SECTION 50
#define MAX_NAME 50

static char* rstrip(char* s) {
    char* p = s + strlen(s);
    while (p > s && isspace((unsigned char)(*--p))) *p = '\0';
    return s;
}

static char* lskip(const char* s) {
    while (*s && isspace((unsigned char)(*s))) s++;
    return (char*)s;
}

/* The first of chars, or of an inline comment after a space, or the end. */
static char* find_chars_or_comment(const char* s, const char* chars) {
    int was_space = 0;
    while (*s && (!chars || !strchr(chars, *s)) && !(was_space && strchr(INI_INLINE_COMMENT_PREFIXES, *s))) {
        was_space = isspace((unsigned char)(*s));
        s++;
    }
    return (char*)s;
}

static char* strncpy0(char* dest, const char* src, size_t size) {
    size_t i;
    for (i = 0; i < size - 1 && src[i]; i++) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[INI_MAX_LINE];
    char section[MAX_SECTION] = "";
    char prev_name[MAX_NAME] = "";
    int lineno = 0;
    int error = 0;
    while (reader(line, INI_MAX_LINE, stream) != NULL) {
        char* start = line;
        char* end;
        lineno++;
        if (lineno == 1 && (unsigned char)start[0] == 0xEF && (unsigned char)start[1] == 0xBB &&
            (unsigned char)start[2] == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (strchr(INI_START_COMMENT_PREFIXES, *start)) {
            /* a comment or an empty line */
        } else if (*prev_name && *start && start > line) {
            end = find_chars_or_comment(start, NULL);
            if (*end) *end = '\0';
            rstrip(start);
            if (!handler(user, section, prev_name, start) && !error) error = lineno;
        } else if (*start == '[') {
            end = find_chars_or_comment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                strncpy0(section, start + 1, sizeof section);
                *prev_name = '\0';
            } else if (!error) {
                error = lineno;
            }
        } else {
            end = find_chars_or_comment(start, "=:");
            if (*end == '=' || *end == ':') {
                char* name;
                char* value;
                *end = '\0';
                name = rstrip(start);
                value = end + 1;
                end = find_chars_or_comment(value, NULL);
                if (*end) *end = '\0';
                value = lskip(value);
                rstrip(value);
                strncpy0(prev_name, name, sizeof prev_name);
                if (!handler(user, section, name, value) && !error) error = lineno;
            } else if (!error) {
                error = lineno;
            }
        }
    }
    return error;
}
