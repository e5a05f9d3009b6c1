/*
 * Keeps one process-wide queue of records behind a mutex: appending drops the oldest record once
 * the limit is passed, and reading returns a copy.
 */
#include "server/journal.h"

#include <deque>
#include <mutex>

namespace ctlib {

namespace {

struct Journal {
  std::mutex mutex;
  std::deque<JournalRecord> records;
};

Journal& journal() {
  // Created on first use and never deleted, so threads still running at exit can keep appending.
  static Journal* j = new Journal;
  return *j;
}

// Enough for any test; a long benchmark run keeps only the latest statements.
constexpr size_t kLimit = 100000;

}  // namespace

void journalAppend(JournalRecord record) {
  Journal& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.records.push_back(std::move(record));
  if (j.records.size() > kLimit) j.records.pop_front();
}

std::vector<JournalRecord> journalRecords() {
  Journal& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  return std::vector<JournalRecord>(j.records.begin(), j.records.end());
}

void journalClear() {
  Journal& j = journal();
  std::lock_guard<std::mutex> lock(j.mutex);
  j.records.clear();
}

}  // namespace ctlib
