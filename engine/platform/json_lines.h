// The line of every key and array element of a JSON text, under its JSON
// pointer: made once for a file that is asked about more than once.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

namespace pw {

void mapJsonLines(const std::string& text, std::unordered_map<std::string, int>& out);
// The line of pointer in such a map, else of its nearest enclosing value.
int lineIn(const std::unordered_map<std::string, int>& lines, std::string_view pointer);

}  // namespace pw
