// The display title of a record.
#include "core/text/NumberFormat.h"
#include "core/records/RecordInfo.h"

std::string VRecordInfo::GetTitle() const
{
    return Name.Text() + " [" + DateTimeToText(DateTime, 0) + "]";
}
