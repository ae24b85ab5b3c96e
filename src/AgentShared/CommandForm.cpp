/*
 * Matches argument vectors against fixed command forms by word count and leading words.
 */
#include "CommandForm.h"

#include <algorithm>

namespace CommandForm {

bool has(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> leading,
         std::size_t count) {
    // Checking leading.size() <= count first keeps std::equal within arguments; for example,
    // leading {"a","b","c"} with count 2 fails.
    return arguments.size() == count && leading.size() <= count &&
           std::equal(leading.begin(), leading.end(), arguments.begin());
}

bool isExactly(const std::vector<std::string>& arguments,
               std::initializer_list<std::string_view> words) {
    return has(arguments, words, words.size());
}

} // namespace CommandForm
