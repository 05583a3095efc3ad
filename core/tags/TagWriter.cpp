#include "core/tags/TagWriter.h"

#include "platform/base/Exception.h"

int TagWriter::Finish(int size, const char* errorText) const
{
    if (written_ != size)
        throw Exception(errorText);
    return size;
}
