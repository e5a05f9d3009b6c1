// Translations of changes (INSERT, UPDATE, DELETE) by their shape: the statement with its
// literals left out, since they go to SQLite as parameters. The next statement of the same shape
// (the next row an inserter sends, the next update of a cursor's row) takes the translation with
// its own literals, and is not translated again. A language command that is one such change is
// found from one scan of its text, without being tokenized.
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
  // The translation of a command text of a literal shape seen before, as rememberText linked it.
  bool findText(const std::string& text, const std::string& context, Statement& out);
  // Links the literal shape of a command text to the translation remembered for `source`, its one
  // statement, when the scan of the text reads the very literals the tokenizer did.
  void rememberText(const std::string& text, const StatementSource& source, const std::string& context);
  // Forgets every translation (after DDL, or a change of database).
  void clear();

 private:
  // Where a value of the translation comes from: the literal at a token (and the how-manieth
  // literal of the statement that is), its sign taken into it.
  struct Origin {
    size_t token;
    size_t literal;
    bool negated;
  };
  struct Entry {
    Statement statement;
    std::vector<Origin> origins;
    std::vector<std::string> texts;  // the literal shapes of command texts linked to it
  };
  using Slot = std::pair<std::string, Entry>;
  // A command text's literal shape leads to an entry; the statement's line is the text's own.
  struct TextSlot {
    std::list<Slot>::iterator slot;
    int line;
  };
  static bool shape(const StatementSource& source, const std::string& context, std::string& key);
  // The text's literal shape (the text with every literal replaced by a mark, the literals'
  // classes after it) after `context`, and its literals (the first `count` of the vector); false
  // for a text the scan does not read as surely as the tokenizer (scanLiterals).
  static bool textShape(const std::string& text, const std::string& context, std::string& key,
                        std::vector<ScannedLiteral>& literals, size_t& count);
  void evictLast();

  size_t capacity_;
  std::list<Slot> order_;  // most recently used first
  std::unordered_map<std::string, std::list<Slot>::iterator> index_;
  std::unordered_map<std::string, TextSlot> texts_;
  // Kept from one scan to the next: their buffers.
  std::string textKey_;
  std::vector<ScannedLiteral> literals_;
};

}  // namespace ctlib

#endif
