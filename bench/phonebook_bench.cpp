// The phonebook's figures: loading 10,000 contacts from a CSV export, looking one caller up, and the memory the
// loaded phonebook holds, each beside its target and beside a floor: the plainest program doing the same work
// (split the lines at commas, keep the digits, a hash map from number to name).
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "logger/phonebook/phonebook_files.h"

namespace {

// Live heap bytes, counted by the global allocation functions below.
std::size_t liveBytes = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  return block;
}
void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kContacts = 10000;
constexpr int kRuns = 15;

// Fictional UK ranges of 1,000 numbers each (Ofcom's drama numbers).
constexpr const char* kRanges[] = {"0113 496 0", "0114 496 0", "0115 496 0", "0116 496 0", "0117 496 0",
                                   "0118 496 0", "0121 496 0", "0131 496 0", "0141 496 0", "0151 496 0",
                                   "0161 496 0", "020 7946 0", "01632 960",  "07700 900"};

std::string Number(int index) {
  std::string number = kRanges[index / 1000];
  const int rest = index % 1000;
  number += static_cast<char>('0' + rest / 100);
  number += static_cast<char>('0' + rest / 10 % 10);
  number += static_cast<char>('0' + rest % 10);
  return number;
}

// An export like a mail program's: 10,000 contacts, each with a business number, one in four with a mobile.
std::string Export() {
  std::string text = "First Name,Last Name,Company,Business Phone,Mobile Phone,Notes\r\n";
  for (int i = 0; i < kContacts; ++i) {
    text += "Given" + std::to_string(i) + ",Family" + std::to_string(i) + ",\"Company " + std::to_string(i % 97) +
            ", Ltd\"," + Number(i) + ",";
    if (i % 4 == 0) text += Number(10000 + i / 4);
    text += ",\"a note\r\nover two lines\"\r\n";
  }
  return text;
}

std::string Utf8(std::string_view bytes) { return std::string(bytes); }

template <typename Work>
double MedianMs(Work work) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const auto start = Clock::now();
    work();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The floor: lines at "\r\n" (no quotes), fields at ',', the digits of the number fields, one hash map.
using FloorBook = std::unordered_map<std::string, std::string>;
FloorBook FloorLoad(const std::string& text) {
  FloorBook book;
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> fields(1);
    for (std::size_t i = at; i < end; ++i) {
      if (text[i] == ',')
        fields.emplace_back();
      else
        fields.back() += text[i];
    }
    if (fields.size() >= 5) {
      for (const std::size_t column : {std::size_t{4}, std::size_t{5}}) {
        std::string digits;
        for (const char c : fields[column])
          if (c >= '0' && c <= '9') digits += c;
        if (!digits.empty()) book.emplace(digits, fields[0] + " " + fields[1]);
      }
    }
    at = end + 1;
  }
  return book;
}

void Row(const char* figure, double ours, double floor, const char* target) {
  std::printf("| %-36s | %10.3f | %10.3f | %6.2f | %-10s |\n", figure, ours, floor, ours / floor, target);
}

}  // namespace

int main() {
  const std::string text = Export();
  const qv590::phonebook::NumberRules rules{"44", "0", "00"};
  const auto load = [&] {
    qv590::phonebook::Phonebook book(rules);
    book.Add(qv590::phonebook::ContactsFromFile(text, Utf8).contacts);
    book.Index();
    return book;
  };

  const double loadMs = MedianMs([&] { (void)load(); });
  const double floorLoadMs = MedianMs([&] { (void)FloorLoad(text); });

  const std::size_t before = liveBytes;
  const qv590::phonebook::Phonebook book = load();
  const std::size_t bookBytes = liveBytes - before;
  const std::size_t beforeFloor = liveBytes;
  const FloorBook floorBook = FloorLoad(text);
  const std::size_t floorBytes = liveBytes - beforeFloor;

  // Callers as the box reports them: national numbers, a third unknown.
  std::vector<std::string> callers;
  for (int i = 0; i < 3000; ++i)
    callers.push_back(i % 3 == 2 ? "0191 498 0" + std::to_string(100 + i % 900) : Number((i * 7919) % 12500));
  constexpr int kRounds = 100;
  std::size_t found = 0;
  const double lookupMs = MedianMs([&] {
    for (int round = 0; round < kRounds; ++round)
      for (const std::string& caller : callers) found += book.Find(caller).has_value();
  });
  std::size_t floorFound = 0;
  const double floorLookupMs = MedianMs([&] {
    for (int round = 0; round < kRounds; ++round)
      for (const std::string& caller : callers) {
        std::string digits;
        for (const char c : caller)
          if (c >= '0' && c <= '9') digits += c;
        floorFound += floorBook.count(digits);
      }
  });
  const double lookups = static_cast<double>(kRounds) * static_cast<double>(callers.size());

  std::printf("Phonebook of %d contacts (%zu numbers), CSV export of %zu KB; medians of %d runs\n",
              static_cast<int>(book.ContactCount()), book.NumberCount(), text.size() / 1024, kRuns);
  std::printf("| %-36s | %10s | %10s | %6s | %-10s |\n", "figure", "ours", "floor", "ratio", "target");
  std::printf("|%s|%s|%s|%s|%s|\n", std::string(38, '-').c_str(), std::string(12, '-').c_str(),
              std::string(12, '-').c_str(), std::string(8, '-').c_str(), std::string(12, '-').c_str());
  Row("load 10,000 contacts (ms)", loadMs, floorLoadMs, "< 100 ms");
  Row("look one caller up (us)", lookupMs * 1000 / lookups, floorLookupMs * 1000 / lookups, "< 10 us");
  Row("memory held, loaded (KB)", static_cast<double>(bookBytes) / 1024, static_cast<double>(floorBytes) / 1024,
      "< 3072 KB");
  std::printf("callers named: %zu of %zu per round (floor, exact numbers only: %zu)\n", found / kRuns / kRounds,
              callers.size(), floorFound / kRuns / kRounds);
  return 0;
}
