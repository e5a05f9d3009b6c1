// Rewrites the old outer-join comparisons "a *= b" and "a =* b" of a SELECT into LEFT OUTER JOIN
// clauses of its FROM list.
#ifndef CTLIB_SERVER_OUTER_JOIN_H
#define CTLIB_SERVER_OUTER_JOIN_H

#include <string>
#include <vector>

#include "server/tokenizer.h"

namespace ctlib {

// Index of the ')' that closes the '(' at open, or tokens.size() when there is none.
size_t closingParen(const std::vector<Token>& tokens, size_t open);

// Rewrites every SELECT of the statement; false (with the offending text) when an outer-join
// comparison is not a top-level condition between two qualified columns of tables in its FROM.
bool rewriteOuterJoins(std::vector<Token>& tokens, std::string& near);

}  // namespace ctlib

#endif
