#include "shell/rules/find_count.h"

namespace kivo::shell::rules {

FindCount first_of(int total) {
  if (total <= 0) return {};
  return {1, total};
}

FindCount next_of(FindCount count) {
  if (count.total <= 0) return {};
  return {count.current % count.total + 1, count.total};
}

FindCount previous_of(FindCount count) {
  if (count.total <= 0) return {};
  return {count.current <= 1 ? count.total : count.current - 1, count.total};
}

std::string find_count_text(FindCount count) {
  if (count.total <= 0) return "Sin resultados";
  return std::to_string(count.current) + " de " + std::to_string(count.total);
}

}  // namespace kivo::shell::rules
