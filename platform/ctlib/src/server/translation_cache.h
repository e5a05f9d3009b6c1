// Translations of changes (INSERT, UPDATE, DELETE) by their shape: the statement with its
// literals left out, since they go to SQLite as parameters. The next statement of the same shape
// (the next row an inserter sends, the next update of a cursor's row) takes the translation with
// its own literals, and is not translated again.
#ifndef CTLIB_SERVER_TRANSLATION_CACHE_H
#define CTLIB_SERVER_TRANSLATION_CACHE_H

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/translator.h"

namespace ctlib {

class TranslationCache {
 public:
  explicit TranslationCache(size_t capacity = 64) : capacity_(capacity) {}
  // The translation of a statement of a shape seen before; false when there is none. `context`
  // holds what else the translation depends on (the current database).
  bool find(const StatementSource& source, const std::string& context, Statement& out);
  void remember(const StatementSource& source, const std::string& context, const Statement& translated);
  // Forgets every translation (after DDL, or a change of database).
  void clear();

 private:
  // Where a value of the translation comes from: the literal at a token, its sign taken into it.
  struct Origin {
    size_t token;
    bool negated;
  };
  struct Entry {
    Statement statement;
    std::vector<Origin> origins;
  };
  using Slot = std::pair<std::string, Entry>;
  static bool shape(const StatementSource& source, const std::string& context, std::string& key);

  size_t capacity_;
  std::list<Slot> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Slot>::iterator> index_;
};

}  // namespace ctlib

#endif
