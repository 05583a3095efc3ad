// The display title of a record.
#include "core/NumberFormat.h"
#include "core/RecordInfo.h"

std::string VRecordInfo::GetTitle() const
{
    return Name.Text() + " [" + DateTimeToText(DateTime, 0) + "]";
}
