/*
 * Sorts a refused file by its size and its first eight bytes, the cheapest test first, so that
 * each later test can count on the earlier ones having passed.
 */
#include "core/project/NoProjectReason.h"

#include <cstring>
#include <exception>

#include "core/records/SequenceFrames.h"
#include "core/tags/TagStream.h"
#include "core/text/LanguageList.h"
#include "platform/base/Stream.h"

namespace {

constexpr int TextEmpty = 9925019;
constexpr int TextShort = 9925029;
constexpr int TextOtherHeader = 9925039;
constexpr int TextSequenceWithoutFrames = 9925049;
constexpr int TextNoItem = 9925059;

}  // namespace

std::string NoProjectReason(const std::string& fileName)
{
    try {
        TFileStream file(fileName, fmOpenRead);
        const std::int64_t size = file.Size();
        if (size == 0) return LanguageText(TextEmpty);
        if (size < 8) return LanguageText(TextShort) + " " + std::to_string(size) + ".";
        // A recognised signature means the header is a project's, so only what follows it can have
        // caused the refusal.
        if (ReadProjectSignature(&file) != 0) return LanguageText(TextNoItem);
        char head[8] = {};
        // The signature test has read from the stream, so the marker is compared from the start
        // again.
        file.SetPosition(0);
        const bool sequence =
            file.Read(head, sizeof head) == int(sizeof head) && std::memcmp(head, SequenceFileMarker, sizeof head) == 0;
        return LanguageText(sequence ? TextSequenceWithoutFrames : TextOtherHeader);
    } catch (const std::exception&) {
        return {};
    }
}
