/*
 * Keeps text lines in a vector and reads them either by position or as name=value pairs. File
 * loading and saving pass through SetText and Text, so both share one rule for line ends. The name
 * lookups go through IndexOfName, which scans from the front, so with duplicate names the first
 * line wins.
 */
#include "platform/base/StringList.h"

#include "platform/base/Exception.h"
#include "platform/base/Files.h"

#include <algorithm>

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = a[i], y = b[i];
        // Folds ASCII letters only; bytes of 0x80 and above must match exactly, so accented
        // letters in different case stay different.
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return false;
    }
    return true;
}

const std::string& TStringList::Strings(int index) const
{
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return lines_[size_t(index)];
}

void TStringList::SetString(int index, const std::string& s)
{
    // Called only for its range check, which throws before the unchecked access below.
    Strings(index);
    lines_[size_t(index)] = s;
}

int TStringList::Add(const std::string& s)
{
    lines_.push_back(s);
    return Count() - 1;
}

void TStringList::Insert(int index, const std::string& s)
{
    // Unlike the other index checks, index == Count() is allowed and appends.
    if (index < 0 || index > Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    lines_.insert(lines_.begin() + index, s);
}

void TStringList::Delete(int index)
{
    Strings(index);
    lines_.erase(lines_.begin() + index);
}

int TStringList::IndexOf(const std::string& s) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(lines_[size_t(i)], s)) return i;
    return -1;
}

std::string TStringList::Text() const
{
    std::string out;
    for (const auto& l : lines_) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text)
{
    lines_.clear();
    size_t start = 0, i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines_.push_back(text.substr(start, i - start));
            // CR LF is one line end: in "a\r\nb" the CR at 1 ends "a", this step moves to the LF
            // at 2, and the next line starts at 3.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    if (start < text.size()) lines_.push_back(text.substr(start));
}

std::string TStringList::Names(int index) const
{
    const std::string& l = Strings(index);
    size_t eq = l.find('=');
    return eq == std::string::npos ? std::string() : l.substr(0, eq);
}

int TStringList::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const std::string& l = lines_[size_t(i)];
        size_t eq = l.find('=');
        if (eq != std::string::npos && SameText(l.substr(0, eq), name)) return i;
    }
    return -1;
}

std::string TStringList::Values(const std::string& name) const
{
    int i = IndexOfName(name);
    if (i < 0) return {};
    const std::string& l = lines_[size_t(i)];
    // IndexOfName returns only lines that contain "=", so find succeeds here; "a=b=c" gives "b=c".
    return l.substr(l.find('=') + 1);
}

void TStringList::SetValue(const std::string& name, const std::string& value)
{
    int i = IndexOfName(name);
    if (value.empty()) {
        if (i >= 0) Delete(i);
        return;
    }
    if (i < 0)
        Add(name + "=" + value);
    else
        lines_[size_t(i)] = name + "=" + value;
}

bool TStringList::LoadFromFile(const std::string& fileName)
{
    std::string data;
    // A failed read returns before SetText, so the list keeps its lines.
    if (!ReadFileToString(fileName, data)) return false;
    SetText(data);
    return true;
}

bool TStringList::SaveToFile(const std::string& fileName) const { return WriteFileReplacing(fileName, Text()); }
