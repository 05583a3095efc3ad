#pragma once
// Text in fixed byte fields and 8-bit files: written as UTF-8, read as UTF-8
// when the bytes are valid UTF-8, else as Windows-1250.
#include <cstddef>
#include <string>

bool IsValidUtf8(const char* bytes, std::size_t n);

// Bytes from a file or a camera as UTF-8 text.
std::string DecodeText(const char* bytes, std::size_t n);
inline std::string DecodeText(const std::string& bytes) { return DecodeText(bytes.data(), bytes.size()); }

// Windows-1250 bytes as UTF-8 (every byte maps to one character).
std::string Cp1250ToUtf8(const char* bytes, std::size_t n);

// The longest prefix of text of at most maxBytes bytes that does not split a
// UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

// Fills a zero-terminated field of `capacity` bytes: at most capacity - 1
// bytes of text (never half a character), the rest zero.
void WriteTextField(char* field, std::size_t capacity, const std::string& text);

// The text of a zero-terminated field, never reading past capacity (a field
// without its zero ends at capacity), decoded as DecodeText does.
std::string ReadTextField(const char* field, std::size_t capacity);
