#pragma once
// An ordered list of text lines with the framework's name=value access.
#include <string>
#include <vector>

class TStringList {
public:
    int Count() const { return int(lines_.size()); }
    const std::string& Strings(int index) const;
    void SetString(int index, const std::string& s);
    const std::string& operator[](int index) const { return Strings(index); }

    int Add(const std::string& s);
    void Insert(int index, const std::string& s);
    void Delete(int index);
    void Clear() { lines_.clear(); }
    // Index of the first line equal to s (case-insensitive), or -1.
    int IndexOf(const std::string& s) const;

    // Every line followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, a lone CR or a lone LF; a final line end adds no empty line.
    void SetText(const std::string& text);

    // The part before the first "=" of a line that has one, else "".
    std::string Names(int index) const;
    // The part after the first "=", for the first line whose name matches.
    std::string Values(const std::string& name) const;
    // Replaces the value of the first matching line, appends "name=value"
    // when there is none, and deletes the line when value is empty.
    void SetValue(const std::string& name, const std::string& value);
    // Index of the first line whose name equals name ignoring ASCII case, or -1.
    int IndexOfName(const std::string& name) const;

    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName) const;

private:
    std::vector<std::string> lines_;
};

bool SameText(const std::string& a, const std::string& b);
