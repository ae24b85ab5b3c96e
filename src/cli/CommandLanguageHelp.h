#pragma once

#include <string_view>

// Every command the app understands, one form per line: what "Run --help." points to.
std::string_view commandLanguageHelp();
