#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// How the command language recognises a form: words are compared exactly and case-sensitively,
// and a form has a fixed number of words.
namespace CommandForm {
// Exactly `count` words, the first ones equal to `leading`.
bool has(const std::vector<std::string>& arguments, std::initializer_list<std::string_view> leading,
         std::size_t count);
// Exactly the words `words`, nothing more.
bool isExactly(const std::vector<std::string>& arguments,
               std::initializer_list<std::string_view> words);
} // namespace CommandForm
