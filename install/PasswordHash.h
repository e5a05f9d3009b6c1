// Hashing and checking of administrator passwords in the two forms of the administration
// server's password file: the system crypt(3) form with a two-character salt, and the SHA form
// "{SHA}" followed by the base64 text of the password's SHA-1 digest (unsalted, as the server
// reads it).
#pragma once

// crypt(3) of the password with a new salt of two characters from "./0-9A-Za-z" drawn from the
// system's random source: 13 characters in a buffer of this thread that the next call
// overwrites. Null for a null password, when no random bytes could be had or when crypt fails.
// Only the first eight characters of the password count in this form.
const char* pw_enc(const char* password);

// 0 when `stored`, a 13-character crypt form, is the hash of the password; 1 otherwise (also
// for null arguments, a stored text of another length or with a character outside the salt
// alphabet, and a failure of crypt). The texts are compared in constant time.
int pw_cmp(const char* password, const char* stored);

// The SHA form of the password, 33 characters, in a new heap text that the caller frees with
// free(); null for a null or empty password or when memory is short.
char* https_sha1_pw_enc(const char* password);

// 0 when `stored`, the 28 base64 characters after the "{SHA}" prefix, decodes to the password's
// digest; 1 otherwise: an empty password, a text of another length (the text with its prefix
// too), a character outside the alphabet, '=' anywhere but at the end, or non-zero bits in the
// last character's unused part. The digests are compared in constant time.
int https_sha1_pw_cmp(const char* password, const char* stored);
