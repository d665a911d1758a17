/*
 * Runs tables of cases through the three functions that clean up typed names: one tells whether a
 * code point is an invisible format character, one drops such characters and controls from text,
 * and one cuts blanks from both ends. The cases work on UTF-8 text, so they also cover characters
 * of several bytes and bytes that form no character.
 */
#include "text/text_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CodePointCase {
    char32_t code_point;
    bool format;
};

// Both ends of several ranges and their neighbours, so an off-by-one in the table shows.
const CodePointCase CODE_POINTS[] = {
    {U'A', false},      {0xAC, false},     {0xAD, true},      {0xAE, false},     {0x600, true},
    {0x605, true},      {0x606, false},    {0x61C, true},     {0x180E, true},    {0x200A, false},
    {0x200B, true},     {0x200F, true},    {0x2010, false},   {0x2029, false},   {0x202A, true},
    {0x202E, true},     {0x202F, false},   {0x2060, true},    {0x2064, true},    {0x2065, false},
    {0x2066, true},     {0x206F, true},    {0x2070, false},   {0xFEFF, true},    {0xFFF9, true},
    {0xFFFB, true},     {0xFFFC, false},   {0x1343F, true},   {0x1D173, true},   {0xE0001, true},
    {0xE0020, true},    {0xE007F, true},   {0xE0080, false},  {0x10FFFF, false}, {U'я', false},
};

TEST(TextNames, FormatCharactersAreTheUnicodeCfTable) {
    for (const auto& [code_point, format] : CODE_POINTS) {
        // The cast prints the code point as a hexadecimal number; C++20 has no stream output for
        // char32_t.
        EXPECT_EQ(is_invisible_format(code_point), format) << std::hex << static_cast<unsigned>(code_point);
    }
}

struct TextCase {
    const char* name;
    std::string input;
    std::string output;
};

// Some literals are split, as in "\x9f" "B", because a hex escape takes in every hex digit that
// follows and would swallow the B.
const TextCase TYPED[] = {
    {"letters of any script stay", "Ann Ёж 名", "Ann Ёж 名"},
    {"C0 controls go", std::string("A\x01\tB\nC\x1b", 7), "ABC"},
    {"DEL and C1 controls go", "A\x7f\xc2\x85\xc2\x9f" "B", "AB"},
    {"zero-width space, joiner and BOM go", "A\u200bB\u200dC\ufeff", "ABC"},
    {"direction overrides and isolates go", "\u202eevil\u2066x\u2069", "evilx"},
    {"soft hyphen and tag characters go", "A\u00adB\U000E0041", "AB"},
    {"bytes that are not UTF-8 go", "A\xff\xc3" "B", "AB"},
    {"only invisible characters give nothing", "\u200b\u2060", ""},
};

TEST(TextNames, TypeableTextDropsControlAndFormatCharacters) {
    for (const auto& test : TYPED) EXPECT_EQ(typeable_text(test.input), test.output) << test.name;
}

// Blanks have to be removed as whole characters: U+00A0 takes two bytes in UTF-8 and U+3000 takes
// three.
const TextCase TRIMMED[] = {
    {"no blanks", "Ann", "Ann"},
    {"blanks around go, inner ones stay", "  Jo Do\t ", "Jo Do"},
    {"no-break and ideographic spaces count as blanks", "\u00a0\u3000Ann\u2003", "Ann"},
    {"blanks alone give an empty name", " \u3000\u00a0 ", ""},
    {"an empty name stays empty", "", ""},
};

TEST(TextNames, TrimmedNameDropsBlanksAround) {
    for (const auto& test : TRIMMED) EXPECT_EQ(trimmed_name(test.input), test.output) << test.name;
}

}  // namespace
