// The journal of what every connection sent (never a password), for the test interface.
#ifndef CTLIB_SERVER_JOURNAL_H
#define CTLIB_SERVER_JOURNAL_H

#include <optional>
#include <string>
#include <vector>

namespace ctlib {

struct JournalRecord {
  long connection = 0;
  std::string server;
  std::string database;
  std::string text;
  long send = 0;
  std::string kind = "language";
  std::string name;
  int option = -99999;
  struct Parameter {
    std::string name;
    int datatype = 0;
    int status = 0;
    std::optional<std::string> value;
  };
  std::vector<Parameter> parameters;
};

void journalAppend(JournalRecord record);
std::vector<JournalRecord> journalRecords();
void journalClear();

}  // namespace ctlib

#endif
