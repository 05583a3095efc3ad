#pragma once
// The language texts: every visible text is looked up by a numeric text id
// and a language index in one file that holds all languages side by side.
//
// File grammar (8-bit text, CR LF line ends, UTF-8 or else Windows-1250):
//   "#" names separated by ","               the names line
//   digits (blanks allowed) ":"              an id line, ids increasing (the
//                                            list sorts ids out of order)
//   one text line per language               "\r" in a text is a line break
//   4 hex digits S1 S2, no line end          checksum over all bytes before
// Lines that are neither are skipped.
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TFileStream;

struct VLanguageRecord {
    int Id = 0;
    int Offset = 0;  // buffer offset of the entry's first text line (language 0)
};

class VLanguageList {
public:
    VLanguageList();
    ~VLanguageList();
    VLanguageList(const VLanguageList&) = delete;
    VLanguageList& operator=(const VLanguageList&) = delete;

    // Deletes the entries; the buffer stays.
    void Clear();

    // Reads the whole file and parses it. A bad checksum is logged and marks
    // the list damaged, and the file is still used. False when the file
    // cannot be read or holds no entry. The language source has no checksum:
    // load it with verifyChecksum false.
    bool LoadFromFile(const AnsiString& fileName, bool verifyChecksum = true);
    // The last load's checksum did not match its bytes.
    bool Damaged() const { return damaged_; }
    // The last load could not read the file (as against reading no texts).
    bool Unread() const { return unread_; }
    // Parses the buffer in place.
    bool ReloadList();
    // Writes the names and entries with a fresh checksum; the old file is
    // replaced only when everything was written.
    bool SaveToFile(const AnsiString& fileName);

    // The text of an id in a language, zero-terminated, valid until the next
    // load. Null when the list is empty; an empty text (logged) for an
    // unknown id. A negative index or one beyond the names gives language 0.
    const char* GetText(int id, int language);
    // Null (logged) for an index outside the names.
    const char* GetLangName(int index);
    int GetLangCount() const { return langCount_; }

    // Entries in the order of their ids (the file's order among equal ids),
    // for checks over the whole list.
    int GetEntryCount() const { return int(records_.size()); }
    int GetEntryId(int index) const { return records_.at(size_t(index)).Id; }
    // The entry's text in a language within the names (language 0 without
    // names), zero-terminated; another index gives language 0.
    const char* GetEntryText(int index, int language) const;

    // Appends a line to "QUIRN.lang.log" in the user folder, created (an old
    // log emptied) on first use. Never throws.
    void WriteLanguageLog(const AnsiString& text);

private:
    // Offset of the line after the one holding `offset`; size_ at the end.
    int NextLine(int offset) const;
    // Marks the ends of texts and lines in the freshly read buffer, once.
    void PrepareBuffer();

    std::vector<VLanguageRecord> records_;
    std::vector<char> buffer_;  // size_ bytes of the file plus a terminating zero
    int size_ = 0;
    std::vector<int> lineStarts_;  // offsets of the lines in the buffer
    bool prepared_ = false;
    bool damaged_ = false;
    bool unread_ = false;
    int langCount_ = 0;
    std::vector<int> nameOffsets_;
    std::unique_ptr<TFileStream> log_;
};

// "S1S2" as four upper-case hex digits over the bytes.
AnsiString LanguageChecksum(const char* bytes, std::size_t count);

// The program's one language list.
extern VLanguageList LanguageList;

// The current language index lives in the settings; the main window installs
// a getter for it at start-up. Until then (and with a null getter) it is 0.
void SetLanguageIndexSource(int (*getter)());
int CurrentLanguageIndex();

// Text of an id from LanguageList in the current language; empty when no
// language is loaded.
AnsiString LanguageText(int id);
