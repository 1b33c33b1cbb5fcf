// Which match of a find in page is the current one, and how the find bar says it.
#pragma once

#include <string>

namespace kivo::shell::rules {

struct FindCount {
  int current = 0;  // 1-based; 0 when there is none
  int total = 0;
  friend bool operator==(const FindCount&, const FindCount&) = default;
};

// A new search lands on the first of its matches.
FindCount first_of(int total);
// The engine's next and previous wrap around the page; the count follows them.
FindCount next_of(FindCount count);
FindCount previous_of(FindCount count);

// "3 de 12", or "Sin resultados".
std::string find_count_text(FindCount count);

}  // namespace kivo::shell::rules
