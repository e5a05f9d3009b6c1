// Conversion of texts between the host's local character set, named by the locale of the
// character-type category, and UTF-8, through the encoding-conversion library. Every result is
// a new heap text that the caller frees with free().
#pragma once

// The locale name of LC_CTYPE after setting that category from the environment (setlocale
// with ""), or "C" when it has none. This changes the process's character-type locale.
char* GetNormalizedLocaleName();

// The encoding name that the built-in table gives for the locale name (matched exactly, case
// included), or null when the table has none.
char* GetCharsetFromLocale(const char* locale);

// The text converted from the encoding `from` to `to` with the library set up for the call (its
// built-in converter tables registered) and terminated again; null for a null text. The text
// comes back unchanged when either name is null, the library cannot be set up, or the text
// cannot be converted (an encoding without a converter, a text that is not valid in `from`).
char* convertBetweenEncodings(const char* text, const char* from, const char* to);

// The local text in UTF-8; null for a null text. The text comes back unchanged when the locale
// has no encoding in the table, when the library cannot be set up, or when the text cannot be
// converted (the encoding has no converter, or the text is not valid in it).
char* localToUTF8(const char* text);

// The UTF-8 text in the local encoding; null for a null text. A text of ASCII alone is copied
// without touching the library; otherwise it comes back unchanged in the same cases as for
// localToUTF8. A character that the local encoding lacks becomes '?'.
char* UTF8ToLocal(const char* text);
