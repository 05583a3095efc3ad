#pragma once
// Plain-text notes and rich-text documents of a project.
#include <cstdint>
#include <string>

#include "core/records/Record.h"
#include "core/tags/TagObject.h"
#include "core/tags/TextField.h"
#include "platform/base/Types.h"

constexpr int PlainTextSize = 65536;
constexpr int RichTextSize = 65536;

// RECORD { RECORDINFO, PLAINTEXT { PLAINTEXTINFO { PTI_FONTCOLOR,
// PTI_BACKCOLOR }, PLAINTEXTDATA } }. The data holds the text and zero bytes
// up to a multiple of 4, so a text whose length is a multiple of 4 is stored
// without its terminating zero.
class VPlainTextRecord : public VRecord {
public:
    TColor FontColor;
    TColor BackColor;
    TextStore<PlainTextSize> Text;

    VPlainTextRecord() { Clear(); }

    // Black on white, no text; the record info is kept.
    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

private:
    // Bytes of the text field stored: the text rounded up to whole words.
    int StoredTextSize() const;
};

// RECORD { RECORDINFO, RICHTEXT { RICHTEXTINFO { RTI_BACKCOLOR,
// RTI_DATASIZE }, RICHTEXTDATA } }. The data holds DataSize bytes of the
// document and zero bytes up to a multiple of 4.
class VRichTextRecord : public VRecord {
public:
    TColor BackColor;
    // Bytes of the document. Kept within 0..RichTextSize by the reader and
    // SetData; the writers clamp it again, so no value makes them read past
    // Data.
    std::int32_t DataSize;
    // The document's bytes as far as they are present, at most DataSize;
    // the bytes of the document beyond them are zero.
    std::string Data;

    VRichTextRecord() { Clear(); }

    // White background, no data; the record info is kept.
    void Clear() override;
    bool ReadTag(const byte* element) override;
    int GetSize() const override;
    int GetTagSize() const override;
    int MakeTag(byte* dest, int room) const override;

    // The document as the rich-text editor saves and loads it: DataSize
    // bytes. SetData keeps at most RichTextSize bytes.
    std::string GetData() const;
    void SetData(const std::string& document);

private:
    int ClampedDataSize() const;
};
